/*
 * Runs the ChooseOptions dialog from scripted keys and clicks, and checks its result, gAnswers and
 * the string kept in kOptionStatesFile under the dialog's title. The script is queued first and
 * plays inside the ChooseOptions call, so checks on the open window sit in ui.Do. The stored
 * string holds one character per line and is laid over the caller's lines at the next call with
 * that title.
 */
#include "framework/options_list.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/users.h"

using tOptionsListTest = tDialogTest;

TEST_F(tOptionsListTest, EnterTogglesF2AcceptsAndTheTicksAreOfferedAgain) {
    const std::vector<std::string> lines = {"Sklad", "*Ceny", "Množství"_cp, "Hodnota"};
    ui.Key(vkDown).Key(vkEnter).Key(vkDown).Key(vkDown).Key(vkEnter).Key(vkF2);
    EXPECT_TRUE(ChooseOptions(1, 1, NoDialogCallback, "Tisk sestavy", lines));
    EXPECT_EQ(GetReg(kOptionStatesFile, "Tisk sestavy"), "   *");
    EXPECT_EQ(std::vector<std::string>(gAnswers.begin(), gAnswers.begin() + 4),
              (std::vector<std::string>{"", "", "", "A"}))
        << "line 2 started ticked and Enter took its tick away";

    ui.Do([&] {
          EXPECT_TRUE(fVolby().Entries[4]->Checked);
          EXPECT_TRUE(fVolby().Entries[2]->Checked) << "its own marker";
      })
        .Key(vkF2);
    EXPECT_TRUE(ChooseOptions(1, 1, NoDialogCallback, "Tisk sestavy", lines));
    EXPECT_EQ(GetReg(kOptionStatesFile, "Tisk sestavy"), " * *");
    EXPECT_EQ(std::vector<std::string>(gAnswers.begin(), gAnswers.begin() + 4),
              (std::vector<std::string>{"", "A", "", "A"}));

    ui.Key(vkEnter).Key(vkEscape);
    EXPECT_FALSE(ChooseOptions(1, 1, NoDialogCallback, "Tisk sestavy", lines));
    EXPECT_EQ(GetReg(kOptionStatesFile, "Tisk sestavy"), " * *") << "Esc stores nothing";
}

TEST_F(tOptionsListTest, DisabledEntriesAreEnabledByCtrlRightClickOnlyForAdministrators) {
    gUserCode = "02";
    auto clickBackground = [&] {
        tRect button = ui.CellsOf("F2Klapka");
        ui.ClickCell(button.X + button.W + 2, button.Y, tMouseButton::Right, ssCtrl);
    };
    gRestrictionAdmins = "01";
    ui.Do([&] {
        // Each check sits one Do deeper than its click, so it runs after the click is handled.
        // User 02 is not in "01", so this click enables nothing.
        clickBackground();
        ui.Do([&] {
            EXPECT_FALSE(fVolby().Entries[1]->Enabled);
            gRestrictionAdmins = "";
            clickBackground();
            ui.Do([&] {
                EXPECT_TRUE(fVolby().Entries[1]->Enabled) << "empty list: everyone";
                ui.Key(vkEscape);
            });
        });
    });
    EXPECT_FALSE(ChooseOptions(1, 1, NoDialogCallback, "Volby", {"-Zamčeno"_cp, "Volno"}));
}

TEST_F(tOptionsListTest, ColumnsAreAsWideAsTheCallersLinesNotTheStoredTicks) {
    // The stored tick of line 1 goes in front of the longest line, which keeps its width.
    SetReg(kOptionStatesFile, "Šířka"_cp, "* -");
    ui.Do([&] {
          EXPECT_EQ(fVolby().Width, (8 + 4 + 12) * 8) << "W1 = 8 of Nejdelší, W2 = 4 of line 31";
          EXPECT_TRUE(fVolby().Entries[1]->Checked);
          EXPECT_EQ(fVolby().Entries[1]->Caption, "Nejdelší"_cp);
          EXPECT_FALSE(fVolby().Entries[3]->Enabled);
      })
        .Key(vkEscape);
    std::vector<std::string> lines(31);
    lines[0] = "Nejdelší"_cp;
    lines[2] = "ab";
    lines[30] = "Vpra";
    EXPECT_FALSE(ChooseOptions(1, 1, NoDialogCallback, "Šířka"_cp, lines));
}
