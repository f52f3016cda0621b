#pragma once
// One private tmux server for a terminal test, killed at the end whatever happens. The program
// under test runs in real time, so waits here are on the real clock.
#include "platform/clock.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

class tTmux {
public:
    explicit tTmux(const std::string& name) : Socket("ravoro-" + name + "-" + std::to_string(getpid())) {}
    ~tTmux() { RunProgramOutput({"tmux", "-L", Socket, "kill-server"}); }
    tTmux(const tTmux&) = delete;
    tTmux& operator=(const tTmux&) = delete;

    static bool Installed() { return RunProgramOutput({"tmux", "-V"}).has_value(); }

    std::optional<std::string> operator()(std::vector<std::string> args) {
        args.insert(args.begin(), {"tmux", "-u", "-L", Socket});
        return RunProgramOutput(args);
    }
    std::string Screen(const std::string& target = "demo") {
        return (*this)({"capture-pane", "-p", "-t", target}).value_or("");
    }
    bool WaitFor(const std::string& text, bool present = true, const std::string& target = "demo") {
        for (int i = 0; i < 200; ++i) {
            if ((Screen(target).find(text) != std::string::npos) == present) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }
    // Waits until the two panes show the same; false when they still differ after ten seconds.
    bool WaitSame(const std::string& target, const std::string& other) {
        for (int i = 0; i < 200; ++i) {
            if (Screen(target) == Screen(other)) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }
    // A format of the pane (tmux's #{...}), such as "#{alternate_on}".
    std::string Format(const std::string& format, const std::string& target = "demo") {
        std::string value = (*this)({"display-message", "-p", "-t", target, format}).value_or("");
        while (!value.empty() && value.back() == '\n') value.pop_back();
        return value;
    }
    void Send(std::vector<std::string> keys) { SendTo("demo", std::move(keys)); }
    void SendTo(const std::string& target, std::vector<std::string> keys) {
        Settle(target);
        keys.insert(keys.begin(), {"send-keys", "-t", target});
        (*this)(keys);
    }
    // Waits until the pane, its colours and its cursor have stood still for 150 ms, at most a
    // second: a window that has just appeared still sets itself up on timers of its own (an
    // editor selects its field's text 10 to 100 ms after the focus comes, or moves the focus
    // on), and keys that come before those fire land where a user's, typed at a human pace,
    // never would. A pane that keeps changing, as under a running bar, gets the keys anyway.
    void Settle(const std::string& target) {
        std::string last = State(target);
        int64_t start = TheClock().MonotonicMs(), still = start;
        for (int64_t now = start; now - start < 1000; now = TheClock().MonotonicMs()) {
            TheClock().SleepMs(25);
            std::string state = State(target);
            if (state != last) {
                last = state;
                still = TheClock().MonotonicMs();
            } else if (TheClock().MonotonicMs() - still >= 150) {
                return;
            }
        }
    }
    std::string State(const std::string& target) {
        return (*this)({"capture-pane", "-e", "-p", "-t", target}).value_or("") + Format("#{cursor_x},#{cursor_y}", target);
    }
    // Types a value over the editor field's text (Ctrl+A selects it) and leaves the field with
    // Down once the screen shows it: the keys go at the pace of what the program has drawn, also
    // on a loaded machine.
    void Fill(const std::string& value) {
        Send({"C-a"});
        Send({"-l", value});
        WaitFor(value);
        Send({"Down"});
    }
    // Clicks the text on the screen: an xterm mouse press and release on its first letter, or
    // the given columns beside it; button is the xterm code (0 left, 2 right, +16 with Ctrl).
    // False when the screen does not show it.
    bool Click(const std::string& text, const std::string& target = "demo", int button = 0, int beside = 0) {
        Settle(target);
        std::string screen = Screen(target);
        std::size_t at = screen.find(text);
        if (at == std::string::npos) return false;
        std::size_t lineStart = screen.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        auto upTo = screen.begin() + static_cast<std::ptrdiff_t>(at);
        int row = static_cast<int>(std::count(screen.begin(), upTo, '\n')) + 1;
        // Columns count characters, not bytes.
        int column = static_cast<int>(std::count_if(screen.begin() + static_cast<std::ptrdiff_t>(lineStart), upTo,
                                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })) + 1 + beside;
        std::string press = "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
        (*this)({"send-keys", "-t", target, "-l", press + "M" + press + "m"});
        return true;
    }
    // Whether the session "demo" ended (its program exited) within ten seconds.
    bool WaitForEnd() {
        for (int i = 0; i < 200; ++i) {
            if ((*this)({"list-sessions"}).value_or("").find("demo") == std::string::npos) return true;
            TheClock().SleepMs(50);
        }
        return false;
    }

    std::string Socket;
};

// Removes a test program's folder. A program killed with its tmux server may still be writing
// its settings for a moment, so a folder that is not empty yet is tried again for five seconds.
inline void RemoveProgramFolder(const std::filesystem::path& folder) {
    std::error_code error;
    for (int i = 0; i < 100 && (std::filesystem::remove_all(folder, error), error); ++i) TheClock().SleepMs(50);
}

// A fresh folder with an empty par\ for a demo program, removed at the end; the demo runs in
// UTF-8 without the leak check.
class tDemoFolder {
public:
    explicit tDemoFolder(const std::string& name)
        : Path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path / "par");
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    }
    ~tDemoFolder() { RemoveProgramFolder(Path); }
    tDemoFolder(const tDemoFolder&) = delete;
    tDemoFolder& operator=(const tDemoFolder&) = delete;

    // The demo program of the build: under RAVORO_BIN, else under the build root two folders
    // above this test program (tests/<folder>/); '' when it is not there.
    static std::string Program(const std::string& relative) {
        const char* bin = std::getenv("RAVORO_BIN");
        std::filesystem::path root = bin && *bin ? std::filesystem::path(bin)
                                                 : std::filesystem::read_symlink("/proc/self/exe").parent_path() / ".." / "..";
        std::filesystem::path program = root / relative;
        return std::filesystem::exists(program) ? program.string() : std::string();
    }

    std::filesystem::path Path;
};
