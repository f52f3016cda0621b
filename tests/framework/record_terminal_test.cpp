#include "platform/clock.h"
#include "record_form_fixture.h"
#include "runtime/text_format.h"
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A data folder of its own, removed at the end.
struct tDemoFolder {
    std::filesystem::path Path =
        std::filesystem::temp_directory_path() / ("ravoro_rec_tmux_" + std::to_string(getpid()));
    tDemoFolder() {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "par");
    }
    ~tDemoFolder() { std::filesystem::remove_all(Path); }
};

std::string DemoProgram() {
    const char* bin = std::getenv("RAVORO_BIN");
    return bin ? std::string(bin) + "/tests/framework/record_demo" : std::string();
}

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = DemoProgram();
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    tDemoFolder demoFolder;
    const std::filesystem::path& folder = demoFolder.Path;
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);

    tTmux tmux("rec");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.string()}));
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

}  // namespace

namespace {

// The heading click comes as an xterm mouse press and release; the editor's template keys as
// xterm's Ctrl+F12 and Shift+F12.
TEST(RecordTerminal, HeadingClickSortsExportAndTemplatesWork) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = DemoProgram();
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    tDemoFolder folder;
    {
        std::ofstream data(folder.Path / "TEST.DTA", std::ios::binary);
        for (const char* name : {"Rohlik", "Chleba", "Maslo"}) {
            static int code = 0;
            data << RecordBytes(TestRecord(FormatPicD("@@@@@", ++code), name, 1));
        }
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    tTmux tmux("sort");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Rohlik")) << tmux.Screen();

    std::string screen = tmux.Screen();
    std::size_t at = screen.find("Název");
    ASSERT_NE(at, std::string::npos) << screen;
    std::size_t lineStart = screen.rfind('\n', at);
    int row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    // Columns count characters, not bytes: the heading line holds "Kód" before.
    std::string before = screen.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                       at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    int column = static_cast<int>(std::count_if(before.begin(), before.end(),
                                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })) + 2;
    std::string press = "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row);
    tmux.Send({"-l", press + "M" + press + "m"});
    auto inOrder = [&] {
        std::string s = tmux.Screen();
        std::size_t a = s.find("Chleba"), b = s.find("Maslo"), c = s.find("Rohlik");
        return a != std::string::npos && a < b && b < c && c != std::string::npos;
    };
    bool sorted = false;
    for (int i = 0; i < 200 && !sorted; ++i) {
        sorted = inOrder();
        if (!sorted) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(sorted) << tmux.Screen();

    tmux.Send({"C-e"});
    EXPECT_TRUE(tmux.WaitFor("je vytvořen")) << tmux.Screen();
    tmux.Send({"Enter"});
    EXPECT_TRUE(std::filesystem::exists(folder.Path / "XLS" / "TEST.CSV"));

    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    tmux.Send({"-l", "77"});
    tmux.Send({"Enter"});
    tmux.Send({"-l", "Zeli"});
    tmux.Send({"C-F12"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    tmux.Send({"S-F12"});
    tmux.Send({"F2"});
    EXPECT_TRUE(tmux.WaitFor("00077 Zeli")) << tmux.Screen();
    tmux.Send({"Escape"});
}

}  // namespace
