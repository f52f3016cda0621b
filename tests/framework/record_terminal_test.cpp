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

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = std::getenv("RAVORO_BIN");
    ASSERT_NE(bin, nullptr);
    std::string demo = std::string(bin) + "/tests/framework/record_demo";
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravoro_rec_tmux_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "par");
    struct tRemove {
        std::filesystem::path Folder;
        ~tRemove() { std::filesystem::remove_all(Folder); }
    } remove{folder};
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

TEST(ProtocolTerminal, SearchAndCutInTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = std::getenv("RAVORO_BIN");
    ASSERT_NE(bin, nullptr);
    std::string demo = std::string(bin) + "/tests/framework/protocol_demo";
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ravoro_prot_tmux_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "par");
    struct tRemove {
        std::filesystem::path Folder;
        ~tRemove() { std::filesystem::remove_all(Folder); }
    } remove{folder};
    std::string records;
    for (int i = 1; i <= 100; ++i) {
        std::string text = "line " + std::to_string(i), record(80, ' ');
        record[0] = static_cast<char>(text.size());
        record.replace(1, text.size(), text);
        records += record;
    }
    std::ofstream(folder / "PROTOKOL.PRT", std::ios::binary) << records;
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);

    tTmux tmux("prot");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "40", demo, folder.string()}));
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
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux({"list-sessions"}).value_or("").find("demo") == std::string::npos;
        if (!ended) TheClock().SleepMs(50);
    }
    EXPECT_TRUE(ended) << "Esc ends the viewer";
    std::ifstream data(folder / "PROTOKOL.PRT", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(data), {}};
    ASSERT_EQ(bytes.size(), 25u * 80);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07line 77"));
    EXPECT_NE(bytes.substr(24 * 80).find("maz protokolu ==="), std::string::npos);
}

}  // namespace
