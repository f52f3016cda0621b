#include "platform/clock.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(ReportTerminal, CtrlF2ListsStoredReportsAndSpaceShowsOne) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = std::getenv("RAVORO_BIN");
    ASSERT_NE(bin, nullptr);
    std::string demo = std::string(bin) + "/tests/reports/report_demo";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravoro_rep_tmux_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "par");
    struct tRemove {
        std::filesystem::path Folder;
        ~tRemove() { std::filesystem::remove_all(Folder); }
    } remove{folder};
    {
        std::ofstream report(folder / "SK41.txt", std::ios::binary);
        for (const char* line : {"Inventura skladu    ", "Sroub M8   12 ks    ", "Matice M8  40 ks    "})
            report << line << "\r\n";
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);

    tTmux tmux("rep");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "130", "-y", "40", demo, folder.string()}));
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
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos;
        if (!ended) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(ended) << "Esc goes back through the list to the form, which ends";
}

}  // namespace
