#pragma once
// One private tmux server for a terminal test, killed at the end whatever happens. The program
// under test runs in real time, so waits here are on the real clock.
#include "platform/clock.h"
#include "platform/process.h"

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
    void Send(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"send-keys", "-t", "demo"});
        (*this)(keys);
    }

    std::string Socket;
};
