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

// A demo program of this folder's tests, started in tmux over a fresh folder of its own that is
// removed at the end.
class tDemoRun {
public:
    explicit tDemoRun(const std::string& program) : Tmux(program) {
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "par");
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        const char* bin = std::getenv("RAVORO_BIN");
        Program = std::string(bin ? bin : "") + "/tests/framework/" + program;
    }
    ~tDemoRun() { std::filesystem::remove_all(Folder); }

    bool Start(int rows) {
        return std::filesystem::exists(Program) &&
               Tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", std::to_string(rows), Program, Folder.string()})
                   .has_value();
    }
    bool Ended() {
        for (int i = 0; i < 200; ++i) {
            if (Tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }
    std::string FileBytes(const std::string& name) const {
        std::ifstream data(Folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(data), {}};
    }

    std::filesystem::path Folder =
        std::filesystem::temp_directory_path() / ("ravoro_demo_tmux_" + std::to_string(getpid()));
    std::string Program;
    tTmux Tmux;
};

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    tDemoRun run("record_demo");
    ASSERT_TRUE(run.Start(36)) << run.Program;
    tTmux& tmux = run.Tmux;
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
    EXPECT_TRUE(run.Ended()) << "Esc on the list ends the program";
    std::string bytes = run.FileBytes("TEST.DTA");
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes.substr(0, 6), "\x05" "00012");
}

TEST(ProtocolTerminal, SearchAndCutInTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    tDemoRun run("protocol_demo");
    std::string records;
    for (int i = 1; i <= 100; ++i) {
        std::string text = "line " + std::to_string(i), record(80, ' ');
        record[0] = static_cast<char>(text.size());
        record.replace(1, text.size(), text);
        records += record;
    }
    std::ofstream(run.Folder / "PROTOKOL.PRT", std::ios::binary) << records;
    ASSERT_TRUE(run.Start(40)) << run.Program;
    tTmux& tmux = run.Tmux;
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
    EXPECT_TRUE(run.Ended()) << "Esc ends the viewer";
    std::string bytes = run.FileBytes("PROTOKOL.PRT");
    ASSERT_EQ(bytes.size(), 25u * 80);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07line 77"));
    EXPECT_NE(bytes.substr(24 * 80).find("maz protokolu ==="), std::string::npos);
}

}  // namespace
