#include "framework/question_window.h"

#include "dialog_fixture.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "runtime/params.h"

#include <vector>

using tQuestionTest = tDialogTest;

TEST_F(tQuestionTest, DefaultsToNoAndThenToTheLastAnswerOfTheSameFifteenCharacters) {
    const std::string question = "Smazat doklad číslo 12?"_cp;
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Button2"); }).Key(vkEnter);
    EXPECT_FALSE(AskYesNo(0, 0, question));

    ui.Key('A', ssShift);
    EXPECT_TRUE(AskYesNo(0, 0, question));
    EXPECT_EQ(GetReg(kLastAnswersFile, "Smazat doklad č ANO"_cp), "A");

    // Another question with the same first 15 characters now offers "Ano" too.
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Button1"); }).Key(vkEnter);
    EXPECT_TRUE(AskYesNo(0, 0, "Smazat doklad číslo 99?"_cp));

    ui.Key(vkEscape);
    EXPECT_FALSE(AskYesNo(0, 0, question));
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Button2"); }).Key('N');
    EXPECT_FALSE(AskYesNo(0, 0, question));
    EXPECT_TRUE(ui.ScriptDone());
}

// Left and Right move between the buttons as Tab does, both ways round; Enter presses the one
// reached.
TEST_F(tQuestionTest, LeftAndRightMoveBetweenTheButtons) {
    struct Case {
        std::vector<uint16_t> keys;
        bool yes;
    };
    for (const Case& c : std::vector<Case>{{{vkLeft}, true},
                                           {{vkRight}, true},
                                           {{vkRight, vkRight}, false},
                                           {{vkLeft, vkRight, vkLeft}, true}}) {
        SCOPED_TRACE(c.keys.size());
        SetReg(kLastAnswersFile, "Zapsat doklad? ANO"_cp, "");  // "Ne" is focused at the start
        for (uint16_t key : c.keys) ui.Key(key);
        ui.Key(vkEnter);
        EXPECT_EQ(AskYesNo(0, 0, "Zapsat doklad?"_cp), c.yes);
        EXPECT_TRUE(ui.ScriptDone());
    }
}

TEST_F(tQuestionTest, RemembersItsPlaceAndShowsTheNoteOnCtrlF1) {
    ui.Key(vkF1, ssCtrl).Key(vkEnter).Key(vkTab).Key(vkEnter);
    EXPECT_TRUE(AskYesNo(10, 5, "Pokračovat?"_cp)) << "Tab moved to Ano";
    EXPECT_EQ(GetReg(kWindowSettingsFile, "Pokračovat? DotazLeft"_cp), "000080");
    EXPECT_EQ(GetReg(kWindowSettingsFile, "Pokračovat? DotazTop"_cp), "000110");
    EXPECT_NE(std::find(ui.Log.begin(), ui.Log.end(), "message: " + "Poznámky nejsou k dispozici"_cp),
              ui.Log.end());

    // The remembered place wins over the caller's column and row.
    ui.Do([&] { EXPECT_EQ(fDotaz().Left, 80); }).Key(vkEscape);
    AskYesNo(40, 20, "Pokračovat?"_cp);

    // A place beyond the work area (1024 x 756 pixels here) is pulled back 100 pixels inside it.
    ui.Do([&] {
        EXPECT_EQ(fDotaz().Left, 924);
        EXPECT_EQ(fDotaz().Top, 656);
    }).Key(vkEscape);
    AskYesNo(200, 100, "Jinde"_cp);
}
