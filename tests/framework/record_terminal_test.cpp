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

TEST(ProtocolTerminal, SearchAndCutInTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/protocol_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_protocol_tmux");
    std::string records;
    for (int i = 1; i <= 100; ++i) {
        std::string text = "line " + std::to_string(i), record(80, ' ');
        record[0] = static_cast<char>(text.size());
        record.replace(1, text.size(), text);
        records += record;
    }
    std::ofstream(folder.Path / "PROTOKOL.PRT", std::ios::binary) << records;
    tTmux tmux("protocol");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "40", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("100/    100")) << tmux.Screen();
    tmux.Send({"F3"});
    tmux.Send({"-l", "77 line 7"});
    tmux.Send({"F3"});
    ASSERT_TRUE(tmux.WaitFor("100/     77")) << tmux.Screen();
    tmux.Send({"F8"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu zrušit protokol až sem")) << tmux.Screen();
    tmux.Send({"-l", "A"});
    ASSERT_TRUE(tmux.WaitFor(" 25/     25")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc ends the viewer";
    std::ifstream data(folder.Path / "PROTOKOL.PRT", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(data), {}};
    ASSERT_EQ(bytes.size(), 25u * 80);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07line 77"));
    EXPECT_NE(bytes.substr(24 * 80).find("maz protokolu ==="), std::string::npos);
}

}  // namespace
