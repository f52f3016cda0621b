// A message or a question longer than the screen is wide goes on several lines, broken at
// blanks: each of its words is seen whole, on the smallest terminal and on a large one.
#include "framework/question_window.h"

#include "data_folder_fixture.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kLongText = "Nelze zapsat soubor D:\\DATA\\FIRMA2024\\SKLAD01\\sk01h.dta - err 5: přístup odepřen, "
                              "soubor je otevřen na jiné stanici nebo chybí právo zápisu do složky; zkuste akci "
                              "zopakovat později nebo se obraťte na správce sítě"_cp;

// Every word of the text stands whole on some row of the screen, and the window lies on it.
void ExpectEveryWordSeen(tHeadless& ui, const std::string& where) {
    std::string context = where + "\n" + ui.Dump();
    tForm* form = Application().ActiveForm();
    ASSERT_TRUE(form) << context;
    tRect box = ui.CellsOf(form->Name);
    EXPECT_TRUE(box.X >= 0 && box.Y >= 0 && box.X + box.W <= ui.Columns() && box.Y + box.H <= ui.Rows()) << context;
    std::vector<std::string> rows;
    for (int y = 0; y < ui.Rows(); ++y) rows.push_back(" " + ui.Row(y) + " ");
    std::istringstream words(kLongText);
    for (std::string word; words >> word;) {
        bool seen = false;
        for (const std::string& row : rows) seen = seen || row.find(" " + word + " ") != std::string::npos;
        EXPECT_TRUE(seen) << "cut: " << Cp1250ToUtf8(word) << "\n" << context;
    }
}

using LongMessagesTest = tDataFolderTest;

TEST_F(LongMessagesTest, EveryKindOfMessageShowsEveryWordOfALongLine) {
    struct Kind {
        const char* name;
        std::function<void()> show;
        uint16_t close;
    };
    const std::vector<Kind> kinds = {
        {"message", [] { Messages().ShowMessage(kLongText); }, vkEnter},
        {"warning", [] { Messages().ShowWarning(kLongText); }, vkEnter},
        {"timed message", [] { Messages().ShowTimedMessage(kLongText, 60000); }, vkEscape},
        {"question", [] { Messages().AskYesNo(kLongText); }, vkEscape},
        {"question window", [] { AskYesNo(0, 0, kLongText); }, vkEscape},
    };
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        for (const Kind& kind : kinds) {
            std::string where = std::string(kind.name) + " at " + std::to_string(columns) + " x " + std::to_string(rows);
            tHeadless ui(columns, rows);
            ui.Do([&] { ExpectEveryWordSeen(ui, where); }).Key(kind.close);
            kind.show();
            EXPECT_TRUE(ui.ScriptDone()) << where;
        }
    }
}

// The question window keeps the answer and the place under the whole question, however it is
// broken on the screen.
TEST_F(LongMessagesTest, AQuestionBrokenOnTheScreenKeepsItsAnswerUnderTheWholeQuestion) {
    tHeadless ui(80, 24);
    ui.Key('A');
    EXPECT_TRUE(AskYesNo(0, 0, kLongText));
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Button1") << ui.Dump(); }).Key(vkEscape);
    EXPECT_FALSE(AskYesNo(0, 0, kLongText));
    EXPECT_EQ(fDotaz().Question, kLongText);
}

}  // namespace
