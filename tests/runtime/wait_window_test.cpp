#include "runtime/wait_window.h"

#include "platform/codepage.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
