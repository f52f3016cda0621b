#include "runtime/wait_window.h"

#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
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
    ShowTimedMessage("Je blokován přístup k tabulce sdílení souborů, čekám na uvolnění"_cp, 1000,
                     tWaitEscape::IgnoreProtection);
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

namespace {

std::vector<std::string> Questions(const std::vector<std::string>& log) {
    std::vector<std::string> asked;
    for (const std::string& entry : log)
        if (entry.starts_with("ask: ")) asked.push_back(entry.substr(5));
    return asked;
}

// The question of a right click says what yes does in that wait; where yes could do nothing,
// the click asks nothing and the wait goes on.
TEST(WaitWindow, TheRightClickAsksWhatYesDoesInThatWait) {
    tHeadless ui;
    const std::string leave = "Přestat čekat? Akce nebude provedena"_cp;
    const std::string ignore = "Došlo k poruše, chcete ignorovat ochranu souborů"_cp;
    struct Case {
        const char* wait;
        tWaitEscape escape;
        bool barred;
        std::vector<std::string> asked;
        bool ignored;
    };
    for (const Case& c : std::vector<Case>{
             {"a lock held by another workstation", tWaitEscape::Leave, false, {leave}, false},
             {"a blocked share table", tWaitEscape::IgnoreProtection, false, {ignore}, true},
             {"a blocked share table under a lock never skipped", tWaitEscape::IgnoreProtection, true, {}, false},
             {"a file that is not free", tWaitEscape::None, false, {}, false},
         }) {
        SCOPED_TRACE(c.wait);
        ui.Log.clear();
        gLockEscapeBarred = c.barred;
        ui.Press(80, 9, tMouseButton::Right);
        if (!c.asked.empty()) ui.Key('A');
        bool left = false;
        int64_t start = ui.Clock.MonotonicMs();
        try {
            if (c.escape == tWaitEscape::Leave) ShowLockWait("Soubor SK03.DTA     W užívá 02"_cp, 1000);
            else ShowTimedMessage("Soubor D:\\DATA\\sk03.dta není volný - err   32"_cp, 1000, c.escape);
        } catch (const tWaitLeft&) {
            left = true;
        }
        gLockEscapeBarred = false;
        EXPECT_EQ(Questions(ui.Log), c.asked);
        EXPECT_EQ(left, c.escape == tWaitEscape::Leave);
        EXPECT_EQ(c.escape == tWaitEscape::IgnoreProtection && FileLocksIgnored(), c.ignored);
        EXPECT_LT(ui.Clock.MonotonicMs() - start, 1000);  // the click ended the showing
        EXPECT_TRUE(ui.ScriptDone());
    }
}

// A run the user leaves in a wait ends where its window was opened, with one line that says the
// work was not done.
TEST(WaitWindow, ARunLeftInAWaitSaysItWasNotDone) {
    tHeadless ui;
    bool after = false;
    ui.Key(vkEscape)
        .Do([&] {
            EXPECT_EQ(ui.ActiveFormName(), "fMessage");
            EXPECT_TRUE(ui.ScreenContains("Čekání přerušeno, akce nebyla provedena"_cp)) << ui.Dump();
        })
        .Key(vkEnter);
    RunHandler([&] {
        ShowLockWait("Soubor SK03.DTA     W užívá 02"_cp, 1000);
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(ui.ScriptDone());
}

// The text of a wait, whole, from the rows of the window on the screen.
std::string WindowWords(tHeadless& ui) {
    Application().PaintScreen();
    tRect window = fErr().CellRect();
    std::string words;
    for (int y = window.Y + 1; y < window.Y + window.H - 1; ++y) {
        std::string row = ui.Row(y).substr(static_cast<std::size_t>(window.X + 1), static_cast<std::size_t>(window.W - 2));
        std::size_t first = row.find_first_not_of(' '), last = row.find_last_not_of(' ');
        if (first == std::string::npos) continue;
        words += (words.empty() ? "" : " ") + row.substr(first, last - first + 1);
    }
    return words;
}

// A wait's text longer than the window is wide shows on as many lines as it needs, inside the
// screen, on the smallest terminal and on a large one.
TEST(WaitWindow, ALongTextShowsWholeOnItsLines) {
    const std::string text = "Tabulka sdílení souborů D:\\ORVENA\\DATA\\SKLAD2026\\FOT.tab je poškozená: správce ji "
                             "smaže, když nikdo nepracuje"_cp;
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        SCOPED_TRACE(columns);
        tHeadless ui(columns, rows);
        ui.Do([&] {
              Application().PaintScreen();
              tRect window = fErr().CellRect();
              EXPECT_LE(window.X + window.W, columns);
              EXPECT_EQ(WindowWords(ui), text) << ui.Dump();
          })
            .Wait(1000);
        ShowTimedMessage(text, 1000, tWaitEscape::IgnoreProtection);
        ui.Do([&] { EXPECT_EQ(WindowWords(ui), "Soubor SK03.DTA     R užívá 02"_cp); }).Wait(1000);
        ShowTimedMessage("Soubor SK03.DTA     R užívá 02"_cp, 1000);  // a short one keeps one line
    }
}

// Timers go on in a wait, and one may wait itself (the backup console's start-up check inside
// a wait of the start): it waits in the window already shown, which shows once.
TEST(WaitWindow, AWaitInsideAWaitShowsTheWindowOnce) {
    tHeadless ui;
    const std::string damaged = "Tabulka sdílení souborů D:\\DATA\\FOT.tab je poškozená: správce ji smaže, "
                                "když nikdo nepracuje"_cp;
    tTimer startUp(500, true);
    int inner = 0;
    startUp.OnTimer = [&](tTimer& timer) {
        timer.SetEnabled(false);
        ShowTimedMessage(damaged, 1000, tWaitEscape::IgnoreProtection);
        ++inner;
    };
    ui.Wait(1000).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fErr"); });
    int64_t start = ui.Clock.MonotonicMs();
    ui.Wait(500);
    ShowTimedMessage(damaged, 1000, tWaitEscape::IgnoreProtection);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(ui.Clock.MonotonicMs() - start, 1500);  // the inner wait had its whole time
    EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "show: fErr"), 1);
    EXPECT_TRUE(ui.ScriptDone());
}

}  // namespace
