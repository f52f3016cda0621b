#include "framework/prompt_window.h"

#include "dialog_fixture.h"
#include "framework/desk_calculator.h"
#include "platform/codepage.h"

#include <algorithm>

using tPromptTest = tDialogTest;

namespace {

bool Logged(const tHeadless& ui, const std::string& entry) {
    return std::find(ui.Log.begin(), ui.Log.end(), entry) != ui.Log.end();
}

}  // namespace

TEST_F(tPromptTest, FieldsAreTypedWalkedWithArrowsAndReturnedInAnswers) {
    std::vector<int> helped;
    // Field 2 has no value: a line of text that the arrows skip.
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit1"); })
        .Text("Praha")
        .Key(vkDown)
        .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit3"); })
        .Text("12")
        .Key(vkF1)
        .Key(vkDown)
        .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit1") << "after the last the first"; })
        .Key(vkUp)
        .Key(vkUp)
        .Key(vkF2);
    EXPECT_TRUE(PromptFields(2, 2, [&](int field) { helped.push_back(field); }, "Parametry",
                             {"Sklad", "     ", "Jen text", "", "Počet"_cp, "   "}));
    EXPECT_TRUE(gPromptAccepted);
    EXPECT_EQ(gAnswers[0], "Praha") << "typed over the blanks";
    EXPECT_EQ(gAnswers[1], "");
    EXPECT_EQ(gAnswers[2], "12");
    EXPECT_EQ(helped, std::vector<int>{3});

    ui.Text("x").Key(vkEscape);
    EXPECT_FALSE(PromptFields(2, 2, NoDialogCallback, "Parametry", {"Sklad", "     "}));
    EXPECT_FALSE(gPromptAccepted);
}

TEST_F(tPromptTest, PairsFromThirtyOneOnStandInASecondColumn) {
    std::vector<std::string> pairs;
    for (int i = 1; i <= 31; ++i) {
        pairs.push_back("Pole " + std::to_string(i));
        pairs.push_back("  ");
    }
    ui.Do([&] {
        tRect first = ui.CellsOf("Edit1"), second = ui.CellsOf("Edit2"), right = ui.CellsOf("Edit31");
        EXPECT_EQ(right.Y, first.Y) << ui.Dump();
        EXPECT_GT(right.X, first.X + first.W);
        EXPECT_GT(second.Y, first.Y);
    }).Key(vkEnter);
    EXPECT_TRUE(PromptFields(1, 1, NoDialogCallback, "Dlouhý"_cp, pairs));
}

TEST_F(tPromptTest, TooManyPairsAreRefusedWithAWarning) {
    gAnswers[0] = "untouched";
    ui.Key(vkEnter);  // closes the warning
    EXPECT_FALSE(PromptFields(1, 1, NoDialogCallback, "Moc", std::vector<std::string>(122, "x")));
    EXPECT_TRUE(Logged(ui, "warning: " + "Moc - příliš mnoho parametrů"_cp));
    EXPECT_EQ(gAnswers[0], "untouched");
}

TEST_F(tPromptTest, TextPromptWithoutTextAcceptsAnEmptyEntry) {
    std::string text;
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "F2Klapka"); }).Key(vkEnter);
    EXPECT_TRUE(PromptText(1, 1, "Jen popis", text));
    EXPECT_EQ(text, "");

    text = "abc ";
    ui.Text("zz").Key(vkEscape);
    EXPECT_FALSE(PromptText(1, 1, "Kód"_cp, text));
    EXPECT_EQ(text, "abc ");
}

// The value a prompt offers is selected when it opens: the first character typed replaces it,
// as in a Windows edit box; Home, End, the arrows and Backspace keep it for editing.
TEST_F(tPromptTest, TypingReplacesTheOfferedValueAndEditingKeysKeepIt) {
    struct Case {
        std::string offered;
        std::vector<uint16_t> keys;  // before the typing
        std::string typed, taken;
    };
    for (const Case& c : std::vector<Case>{{"          ", {}, "KG", "KG"},
                                           {" ", {}, "v", "v"},
                                           {"000000000", {}, "45", "45"},
                                           {"abc", {}, "", "abc"},
                                           {"abc", {vkHome}, "x", "xabc"},
                                           {"abc", {vkEnd}, "d", "abcd"},
                                           {"abc", {vkRight}, "d", "abcd"},
                                           {"abc", {vkLeft}, "x", "abxc"},
                                           {"abc", {vkBack}, "x", "x"}}) {
        SCOPED_TRACE(c.offered + " " + c.typed);
        for (uint16_t key : c.keys) ui.Key(key);
        ui.Text(c.typed).Key(vkEnter);
        std::string text = c.offered;
        EXPECT_TRUE(PromptText(1, 1, "Kód"_cp, text));
        EXPECT_EQ(text, c.taken);
    }

    // Each field of a prompt offers its value so when the arrows come to it.
    ui.Text("Brno").Key(vkDown).Text("7").Key(vkUp).Key(vkEnd).Text("o").Key(vkF2);
    EXPECT_TRUE(PromptFields(1, 1, NoDialogCallback, "Parametry", {"Město"_cp, "Praha", "Počet"_cp, "   12"}));
    EXPECT_EQ(gAnswers[0], "Brnoo");
    EXPECT_EQ(gAnswers[1], "7");
    EXPECT_TRUE(ui.ScriptDone());
}

TEST_F(tPromptTest, CalculatorOnAFieldWritesItsConfirmedResultWithTwoDecimals) {
    ui.Key(vkF9).ExpectTop("fKalk").Text("2*").Key(vkF2).Key(vkF2);
    EXPECT_TRUE(PromptFields(1, 1, NoDialogCallback, "Cena", {"Cena", "1 234,5"}));
    EXPECT_EQ(gAnswers[0], "2469.00");

    // Not confirmed: the field keeps its text; a text that is no number seeds 0.
    ui.Key(vkF9).Do([&] { EXPECT_EQ(fKalk().EdtVy.Text(), std::string(16, ' ')); })
        .Key(vkEscape).Key(vkF2);
    EXPECT_TRUE(PromptFields(1, 1, NoDialogCallback, "Cena", {"Cena", "abc"}));
    EXPECT_EQ(gAnswers[0], "abc");
}
