/*
 * Runs the built demo programs as separate processes and judges them by what they show and what
 * they leave on disk. Most tests start the program in a detached tmux session, send keys and wait
 * for text on the screen. The program runs in parallel with the test, so a wait has to confirm
 * each new state before keys that depend on it are sent. The drive-table test spawns the program
 * directly and reads its error output.
 */
#include "runtime/text_format.h"
#include "tests/framework/record_form_fixture.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(RecordTerminal, NewRecordTypedInTheEditorAppearsInTheList) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder demoFolder("ravoro_rec_tmux");
    const std::filesystem::path& folder = demoFolder.Path;

    tTmux tmux("rec");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.string()}));
    // The list has to be on the screen before F4 is sent.
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    // With -l tmux passes the text as typed characters and does not look it up as a key name.
    tmux.Send({"-l", "12"});
    tmux.Send({"Enter"});
    tmux.Send({"-l", "Šroub"});
    tmux.Send({"F2"});
    // The false argument waits for the text to disappear, here for the editor to close.
    EXPECT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("00012 Šroub")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("      1/      1")) << tmux.Screen();

    tmux.Send({"Escape"});
    // The file is read only after the program has ended, when its writes are complete.
    EXPECT_TRUE(tmux.WaitForEnd()) << "Esc on the list ends the program";
    std::ifstream data(folder / "TEST.DTA", std::ios::binary);
    std::string bytes = StreamBytes(data);
    ASSERT_EQ(bytes.size(), 36u);
    // The first byte is the length of the code. The literal is split because a hex escape would
    // otherwise swallow the digits that follow it.
    EXPECT_EQ(bytes.substr(0, 6), "\x05" "00012");
}

TEST(RecordTerminal, TheVatRateChangedInTheSystemParametersStays) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder demoFolder("ravoro_rec_parameters");
    tTmux tmux("parameters");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, demoFolder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    // An ASSERT inside the lambda leaves only the lambda, so after a failed open the test itself
    // carries on.
    auto open = [&] {
        tmux.Send({"F11"});
        ASSERT_TRUE(tmux.WaitFor("Úprava vizáže")) << tmux.Screen();
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("DPH základní sazba %")) << tmux.Screen();
    };
    open();
    // Three Downs lead from the first field to the VAT rate.
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"-l", "21"});
    tmux.Send({"F2"});
    // The form has to be gone before it is opened again, or the second wait would be met by the
    // old screen.
    ASSERT_TRUE(tmux.WaitFor("DPH základní sazba %", false)) << tmux.Screen();
    open();
    std::string screen = tmux.Screen();
    std::size_t line = screen.find("DPH základní sazba %");
    ASSERT_NE(line, std::string::npos) << screen;
    std::string row = screen.substr(line, screen.find('\n', line) - line);
    // The blank before 21 rules out a longer number that merely ends in 21.
    EXPECT_NE(row.find(" 21"), std::string::npos) << screen;
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
}

// A list of 30 records made smaller shows what a list started at the smaller size shows.
TEST(RecordTerminal, AShrunkListRepaintsWhole) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder demoFolder("ravoro_rec_shrink");
    const std::filesystem::path& folder = demoFolder.Path;
    {
        std::ofstream data(folder / "TEST.DTA", std::ios::binary);
        // Codes run from 10001 to 10030, already five digits wide; 30 records are more than the
        // smaller window of 24 rows can show.
        for (int i = 1; i <= 30; ++i) data << RecordBytes(TestRecord(std::to_string(10000 + i), "Položka "_cp + std::to_string(i), i));
    }

    tTmux tmux("shrink");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    tmux({"resize-window", "-t", "demo", "-x", "90", "-y", "24"});
    // The second program reads the same data folder but starts at the final size, so its screen is
    // the pattern for the resized one.
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "fresh", "-x", "90", "-y", "24", demo, folder.string()}));
    ASSERT_TRUE(tmux.WaitFor("Vybráno", true, "fresh")) << tmux.Screen("fresh");
    EXPECT_TRUE(tmux.WaitSame("demo", "fresh")) << tmux.Screen() << "\nfresh:\n" << tmux.Screen("fresh");
}

// A drive table that is named but missing, or has a line that cannot be used, stops the start
// with a message naming it, before any file is touched.
TEST(RecordTerminal, AFaultyDriveTableStopsTheStart) {
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder demoFolder("ravoro_rec_drives");
    const std::filesystem::path& folder = demoFolder.Path;
    std::ofstream(folder / "drives.conf") << "D = /srv/x \nE:=/srv/e\nF=~/data\n";
    struct tCase {
        std::string Table, Said;
    } cases[] = {
        {(folder / "missing.conf").string(), "missing.conf (RAVORO_DRIVES) cannot be read"},
        {(folder / "drives.conf").string(), "drives.conf line 3: the host folder is written out from / (no ~): F=~/data"},
    };
    for (const tCase& c : cases) {
        std::string errors = (folder / "errors").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Sends the child's error output to a file, emptied for each case so that one message
        // cannot satisfy the next.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string setting = "RAVORO_DRIVES=" + c.Table;
        std::vector<char*> argv{demo.data(), nullptr};
        // The child gets this one variable as its whole environment and inherits nothing from the
        // test run.
        std::vector<char*> env{setting.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, demo.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A normal exit with code 1 is required; ending by a signal does not count.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.Table;
        std::ifstream in(errors);
        std::string said = StreamBytes(in);
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
    }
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
    std::string bytes = StreamBytes(data);
    ASSERT_EQ(bytes.size(), 25u * 80);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x07line 77"));
    // The added entry is the last record, at offset 24 * 80 = 1920.
    EXPECT_NE(bytes.substr(24 * 80).find("maz protokolu ==="), std::string::npos);
}

// The heading click comes as an xterm mouse press and release; the editor's template keys as
// xterm's Ctrl+F12 and Shift+F12.
TEST(RecordTerminal, HeadingClickSortsExportAndTemplatesWork) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    std::string demo = tDemoFolder::Program("tests/framework/record_demo");
    ASSERT_FALSE(demo.empty());
    tDemoFolder folder("ravoro_rec_sort");
    {
        std::ofstream data(folder.Path / "TEST.DTA", std::ios::binary);
        for (const char* name : {"Rohlik", "Chleba", "Maslo"}) {
            // The static counter lives through all three rounds and numbers the records 00001 to
            // 00003. The names are not in alphabetical order, so sorting visibly changes the list.
            static int code = 0;
            data << RecordBytes(TestRecord(FormatPicD("@@@@@", ++code), name, 1));
        }
    }
    tTmux tmux("sort");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "36", demo, folder.Path.string()}));
    ASSERT_TRUE(tmux.WaitFor("Rohlik")) << tmux.Screen();

    std::string screen = tmux.Screen();
    std::size_t at = screen.find("Název");
    ASSERT_NE(at, std::string::npos) << screen;
    std::size_t lineStart = screen.rfind('\n', at);
    // Terminal rows count from 1, hence the newlines before the heading plus one.
    int row = static_cast<int>(std::count(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    // Columns count characters, not bytes: the heading line holds "Kód" before.
    std::string before = screen.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                       at - (lineStart == std::string::npos ? 0 : lineStart + 1));
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so "Kód" counts as 3.
    // One of the added 2 makes the column start at 1, the other moves the click onto the heading's
    // second letter.
    int column = static_cast<int>(std::count_if(before.begin(), before.end(),
                                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })) + 2;
    std::string press = "\x1b[<0;" + std::to_string(column) + ";" + std::to_string(row);
    tmux.Send({"-l", press + "M" + press + "m"});
    auto inOrder = [&] {
        std::string s = tmux.Screen();
        std::size_t a = s.find("Chleba"), b = s.find("Maslo"), c = s.find("Rohlik");
        // A name that is missing gives npos, the largest value; the comparisons and the two
        // explicit checks together reject it in any position.
        return a != std::string::npos && a < b && b < c && c != std::string::npos;
    };
    bool sorted = false;
    // Polls for up to 200 * 50 ms, about 10 seconds, because the order of three names cannot be
    // expressed as one text to wait for.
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
    // Ctrl+F12 saves the typed values as a template and Escape then drops the record, so "00077
    // Zeli" can reach the list only through Shift+F12 in the second editor.
    tmux.Send({"C-F12"});
    tmux.Send({"Escape"});
    // Without this wait the next one could find the first editor's text still on the screen and
    // send Shift+F12 too early.
    EXPECT_TRUE(tmux.WaitFor("OK-F2", false)) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
    tmux.Send({"S-F12"});
    tmux.Send({"F2"});
    EXPECT_TRUE(tmux.WaitFor("00077 Zeli")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitForEnd()) << tmux.Screen();
}

}  // namespace
