#pragma once
// The receipt of document entry's walk typed in a terminal (tmux), from F4 in the register to its
// SK19 in the viewer: 00001 / 00001 / 101 with PR0042 proposed, the date and text given, job
// ZAK01, outside number DL-77; rows 123: 4 at 13.00 and 456: 2 at 5.00; "Zápis dokladu a tisk"
// one line below the first. Call it in ASSERT_NO_FATAL_FAILURE: a step that does not come stops
// the walk.
#include "tests/platform/ui/tmux_session.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

inline void EnterReceiptByKeys(tTmux& tmux, const std::string& date, const std::string& text) {
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Enter-Číselník Esc-nic")) << tmux.Screen();
    for (const char* value : {"1", "1", "101"}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor("PR0042")) << tmux.Screen();
    tmux.Send({"Down"});
    for (const std::string& value : {date, text, std::string("ZAK01"), std::string("DL-77")}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor(" PŘÍJEMKA")) << tmux.Screen();
    for (auto [item, quantity, price] : {std::tuple{"123", "4", "13"}, std::tuple{"456", "2", "5"}}) {
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("zápis řádku")) << tmux.Screen();
        for (const char* value : {item, quantity, price}) tmux.Fill(value);
        ASSERT_TRUE(tmux.WaitFor(std::string("00000") + item + "      ")) << tmux.Screen();
    }
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zápis dokladu a tisk")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("PŘÍJEMKA PR0042")) << tmux.Screen();
}
