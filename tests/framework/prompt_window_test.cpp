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

// On the smallest screen a caption longer than the screen folds onto lines under each other, its
// box beside the last: the prompt opens whole, its first letter and its F2 button in view, and
// what is typed is the answer. A caption that fits stays one line.
TEST_F(tPromptTest, ALongCaptionFoldsOnTheSmallestScreen) {
    std::string none = " ";
    ui.Resize(80, 24).Key(vkEscape);  // the screen takes its size in a first prompt's loop
    PromptText(1, 1, "x", none);
    const std::string caption = " Zadejte číslo ceníku, u kterého se mají měnit prodejní ceny (001 až 999) P1, P2 "_cp;
    ui.Do([&] {
          EXPECT_TRUE(ui.ScreenContains(" Zadejte číslo"_cp)) << ui.Dump();
          EXPECT_TRUE(ui.ScreenContains("[F2-OK]")) << ui.Dump();
          EXPECT_TRUE(ui.ScreenContains("P1, P2")) << ui.Dump();
          tRect box = ui.CellsOf("Edit1");
          EXPECT_GE(box.X, 0);
          EXPECT_LE(box.X + box.W, 80) << ui.Dump();
      })
        .Text("12")
        .Key(vkF2);
    std::string code = "   ";
    EXPECT_TRUE(PromptText(10, 12, caption, code));
    EXPECT_EQ(code, "12");

    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Zadejte počet opakování tisku"_cp)) << ui.Dump(); }).Key(vkEscape);
    std::string count = "  1";
    EXPECT_FALSE(PromptText(30, 8, "Zadejte počet opakování tisku"_cp, count));
}


// A date field takes every form the date reader knows, a four-digit year among them; a date
// that does not exist, or one of a year six digits cannot keep, is refused at F2 with the focus
// kept on it, and nothing is taken.
TEST_F(tPromptTest, ADateFieldTakesEveryTypedFormAndRefusesADayThatDoesNotExist) {
    struct Case {
        std::string typed;
        bool taken;
    };
    for (const Case& c : std::vector<Case>{{"1.2.26", true},
                                           {"01.02.2026", true},
                                           {"010226", true},
                                           {"", true},
                                           {"29.02.27", false},
                                           {"31.04.27", false},
                                           {"1.2.20266", false},
                                           {"31.12.1999", false}}) {  // two digits would keep 2099
        SCOPED_TRACE(c.typed);
        ui.Log.clear();
        std::string text(8, ' ');
        ui.Text(c.typed).Key(vkF2);
        if (!c.taken) {
            ui.Key(vkEnter)  // closes the warning
                .Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit1"); })
                .Key(vkEscape);
        }
        EXPECT_EQ(PromptDate(1, 1, "Datum (DD.MM.RRRR)", text), c.taken);
        EXPECT_EQ(Logged(ui, "warning: " + "Chybné datum: "_cp + c.typed), !c.taken);
        if (c.taken) {
            EXPECT_EQ(text, c.typed.empty() ? std::string(8, ' ') : c.typed);
        }
    }
}

// A refused date is selected, so the date typed next replaces it; a needed date left empty is
// refused with a word and the focus on it, where one that may be empty is taken. A date the
// caller checks itself is taken as typed.
TEST_F(tPromptTest, ARefusedDateIsRetypedAndANeededOneIsAskedFor) {
    ui.Text("31.04.27").Key(vkF2).Key(vkEnter).Text("20.12.2026").Key(vkF2);
    std::string text = "15.01.27";
    EXPECT_TRUE(PromptDate(1, 1, "Datum", text));
    EXPECT_EQ(text, "20.12.2026");

    struct Case {
        tDateCheck check;
        std::string typed;
        bool taken;
    };
    for (const Case& c : {Case{tDateCheck::MayBeEmpty, "", true}, Case{tDateCheck::Needed, "", false},
                          Case{tDateCheck::ByCaller, "31.04.27", true}}) {
        SCOPED_TRACE(c.typed + (c.taken ? " taken" : " refused"));
        ui.Log.clear();
        ui.Key(vkDown).Key(vkDelete).Text(c.typed).Key(vkF2);
        if (!c.taken) {
            ui.Key(vkEnter).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit2"); }).Text("1.2.27").Key(vkF2);
        }
        EXPECT_TRUE(PromptFields(1, 1, NoDialogCallback, "Interval", {"Od", "1.1.27", "Do", "1"}, {1, {2, c.check}}));
        EXPECT_EQ(gAnswers[1], c.taken ? c.typed : "1.2.27");
        EXPECT_EQ(Logged(ui, "warning: " + "Zadejte datum"_cp), !c.taken);
    }
    EXPECT_TRUE(ui.ScriptDone());
}

// A date box offered a six-character date holds a date typed with a four-digit year whole,
// the day beside the year, in the window on the smallest screen. Where the window has no room
// for the wider box, the box keeps its width, the captions stay whole, and the typing scrolls
// the box with the year in sight.
TEST_F(tPromptTest, ANarrowDateBoxShowsAFourDigitYearWithItsDay) {
    std::string none = " ";
    ui.Resize(80, 24).Key(vkEscape);  // the screen takes its size in a first prompt's loop
    PromptText(1, 1, "x", none);
    auto shownIn = [&](const char* box) {
        tRect cells = ui.CellsOf(box);
        EXPECT_LE(cells.X + cells.W, 80);
        return ui.Row(cells.Y).substr(static_cast<std::size_t>(cells.X), static_cast<std::size_t>(cells.W));
    };
    ui.Text("01.01.2027").Do([&] { EXPECT_EQ(shownIn("Edit1").substr(0, 10), "01.01.2027") << ui.Dump(); }).Key(vkF2);
    EXPECT_TRUE(PromptFields(35, 12, NoDialogCallback, "Zadejte hranice datumu pro výběr"_cp,
                             {"Datum [DDMMRR]  od", "000000", "Datum [DDMMRR]  do", "311219"}, {1, 2}));
    EXPECT_EQ(gAnswers[0], "01.01.2027");

    const std::string caption = " Datum, od kterého tisknout                        [DDMMRR]"_cp;
    ui.Key(vkDown).Text("01.01.2027").Do([&] {
        EXPECT_NE(shownIn("Edit2").find("2027"), std::string::npos) << ui.Dump();
        EXPECT_TRUE(ui.ScreenContains(caption)) << ui.Dump();
    }).Key(vkF2);
    EXPECT_TRUE(PromptFields(25, 12, NoDialogCallback, "Zadejte kriteria pro výběr dokladů"_cp,
                             {" Druh pohybu Příjemky = 1**  Výdejky = 2**  Přecenění = 3**"_cp, "***", caption, "      "},
                             {2}));
    EXPECT_EQ(gAnswers[1], "01.01.2027");
}
