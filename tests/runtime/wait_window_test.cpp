#include "runtime/wait_window.h"

#include "platform/codepage.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

TEST(WaitWindow, ClosesAfterItsTimeAndARightClickMayLiftTheProtection) {
    tHeadless ui;
    gIgnoreFileLocks = false;
    int64_t start = ui.Clock.MonotonicMs();
    ui.Do([&] {
          EXPECT_EQ(ui.ActiveFormName(), "fErr");
          EXPECT_TRUE(ui.ScreenContains("Počkejte na uvolnění !!!"_cp));
          EXPECT_TRUE(ui.ScreenContains("Soubor SK03.DTA     R užívá 02"_cp));
      })
        .Wait(1000);
    ShowTimedMessage("Soubor SK03.DTA     R užívá 02"_cp, 1000);
    EXPECT_EQ(ui.Clock.MonotonicMs() - start, 1000);  // closed by its own timer
    EXPECT_FALSE(gIgnoreFileLocks);

    ui.ClickCell(80, 9, tMouseButton::Right).Key('A');
    ShowTimedMessage("Je blokován přístup k tabulce sdílení souborů, čekám na uvolnění"_cp, 1000);
    EXPECT_TRUE(gIgnoreFileLocks);
    const std::string question = "ask: " + "Došlo k poruše, chcete ignorovat ochranu souborů"_cp;
    EXPECT_NE(std::find(ui.Log.begin(), ui.Log.end(), question), ui.Log.end());

    ui.Wait(1000);
    ShowTimedMessage("x", 1000);  // the choice held for that one wait only
    EXPECT_FALSE(gIgnoreFileLocks);
}

// A lock wait ends with the run that waits when the user leaves it: Esc, or a right click and
// yes; its own time, or a right click and no, let the wait go on.
TEST(WaitWindow, EscOrARightClickAndYesLeaveALockWait) {
    tHeadless ui;
    struct Case {
        const char* how;
        std::function<void()> act;
        bool left;
    };
    for (const Case& c : std::vector<Case>{
             {"Esc", [&] { ui.Key(vkEscape); }, true},
             {"a right click and yes", [&] { ui.ClickCell(80, 9, tMouseButton::Right).Key('A'); }, true},
             {"a right click and no", [&] { ui.ClickCell(80, 9, tMouseButton::Right).Key('N'); }, false},
             {"its time", [&] { ui.Wait(1000); }, false},
         }) {
        SCOPED_TRACE(c.how);
        c.act();
        int64_t start = ui.Clock.MonotonicMs();
        bool left = false;
        try {
            ShowLockWait("Soubor SK03.DTA     W užívá 02"_cp, 1000);
        } catch (const tWaitLeft& wait) {
            left = true;
            EXPECT_EQ(wait.Text, "Soubor SK03.DTA     W užívá 02"_cp);
        }
        EXPECT_EQ(left, c.left);
        if (c.left) {
            EXPECT_LT(ui.Clock.MonotonicMs() - start, 1000);
        }
        EXPECT_TRUE(ui.ScriptDone());
    }
}

}  // namespace
