#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ReportTerminal, CtrlF2ListsStoredReportsAndSpaceShowsOne) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/reports/report_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_rep_tmux");
    {
        std::ofstream report(folder.Path / "SK41.txt", std::ios::binary);
        for (const char* line : {"Inventura skladu    ", "Sroub M8   12 ks    ", "Matice M8  40 ks    "})
            report << line << "\r\n";
    }

    tTmux tmux("rep");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "130", "-y", "40", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"C-F2"});
    ASSERT_TRUE(tmux.WaitFor("SK41")) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor("Inventura skladu")) << tmux.Screen();
    tmux.Send({"F3"});
    tmux.Send({"-l", "matice"});
    tmux.Send({"F3"});
    EXPECT_TRUE(tmux.WaitFor("3/      3")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("Inventura skladu", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("SK41")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("SK41", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc goes back through the list to the form, which ends";
}

}  // namespace
