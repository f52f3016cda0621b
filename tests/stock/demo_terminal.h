#pragma once
// The program as `make run` starts it, on a fresh demo folder, in a terminal (tmux): the start,
// finding a text on the screen and clicking it.
#include "platform/process.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

inline std::string DemoBinary(const std::string& name) {
    const char* bin = std::getenv("RAVORO_BIN");
    return bin ? std::string(bin) + "/app/" + name : name;
}

// A new demo folder (its parent is the test's temporary folder); '' when it could not be made.
inline fs::path MakeDemo(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
    fs::path demo = fs::path(mkdtemp(pattern.data())) / "demo";
    if (!RunProgramOutput({DemoBinary("ravoro-demo"), demo.string()}).has_value()) return {};
    return demo;
}

// Starts the program of the demo in a 132 x 43 session, or of the size given; it prints
// EXIT=<status> when it ends.
inline bool StartDemo(tTmux& tmux, const fs::path& demo, int columns = 132, int rows = 43) {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    std::string command = "cd '" + (demo / "start").string() + "' && RAVORO_DRIVES='" + (demo / "drives.conf").string() +
                          "' RAVORO_SETTINGS='" + (demo / "ravoro.conf").string() + "' '" + DemoBinary("ravoro") +
                          "'; echo EXIT=$?; sleep 30";
    return tmux({"new-session", "-d", "-s", "demo", "-x", std::to_string(columns), "-y", std::to_string(rows), command})
        .has_value();
}

// The cell of the first place the text shows, counted in characters as the terminal shows them.
inline bool FindOnScreen(const std::string& screen, const std::string& text, int& column, int& row) {
    std::istringstream lines(screen);
    std::string line;
    for (row = 0; std::getline(lines, line); ++row) {
        std::size_t at = line.find(text);
        if (at == std::string::npos) continue;
        column = 0;
        for (std::size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return true;
    }
    return false;
}

// A left click as the terminal reports it (SGR mouse mode, cells from 1).
inline void Click(tTmux& tmux, int column, int row) {
    std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    tmux.Send({"-l", "\x1b[<0;" + at + "M"});
    tmux.Send({"-l", "\x1b[<0;" + at + "m"});
}

// A click two cells into the first place the text shows; false when it does not show.
inline bool ClickText(tTmux& tmux, const std::string& text) {
    int column = 0, row = 0;
    if (!FindOnScreen(tmux.Screen(), text, column, row)) return false;
    Click(tmux, column + 2, row);
    return true;
}
