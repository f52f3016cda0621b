/*
 * Checks the small message window in its two uses: FlashMessage blocks until its time is up or a
 * key comes, while ShowWaitWindow returns at once and leaves the window open until CloseWaitWindow
 * or a key. Both use the same form, so colour and visibility are checked after closing too.
 */
#include "framework/flash_window.h"

#include "dialog_fixture.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "runtime/params.h"

using tFlashWindowTest = tDialogTest;

// The width is the text plus five cells: "Hotovo" gives 11 cells, and an empty text 5 cells or 60
// pixels. Half the cells, rounded down, lie left of pixel 400, hence 340 and 376.
TEST_F(tFlashWindowTest, FlashClosesItselfAfterItsTimeOrAtAKey) {
    ui.Do([&] {
        EXPECT_EQ(ui.ActiveFormName(), "fBlik");
        EXPECT_EQ(fBlik().Color, 0xD0FFD0u);
        EXPECT_EQ(fBlik().Width, 11 * 12);
        EXPECT_EQ(fBlik().Left, 400 - 5 * 12) << "11 div 2 cells of 12 pixels";
    }).Wait(1500);
    FlashMessage("Hotovo", 1000);
    EXPECT_EQ(ui.Log.front(), "beep");
    EXPECT_FALSE(fBlik().Visible);
    EXPECT_EQ(fBlik().Color, 0xF0F0F0u);
    EXPECT_EQ(GetReg(kWindowSettingsFile, "  BlikLeft"), "000340");

    // With a minute to wait, only the key can end this flash in time.
    ui.Key('X');
    FlashMessage("", 60000);
    EXPECT_EQ(fBlik().Width, 60);
    EXPECT_EQ(fBlik().Left, 376);
    EXPECT_TRUE(ui.ScriptDone());
}

TEST_F(tFlashWindowTest, WaitWindowAnimatesUntilClosedAndAKeyClosesItEarlier) {
    ShowWaitWindow("Počkejte"_cp);
    EXPECT_TRUE(fBlik().Visible);
    // The window is not modal, so the test has to run the event loop itself for the timers to
    // tick.
    ui.Wait(1000);
    while (!ui.ScriptDone()) Application().HandleEvent(true);
    EXPECT_TRUE(fBlik().ProgressBar1.Visible);
    EXPECT_EQ(fBlik().ProgressBar1.Max, 10);
    EXPECT_GE(fBlik().ProgressBar1.Position, 1);
    CloseWaitWindow();
    EXPECT_FALSE(fBlik().Visible);
    EXPECT_FALSE(fBlik().Timer2.Enabled());

    ShowWaitWindow("Počkejte"_cp);
    ui.Key(vkSpace);
    while (!ui.ScriptDone()) Application().HandleEvent(true);
    EXPECT_FALSE(fBlik().Visible);
    CloseWaitWindow();  // nothing left to close
    EXPECT_FALSE(fBlik().Visible);
}
