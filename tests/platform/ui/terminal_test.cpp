/*
 * Runs the demo program in real tmux panes and checks what a user would see: the drawn screen, the
 * exit status and the state in which the terminal is left. Each test talks to private tmux servers
 * through tTmux, while the fixture supplies the program's path and a scratch folder. Where the end
 * of the program matters, StartUnderShell wraps it in a shell that leaves the files before, status
 * and after in that folder, and WaitForFile and Read collect them. The demo is a separate process
 * on the real clock, so tests wait for text to appear before they send keys or signals.
 */
#include "platform/clock.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/stream_bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An empty RAVORO_BIN counts as unset; the path compiled in as RAVORO_UI_DEMO then applies.
std::string DemoProgram() {
    const char* bin = std::getenv("RAVORO_BIN");
    return bin && *bin ? std::string(bin) + "/tests/platform/ui/ui_demo" : RAVORO_UI_DEMO;
}

// The terminal tests run the demo in tmux with a UTF-8 locale unless a test says otherwise.
class TerminalTest : public testing::Test {
protected:
    void SetUp() override {
        if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
        demo = DemoProgram();
        ASSERT_TRUE(fs::exists(demo)) << demo;
        // The last argument decides about a value already set: LC_ALL is replaced, while
        // ASAN_OPTIONS from the caller is kept.
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
        // The process id keeps test programs that run at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("ravoro_term_" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { RemoveProgramFolder(folder); }

    // The demo under a shell that notes the terminal settings before and after it, and its
    // status, as a user's shell would see them; the shell then stays so tmux keeps the pane.
    void StartUnderShell(tTmux& tmux, const std::string& before, const std::string& after = "") {
        // sh -c takes the argument after the script as $0, so the demo's path needs no quoting
        // inside it. The text in before goes in front of the command, for variables such as
        // TERM=dumb; after holds arguments and redirections. The status must be noted right after
        // the demo, since the next command overwrites $?.
        std::string script = "stty -a > before; " + before + " \"$0\" " + after +
                             "; echo $? > status; stty -a > after; exec sleep 60";
        // The -c folder is the shell's working directory, which is why the script's bare file
        // names land where Read looks for them.
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "36", "-c", folder.string(), "sh",
                          "-c", script, demo}));
    }
    std::string Read(const std::string& name) {
        std::ifstream in(folder / name);
        std::string text = StreamBytes(in);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Waits about ten seconds at most, and for "after" as well as the named file: the shell writes
    // "after" last, so by then the status has been written too.
    bool WaitForFile(const std::string& name) {
        for (int i = 0; i < 200; ++i) {
            if (!Read("after").empty() && !Read(name).empty()) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }

    std::string demo;
    fs::path folder;
};

TEST_F(TerminalTest, DemoProgramRunsInTmuxWithKeysAndText) {
    tTmux tmux("ui");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "36", demo}));
    ASSERT_TRUE(tmux.WaitFor("RAVORO demo")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Položka 3")) << tmux.Screen();

    // With -l tmux types the text as it stands instead of looking for key names in it.
    tmux({"send-keys", "-t", "demo", "-l", "Sklad 1"});
    EXPECT_TRUE(tmux.WaitFor("Sklad:   Sklad 1")) << tmux.Screen();
    // The line lists key codes: 83 75 76 65 68 32 49 are the keys of "Sklad 1", the capital S
    // bringing no separate Shift. F5 is 116, Ctrl+B gives 17c 66c and Alt+F1 gives 18a 112a, the
    // letter marking the modifier held.
    tmux({"send-keys", "-t", "demo", "F5", "C-b", "M-F1"});
    EXPECT_TRUE(tmux.WaitFor("Klávesy: 83 75 76 65 68 32 49 116 17c 66c 18a 112a")) << tmux.Screen();

    tmux({"send-keys", "-t", "demo", "F2"});
    ASSERT_TRUE(tmux.WaitFor("Vnořené okno")) << tmux.Screen();
    {
        // The nested window stands on the main window's left side: its corners are its own.
        std::string screen = tmux.Screen();
        std::vector<std::string> rows;
        for (size_t start = 0, end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
            rows.push_back(screen.substr(start, end - start));
        ASSERT_GT(rows.size(), 15u);
        // rfind from position 0 can match only at the start of the row, so this asks whether the
        // row begins with the corner.
        EXPECT_EQ(rows[10].rfind("┌─", 0), 0u) << rows[10];
        EXPECT_EQ(rows[15].rfind("└─", 0), 0u) << rows[15];
    }
    tmux({"send-keys", "-t", "demo", "-l", "čaj"});
    tmux({"send-keys", "-t", "demo", "Escape"});
    // Waits for the title to vanish, so that the note is looked for on the main window.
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

// After each change of size the screen is what a program started at that size shows, with the
// cursor hidden (the grid has the focus) and shown (the edit has it); Ctrl+L repaints a screen
// that something else wrote over, and the window gets the key too.
TEST_F(TerminalTest, ShrinkingAndGrowingRepaintsTheWholeScreen) {
    tTmux tmux("resize");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "120", "-y", "40", demo}));
    ASSERT_TRUE(tmux.WaitFor("Položka 3")) << tmux.Screen();
    // Starts a second demo at the given size on the same server, brings it to the same focus and
    // key history, and waits until both panes match. A failed ASSERT leaves only this lambda, so
    // the caller's loop goes on with the next size.
    auto compareWithFresh = [&](int columns, int rows, bool gridFocused, const std::string& step,
                                const std::string& key = "") {
        std::string fresh = "fresh" + std::to_string(columns) + "x" + std::to_string(rows);
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", fresh, "-x", std::to_string(columns), "-y",
                          std::to_string(rows), demo}));
        ASSERT_TRUE(tmux.WaitFor("RAVORO", true, fresh)) << tmux.Screen(fresh);
        // A new demo starts in the edit, so it needs one Tab to match. Tab leaves no trace in the
        // line of keys, hence the two Tabs sent to the resized demo do not spoil the comparison.
        if (gridFocused) tmux({"send-keys", "-t", fresh, "Tab"});
        if (!key.empty()) tmux({"send-keys", "-t", fresh, key});
        EXPECT_TRUE(tmux.WaitSame("demo", fresh)) << step << "\n" << tmux.Screen() << "\nfresh:\n" << tmux.Screen(fresh);
        if (!gridFocused) {
            // The captured text does not hold the cursor, so its position is compared separately
            // where it is shown.
            EXPECT_EQ(tmux.Format("#{cursor_x},#{cursor_y}"), tmux.Format("#{cursor_x},#{cursor_y}", fresh)) << step;
        }
        // Frees the name: the same sizes come again in the second round, and tmux refuses a
        // duplicate session.
        tmux({"kill-session", "-t", fresh});
    };
    for (bool gridFocused : {true, false}) {
        tmux.Send({"Tab"});  // to the grid, then back to the edit
        // Two steps down and one up, back to the starting 120 x 40, so the second round begins
        // from the same size.
        for (auto [columns, rows] : {std::pair{80, 24}, {40, 12}, {120, 40}}) {
            tmux({"resize-window", "-t", "demo", "-x", std::to_string(columns), "-y", std::to_string(rows)});
            compareWithFresh(columns, rows, gridFocused,
                             std::to_string(columns) + "x" + std::to_string(rows) + (gridFocused ? " grid" : " edit"));
        }
    }
    std::string tty = tmux.Format("#{pane_tty}");
    // Writing straight to the pane's terminal clears it and puts text at row 5, column 5 without
    // the program knowing, so its own picture of the screen no longer matches.
    std::ofstream(tty) << "\x1b[2J\x1b[5;5Hnot the program's text" << std::flush;
    ASSERT_TRUE(tmux.WaitFor("not the program's text")) << tmux.Screen();
    tmux.Send({"C-l"});
    EXPECT_TRUE(tmux.WaitFor("not the program's text", false)) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Klávesy: 17c 76c")) << tmux.Screen();
    // The new demo gets Ctrl+L too, otherwise its line of keys would differ.
    compareWithFresh(120, 40, false, "Ctrl+L", "C-l");
}

TEST_F(TerminalTest, FramesAndCzechLettersShowWhateverTheLocale) {
    // The second case must remove LC_ALL, which SetUp has set, because it would take precedence
    // over LANG.
    for (std::vector<std::string> locale :
         {std::vector<std::string>{"LC_ALL=C"}, {"-u", "LC_ALL", "LANG=cs_CZ.UTF-8"}}) {
        tTmux tmux("locale" + std::to_string(locale.size()));  // a server of its own each
        std::vector<std::string> start{"new-session", "-d", "-s", "demo", "-x", "100", "-y", "36", "env"};
        start.insert(start.end(), locale.begin(), locale.end());
        start.push_back(demo);
        ASSERT_TRUE(tmux(start));
        ASSERT_TRUE(tmux.WaitFor("RAVORO demo")) << locale.back();
        tmux.Send({"-l", "Příliš žluťoučký kůň"});
        EXPECT_TRUE(tmux.WaitFor("Sklad:   Příliš žluťoučký kůň")) << locale.back() << "\n" << tmux.Screen();
        std::string screen = tmux.Screen();
        EXPECT_NE(screen.find("┌─"), std::string::npos) << locale.back() << "\n" << screen;
        EXPECT_NE(screen.find("Název"), std::string::npos) << locale.back() << "\n" << screen;
    }
}

TEST_F(TerminalTest, SignalsAndTheEndOfInputGiveTheTerminalBack) {
    struct tCase {
        int Signal;  // 0: the input ends instead
        // A shell reports a program ended by a signal as 128 plus its number: SIGTERM is 15, hence
        // 143.
        std::string Status;
    } cases[] = {{SIGTERM, "143"}, {SIGINT, "130"}, {SIGHUP, "129"}, {0, "0"}};
    for (const tCase& c : cases) {
        // Files of the previous case would satisfy WaitForFile at once and pass for this one's
        // result.
        for (const char* name : {"before", "after", "status"}) fs::remove(folder / name);
        tTmux tmux("signal" + std::to_string(c.Signal));  // a server of its own each
        StartUnderShell(tmux, "", c.Signal ? "" : "< /dev/null");
        if (c.Signal) {
            ASSERT_TRUE(tmux.WaitFor("Položka 3")) << tmux.Screen();
            // The pane's process is the shell, so the demo is found as its child. The signal goes
            // to the demo alone, and the shell lives on to write status and after.
            std::string shell = tmux.Format("#{pane_pid}");
            std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
            pid_t pid = 0;
            ASSERT_TRUE(children >> pid) << "the demo under the shell";
            kill(pid, c.Signal);
        }
        ASSERT_TRUE(WaitForFile("status")) << c.Signal << "\n" << tmux.Screen();
        EXPECT_EQ(Read("status"), c.Status) << c.Signal;
        // stty prints every setting, so equal texts mean that the modes were restored.
        EXPECT_EQ(Read("after"), Read("before")) << c.Signal;
        EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}"), "0 0 0 0")
            << c.Signal;
    }
}

// A crash while the program holds the terminal gives it back (the shell's modes, the alternate
// screen and the mouse modes off) and the signal still ends the program as it did: with the
// sanitizer's handlers off, with the signal's status; with them on, as the sanitizer build runs,
// they still report and end it.
TEST_F(TerminalTest, ACrashGivesTheTerminalBackAndTheSignalEndsTheProgram) {
    struct tCase {
        std::string Kind;
        int Signal;
        bool Sanitizer;
    } cases[] = {{"segv", SIGSEGV, false}, {"overflow", SIGSEGV, false}, {"ill", SIGILL, false},
                 {"abort", SIGABRT, false}, {"bus", SIGBUS, false},      {"fpe", SIGFPE, false},
                 {"segv", SIGSEGV, true},   {"overflow", SIGSEGV, true}};
    // With these handlers on, the sanitizer would take the signal itself and the status would not
    // be 128 plus the signal, such as 139 for SIGSEGV.
    const std::string noSanitizer =
        "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    for (const tCase& c : cases) {
        std::string name = c.Kind + (c.Sanitizer ? " with the sanitizer" : "");
        SCOPED_TRACE(name);
        for (const char* file : {"before", "after", "status", "errors"}) fs::remove(folder / file);
        // "segv" and "overflow" occur twice, so the suffix gives the sanitizer cases server names
        // of their own.
        tTmux tmux("crash-" + c.Kind + (c.Sanitizer ? "-sanitizer" : ""));
        // Errors go to a file so that a report can be searched afterwards and does not land on the
        // screen.
        StartUnderShell(tmux, c.Sanitizer ? "" : noSanitizer, "--crash " + c.Kind + " 2> errors");
        ASSERT_TRUE(tmux.WaitFor("Položka 3")) << tmux.Screen();
        // The crash has to come after the list is drawn, when the terminal is already in the
        // program's modes.
        tmux.Send({"F12"});
        ASSERT_TRUE(WaitForFile("status")) << tmux.Screen();
        if (!c.Sanitizer) {
            EXPECT_EQ(Read("status"), std::to_string(128 + c.Signal));
        } else {
            // The sanitizer picks the exit status, so it only has to be a failure. The report is
            // expected only in a build that has the sanitizer; elsewhere these cases check just
            // the status and the terminal.
            EXPECT_NE(Read("status"), "0");
#if defined(__SANITIZE_ADDRESS__)
            EXPECT_NE(Read("errors").find("AddressSanitizer"), std::string::npos) << Read("errors");
#endif
        }
        EXPECT_EQ(Read("after"), Read("before"));
        EXPECT_EQ(tmux.Format("#{alternate_on} #{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}"), "0 0 0 0");
    }
}

TEST_F(TerminalTest, WithoutColoursTheCurrentRowIsReversedAndWithoutCursorAddressingNothingStarts) {
    {
        tTmux tmux("vt100");
        // tmux sets TERM for its panes, so env replaces it inside the pane.
        ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "100", "-y", "36", "env", "TERM=vt100", demo}));
        ASSERT_TRUE(tmux.WaitFor("Položka 2")) << tmux.Screen();
        // -e keeps the colour and attribute sequences, which Screen leaves out; the reverse video
        // looked for below is one of them.
        std::string screen = tmux({"capture-pane", "-e", "-p", "-t", "demo"}).value_or("");
        auto lineOf = [&](const std::string& text) {
            // On the first line rfind finds no newline and returns npos; adding 1 wraps it to 0,
            // the start of the text.
            size_t at = screen.find(text), start = screen.rfind('\n', at) + 1;
            return screen.substr(start, screen.find('\n', at) - start);
        };
        EXPECT_NE(lineOf("Položka 1").find("\x1b[7m"), std::string::npos) << lineOf("Položka 1");
        EXPECT_EQ(lineOf("Položka 2").find("\x1b[7m"), std::string::npos) << lineOf("Položka 2");
    }
    tTmux tmux("dumb");
    // Nothing will be drawn here, so the test waits for the shell's files instead of for text on
    // the screen.
    StartUnderShell(tmux, "TERM=dumb", "2> errors");
    ASSERT_TRUE(WaitForFile("status")) << tmux.Screen();
    EXPECT_EQ(Read("status"), "1");
    EXPECT_NE(Read("errors").find("cannot place the cursor"), std::string::npos) << Read("errors");
}

}  // namespace
