#include "platform/clock.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The demo of the test form in a tmux session over a fresh folder, removed at the end.
class tDemoSession {
public:
    explicit tDemoSession(const std::string& name) : Tmux(name) {
        const char* bin = std::getenv("RAVORO_BIN");
        if (!bin) return;
        std::string demo = std::string(bin) + "/tests/framework/record_demo";
        Folder = std::filesystem::temp_directory_path() / ("ravoro_" + name + "_tmux_" + std::to_string(getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "par");
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        Started = std::filesystem::exists(demo) &&
                  Tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, Folder.string()}).has_value();
    }
    ~tDemoSession() { std::filesystem::remove_all(Folder); }
    tTmux Tmux;
    std::filesystem::path Folder;
    bool Started = false;
};

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    tDemoSession session("rec");
    ASSERT_TRUE(session.Started);
    tTmux& tmux = session.Tmux;
    const std::filesystem::path& folder = session.Folder;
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
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos;
        if (!ended) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(ended) << "Esc on the list ends the program";
    std::ifstream data(folder / "TEST.DTA", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(data), {}};
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 6), "\x05" "00012");
}

TEST(RecordTerminal, TheVatRateChangedInTheSystemParametersStays) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    tDemoSession session("par");
    ASSERT_TRUE(session.Started);
    tTmux& tmux = session.Tmux;
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    auto open = [&] {
        tmux.Send({"F11"});
        ASSERT_TRUE(tmux.WaitFor("Úprava vizáže")) << tmux.Screen();
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("DPH základní sazba %")) << tmux.Screen();
    };
    open();
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"-l", "21"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("DPH základní sazba %", false)) << tmux.Screen();
    open();
    std::string screen = tmux.Screen();
    std::size_t line = screen.find("DPH základní sazba %");
    ASSERT_NE(line, std::string::npos) << screen;
    std::string row = screen.substr(line, screen.find('\n', line) - line);
    EXPECT_NE(row.find(" 21"), std::string::npos) << screen;
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
}

}  // namespace
