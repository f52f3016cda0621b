#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_rec_tmux");

    tTmux tmux("rec");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    tmux.Send({"-l", "12"});
    tmux.Send({"Enter"});
    tmux.Send({"-l", "Šroub"});
    tmux.Send({"F2"});
    EXPECT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("00012 Šroub")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("      1/      1")) << tmux.Screen();

    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc on the list ends the program";
    std::ifstream data(folder.Path / "TEST.DTA", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(data), {}};
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 6), "\x05" "00012");
}

}  // namespace
