#include "framework/pick_list.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/users.h"

#include <algorithm>

using tPickListTest = tDialogTest;

namespace {

const std::vector<std::string> kMenu = {"*01 Příjem"_cp, "-02 Výdej"_cp, "*03 Převod"_cp, " 04 Inventura"};

// Clicks the pick list's background with the right button while Ctrl is held.
void CtrlRightClickBackground(tHeadless& ui) {
    ui.Do([&ui] {
        tRect button = ui.CellsOf("F2Klapka");
        ui.ClickCell(button.X + button.W + 2, button.Y, tMouseButton::Right, ssCtrl);
    });
}

}  // namespace

TEST_F(tPickListTest, SkipsForbiddenLinesAndRemembersTheLineTaken) {
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Entry1"); })
        .Key(vkDown)
        .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Entry3") << "line 2 is forbidden"; })
        .Key(vkEnter);
    EXPECT_EQ(PickFromList(5, 3, NoDialogCallback, "Menu skladu", kMenu), 3);
    EXPECT_EQ(gPickIndex, 3);
    EXPECT_EQ(gAnswers[0], "03");
    EXPECT_EQ(GetReg(kLastPicksFile, "Menu skladu VyberIndex"), "   3");

    // The next showing starts on line 3; Up wraps past line 1 to the last line.
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Entry3"); }).Key(vkUp).Key(vkUp).Key(vkF2);
    EXPECT_EQ(PickFromList(5, 3, NoDialogCallback, "Menu skladu", kMenu), 4);
    EXPECT_EQ(gAnswers[0], "04");

    ui.Key(vkEscape);
    EXPECT_EQ(PickFromList(5, 3, NoDialogCallback, "Menu skladu", kMenu), 0);
    EXPECT_EQ(gAnswers[0], "  ");
    EXPECT_EQ(GetReg(kLastPicksFile, "Menu skladu VyberIndex"), "   4") << "Esc writes nothing";
}

// A list longer than the screen scrolls with the entry that has the focus: the last entry of a
// long menu is seen once the keys reach it, and the first again after Home.
TEST_F(tPickListTest, AListLongerThanTheScreenScrollsWithTheFocus) {
    tHeadless small(80, 24);
    std::vector<std::string> lines;
    for (int i = 1; i <= 24; ++i) lines.push_back(" Položka "_cp + std::to_string(i) + " ");
    small.Key(vkEnd)
        .Do([&] {
            EXPECT_EQ(small.FocusedControlName(), "Entry24");
            EXPECT_TRUE(small.ScreenContains(" Položka 24 "_cp)) << small.Dump();
        })
        .Key(vkHome)
        .Do([&] { EXPECT_TRUE(small.ScreenContains(" Položka 1 "_cp)) << small.Dump(); })
        .Key(vkEnd)
        .Key(vkEnter);
    EXPECT_EQ(PickFromList(35, 12, NoDialogCallback, " RAVORO  - Zvolte akci ", lines), 24);
}

TEST_F(tPickListTest, InstallationRestrictionsForbidLinesAndMoveTheDefault) {
    SetReg(kMenuRestrictionsFile, "Menu skladu", "  -");
    SetReg(kLastPicksFile, "Menu skladu VyberIndex", "   3");
    // Line 3 is now forbidden: the first allowed line from line 2 on is offered.
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Entry4"); }).Key(vkEnter);
    EXPECT_EQ(PickFromList(1, 1, NoDialogCallback, "Menu skladu", kMenu), 4);

    // Everything forbidden: nothing can be taken, only Esc leaves.
    ui.Key(vkEnter).Key(vkF2).DblClick("Entry1").ExpectTop("fVyber").Key(vkEscape);
    EXPECT_EQ(PickFromList(1, 1, NoDialogCallback, "Zakázáno"_cp, {"-a", "-b"}), 0);
}

TEST_F(tPickListTest, DoubleClickTakesAnEntryAndTooManyLinesAreRefused) {
    ui.DblClick("Entry3");
    EXPECT_EQ(PickFromList(1, 1, NoDialogCallback, "Menu", kMenu), 3);
    ui.Key(vkEnter);  // closes the warning
    EXPECT_EQ(PickFromList(1, 1, NoDialogCallback, "Menu", std::vector<std::string>(61, "x")), 0);
    EXPECT_NE(std::find(ui.Log.begin(), ui.Log.end(), "warning: " + "Menu - příliš mnoho parametrů"_cp), ui.Log.end());
}

TEST_F(tPickListTest, OnlyAnAdministratorEditsTheForbiddenLines) {
    gUserCode = "01";
    gRestrictionAdmins = "05, 07";
    CtrlRightClickBackground(ui);
    ui.Do([&] {
        EXPECT_EQ(ui.ActiveFormName(), "fVyber") << "no editor for user 01";
        gRestrictionAdmins = "05 01";
        CtrlRightClickBackground(ui);
        // The editor lists the entries; tick line 1 and accept.
        ui.ExpectTop("fVolby").Key(vkEnter).Key(vkF2).ExpectTop("fVyber").Do([&] {
            EXPECT_FALSE(fVyber().Entries[1]->Enabled);
            EXPECT_FALSE(fVyber().Entries[2]->Enabled) << "still forbidden by its own marker";
            ui.Key(vkEscape);
        });
    });
    EXPECT_EQ(PickFromList(1, 1, NoDialogCallback, "Menu skladu", kMenu), 0);
    EXPECT_EQ(GetReg(kMenuRestrictionsFile, "Menu skladu"), "--" + std::string(38, ' '));
    gRestrictionAdmins.clear();
}
