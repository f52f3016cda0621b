#include "platform/clock.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(Terminal, DemoProgramRunsInTmuxWithKeysAndText) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = std::getenv("RAVORO_BIN");
    std::string demo = bin ? std::string(bin) + "/tests/platform/ui/ui_demo" : RAVORO_UI_DEMO;
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);

    tTmux tmux("ui");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "36", demo}));
    ASSERT_TRUE(tmux.WaitFor("RAVORO demo")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Položka 3")) << tmux.Screen();

    tmux({"send-keys", "-t", "demo", "-l", "Sklad 1"});
    EXPECT_TRUE(tmux.WaitFor("Sklad:   Sklad 1")) << tmux.Screen();
    tmux({"send-keys", "-t", "demo", "F5", "C-b", "M-F1"});
    EXPECT_TRUE(tmux.WaitFor("Klávesy: 83 75 76 65 68 32 49 116 17c 66c 18a 112a")) << tmux.Screen();

    tmux({"send-keys", "-t", "demo", "F2"});
    ASSERT_TRUE(tmux.WaitFor("Vnořené okno")) << tmux.Screen();
    tmux({"send-keys", "-t", "demo", "-l", "čaj"});
    tmux({"send-keys", "-t", "demo", "Escape"});
    EXPECT_TRUE(tmux.WaitFor("Vnořené okno", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Poznámka: čaj")) << tmux.Screen();

    tmux({"send-keys", "-t", "demo", "Escape"});
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux({"has-session", "-t", "demo"}).has_value() &&
                tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos;
        if (!ended) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(ended) << "Esc on the main window ends the program";
}

}  // namespace
