/*
 * Asks a yes/no question in one modal window that is kept between calls. AskYesNo sets the text
 * first, because the window's size follows from how it wraps, then the place, and blocks until the
 * window closes. Keys and buttons end in Finish, which records the answer before closing. The
 * close handler then stores answer and place under keys made from the question, and the next
 * activation reads the answer back as the default.
 */
#include "framework/question_window.h"

#include "framework/help_calls.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/text_fit.h"
#include "runtime/params.h"
#include "runtime/settings.h"

#include <algorithm>

namespace {

constexpr const char* kQuestionWindowLeftSuffix = " DotazLeft";
constexpr const char* kQuestionWindowTopSuffix = " DotazTop";
constexpr int kButtonTop = 8;

// "Opravdu zrušit protokol až sem" gives "Opravdu zrušit " plus " ANO", so all questions that
// begin with those 15 characters share one remembered answer.
std::string AnswerKey(const std::string& question) { return question.substr(0, 15) + " ANO"; }

}  // namespace

TfDotaz::TfDotaz() : tForm("fDotaz") {
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    SetBounds(0, 0, 218, 80);
    Button1.Caption = "Ano"_cp;
    Button1.SetBounds(8, kButtonTop, 75, 25);
    Button2.Caption = "Ne";
    Button2.SetBounds(96, kButtonTop, 75, 25);
    Button1.OnClick = [this](tControl&) { Finish(true); };
    Button2.OnClick = [this](tControl&) { Finish(false); };
    Button1.OnEnter = Button2.OnEnter = [this](tControl&) { MarkFocusedButton(); };

    OnActivate = [this](tForm&) {
        bool yes = GetReg(kLastAnswersFile, AnswerKey(Question)) == "A";
        // Anything stored other than "A" puts the focus on Ne.
        FocusControl(yes ? static_cast<tControl*>(&Button1) : &Button2);
        // The form outlives each question, so the last answer is cleared here; a close that
        // bypasses Finish then counts as No.
        Answer = false;
        MarkFocusedButton();
    };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
        if (key == vkEscape) {
            Finish(false);
        } else if (key == vkF1 && shift == ssCtrl) {
            ShowNote(Question);
        } else if (key == 'A' && !(shift & (ssCtrl | ssAlt))) {
            Finish(true);
        } else if (key == 'N' && !(shift & (ssCtrl | ssAlt))) {
            Finish(false);
        } else if ((key == vkLeft || key == vkRight) && !(shift & (ssCtrl | ssAlt))) {
            SelectNext(key == vkRight);  // between the two buttons, as Tab
        } else {
            // The key stays as it is, so the focused button still gets it; the handled keys are
            // zeroed below.
            return;
        }
        key = 0;
    };
    // The key-down handler has already answered for these letters, so their characters are
    // dropped.
    OnKeyPress = [](tControl&, char& key) {
        if (key == 'a' || key == 'A' || key == 'n' || key == 'N') key = 0;
    };
    OnClose = [this](tForm&, tCloseAction&) {
        RememberedLeft = Left;
        RememberedTop = Top;
        StoreRememberedPlace(*this, Question, kQuestionWindowLeftSuffix, kQuestionWindowTopSuffix);
        // No is stored as an empty text, which activation reads as not "A".
        SetReg(kLastAnswersFile, AnswerKey(Question), Answer ? "A" : "");
    };
}

void TfDotaz::MarkFocusedButton() {
    for (tButton* button : {&Button1, &Button2}) {
        bool focused = ActiveControl() == button;
        button->Font.Style = focused ? fsBold : 0;
        button->Font.Size = focused ? 10 : 8;
    }
}

// The question stands in the window's title; what the screen's width leaves of it goes on lines
// above the buttons, broken at blanks.
void TfDotaz::ShowQuestion(const std::string& question) {
    Question = question;
    // The labels made for the previous question are still on the form and go first.
    for (tLabel* line : MoreLines) Free(*line);
    MoreLines.clear();
    int screenWidth = 0, screenHeight = 0;
    Application().WorkAreaSize(screenWidth, screenHeight);
    // The title's frame corners and the blank on either side of it.
    std::vector<std::string> lines = WrapWords(question, static_cast<std::size_t>(std::max(1, screenWidth / gCharWidth - 6)));
    Caption = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        tLabel& line = Create<tLabel>("Question" + std::to_string(i));
        line.Caption = lines[i];
        line.SetBounds(gCharWidth, static_cast<int>(i - 1) * gRowHeight, 0, gRowHeight);
        MoreLines.push_back(&line);
    }
    // Counted from the constant, not from the buttons' present place, so repeated questions don't
    // push them down: two further lines of 16 pixels give 8 + 32 = 40.
    int buttonTop = kButtonTop + static_cast<int>(MoreLines.size()) * gRowHeight;
    Button1.SetBounds(Button1.Left, buttonTop, Button1.Width, Button1.Height);
    Button2.SetBounds(Button2.Left, buttonTop, Button2.Width, Button2.Height);
}

void TfDotaz::Finish(bool yes) {
    // Set before Close, whose handler stores it.
    Answer = yes;
    Close();
}

TfDotaz& fDotaz() {
    static TfDotaz form;
    return form;
}

bool AskYesNo(int column, int row, const std::string& question) {
    TfDotaz& dotaz = fDotaz();
    dotaz.Color = 0xC8C8FF;
    dotaz.ShowQuestion(question);
    dotaz.Height = (5 + static_cast<int>(dotaz.MoreLines.size())) * gRowHeight;
    std::size_t cells = dotaz.Caption.size() + 6;  // the title's frame corners and blanks
    // a line stands one cell in from the frame: frame, margin, line, margin, frame
    for (const tLabel* line : dotaz.MoreLines) cells = std::max(cells, line->Caption.size() + 4);
    int width = Scaled(static_cast<double>(cells) * gCharWidth);
    // The second button ends at 96 + 75 = 171, so a short question still leaves room for both.
    if (width < 188) width = 188;
    dotaz.Width = Scaled(width);
    if (column > 0) dotaz.Left = column * gCharWidth;
    if (row > 0) dotaz.Top = row * (gRowHeight + 4);
    ApplyRememberedPlace(dotaz, question, kQuestionWindowLeftSuffix, kQuestionWindowTopSuffix);
    // Comes last, as it needs the final size and place.
    KeepOnScreen(dotaz);
    dotaz.ShowModal();
    return dotaz.Answer;
}
