#include "tests/shell/shell_fixture.h"

#include "framework/pick_list.h"
#include "shell/text_menu.h"

TEST_F(ShellTest, TextMenuRepeatsUntilEscUnlessAnEntrysOwnListEndedIt) {
    Ui();
    int runs = 0;
    auto innerList = [&] {
        ++runs;
        PickFromList(40, 14, NoDialogCallback, "Vnitřní"_cp, {" jedna", " dvě"_cp});
    };
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        runs = 0;
        tTextMenu menu{"Nabídka"_cp, {{"Vnitřní seznam"_cp, ' ', innerList, false, keep}, {"Jiná"_cp, ' ', nullptr}}};
        // Enter runs the entry, whose own list is left with Esc.
        Ui().Key(vkEnter).Key(vkEscape);
        if (keep) Ui().Key(vkEscape);  // the menu came back and is left
        RunTextMenu(menu);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(Ui().ScriptDone());
    }
}

TEST_F(ShellTest, TextMenuLeavesWhenTheItemFileIsEmptyAndStandsInForMissingEntries) {
    Ui();
    tTextMenu menu{"Nabídka"_cp, {{"Jiná"_cp, ' ', nullptr}}};
    Ui().Key(vkEnter).Key(vkEscape);
    RunTextMenu(menu);
    EXPECT_TRUE(Logged("message: " + "Jiná není k dispozici"_cp));

    menu.ChecksItemFileAfterPick = true;  // no sk03.dta: the first pick leaves the menu
    Log.Log.clear();
    Ui().Key(vkEnter);
    RunTextMenu(menu);
    EXPECT_TRUE(Log.Log.empty());
}

// Home and End go to the first and last entry that can be chosen, and Enter runs that one, not
// the entry the menu remembered.
TEST_F(ShellTest, TextMenuHomeAndEndGoToTheFirstAndLastEntry) {
    Ui();
    std::vector<int> ran;
    auto entry = [&](const std::string& caption, int number, char mark = ' ') {
        return tMenuEntry(caption, mark, [&ran, number] { ran.push_back(number); }, false, true);
    };
    tTextMenu menu{"Nabídka"_cp, {entry("Jedna", 1), entry("Dva", 2), entry("Tři"_cp, 3), entry("Čtyři"_cp, 4),
                                  entry("Pět"_cp, 5, '-')}};
    Ui().Key(vkDown).Key(vkDown).Key(vkEnter);  // 3, remembered from now on
    Ui().Key(vkHome).Key(vkEnter);
    Ui().Key(vkEnd).Key(vkEnter);               // 5 cannot be chosen
    Ui().Key(vkEnd).Key(vkHome).Key(vkEnter);
    Ui().Key(vkEscape);
    RunTextMenu(menu);
    EXPECT_EQ(ran, (std::vector<int>{3, 1, 4, 1}));
    EXPECT_TRUE(Ui().ScriptDone());
}
