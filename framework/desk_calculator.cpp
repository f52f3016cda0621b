/*
 * A modal desk calculator that keeps a running result, an operand field and a paper-like tape.
 * RunCalculator puts the starting value into the result field and shows the form; characters go
 * through OnCharacter, where an operator key makes Operate combine the operand with the result and
 * add to the tape. The result exists only as the field's text, which RunCalculator reads back when
 * the user accepted it.
 */
#include "framework/desk_calculator.h"

#include "framework/help_calls.h"
#include "framework/report_output.h"
#include "framework/window_places.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/text_format.h"

#include <initializer_list>

namespace {

constexpr const char* kLeftSuffix = " KalkLeft";
constexpr const char* kTopSuffix = " KalkTop";
constexpr const char* kOperationPicture = "### ### ###.##-";

// A number on the tape: right-aligned in 15 characters.
std::string TapeNumber(const std::string& fieldText) {
    return PadStr(TrimRightBlanks(fieldText), "P", " ", 15);
}

}  // namespace

TfKalk::TfKalk() : tForm("fKalk") {
    Caption = "Kalkulačka"_cp;
    BorderStyle = tBorderStyle::Dialog;
    // The form must see keys before its controls do, since OnKeyDown and OnCharacter do all the
    // key handling.
    KeyPreview = true;
    Font.Name = "Fixedsys";
    SetBounds(0, 0, 280, 360);
    lVy.Caption = "Výsledek"_cp;
    lVy.SetBounds(8, 10, 0, 16);
    EdtVy.SetBounds(96, 8, 160, 18);
    EdtVy.Enabled = false;
    lOp.Caption = "Operand";
    lOp.SetBounds(8, 34, 0, 16);
    EdtOp.SetBounds(96, 32, 160, 18);
    Memo1.SetBounds(8, 60, 248, 216);
    Memo1.ReadOnly = true;
    // The tape gives the focus straight back, so typing goes on in the operand.
    Memo1.OnEnter = [this](tControl&) { EdtOp.SetFocus(); };
    Button1.Caption = "F2-OK";
    Button1.SetBounds(8, 290, 100, 20);
    Button1.OnClick = [this](tControl&) { Accepted = true; };
    Button2.Caption = "C-nuluj";
    Button2.SetBounds(140, 290, 100, 20);
    Button2.OnClick = [this](tControl&) { ClearFields(); };
    for (tControl* c : std::initializer_list<tControl*>{this, &lVy, &EdtVy, &lOp, &EdtOp, &Memo1,
                                                          &Button1, &Button2}) {
        c->Font.Name = "Fixedsys";
    }

    OnActivate = [this](tForm&) {
        if (!KeepTapeOnActivation) StartShowing();
    };
    OnKeyDown = [this](tControl&, uint16_t& key, tShiftState shift) {
        if (shift & (ssCtrl | ssAlt)) return;
        switch (key) {
            case vkF1: ShowHelpTopic("2\\kalk", ""); break;
            case vkEscape: Close(); break;
            case vkF2: Accepted = true; Close(); break;
            case vkF10: PrintTape(); break;
            default: return;
        }
        // Only handled keys get here and are swallowed; the default case returns earlier and lets
        // the others through.
        key = 0;
    };
    OnKeyPress = [this](tControl&, char& key) { OnCharacter(key); };
    OnClose = [this](tForm&, tCloseAction&) {
        // Stored under the same caption and suffixes that RunCalculator uses to restore the place.
        SetReg(kWindowSettingsFile, Caption + kLeftSuffix, FormatPic("@@@@@@", Left));
        SetReg(kWindowSettingsFile, Caption + kTopSuffix, FormatPic("@@@@@@", Top));
    };
}

// Leaves the result field alone, because RunCalculator fills it before the form is shown. Clearing
// Accepted makes a later Esc count as a refusal.
void TfKalk::StartShowing() {
    Accepted = false;
    FreshOperand = true;
    EdtOp.SetText("");
    Memo1.Clear();
    EdtOp.SetFocus();
}

void TfKalk::ClearFields() {
    EdtVy.SetText("");
    EdtOp.SetText("");
    FreshOperand = true;
}

// Every character is handled here, whichever control has the focus, and never reaches it.
void TfKalk::OnCharacter(char& key) {
    const char c = key;
    key = 0;
    if (c >= '0' && c <= '9') {
        // After an operation the old operand stays visible until the first digit replaces it, so
        // pressing "+" twice with result 5 and operand 2 gives 9.
        if (FreshOperand) EdtOp.SetText("");
        FreshOperand = false;
        EdtOp.SetText(EdtOp.Text() + c);
    } else if (c == 'C' || c == 'c') {
        ClearFields();
        Memo1.Clear();
    } else if (c == '\r') {
        Accepted = true;
        Close();
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
        Operate(c);
    } else if (c == '\b') {
        std::string text = EdtOp.Text();
        if (!text.empty()) text.pop_back();
        EdtOp.SetText(text);
    } else if (static_cast<unsigned char>(c) >= ' ') {
        // Without the cast, code page letters above 127 would be negative where char is signed and
        // would be dropped.
        EdtOp.SetText(EdtOp.Text() + c);
    }
}

void TfKalk::AddTapeLine(const std::string& fieldText, const std::string& tail) {
    Memo1.Add(TapeNumber(fieldText) + tail);
}

void TfKalk::Operate(char op) {
    if (Memo1.Lines.empty()) AddTapeLine(EdtVy.Text(), " =");
    AddTapeLine(EdtOp.Text(), std::string(" ") + op);
    double result = StrToReal(EdtVy.Text());
    const double operand = StrToReal(EdtOp.Text());
    switch (op) {
        case '+': result += operand; break;
        case '-': result -= operand; break;
        case '*': result *= operand; break;
        case '/':
            if (operand == 0) {
                // The message box must not count as a new showing, which would clear the tape.
                KeepTapeOnActivation = true;
                Messages().ShowMessage("Dělení nulou"_cp);
                KeepTapeOnActivation = false;
            } else {
                result /= operand;
            }
            break;
    }
    // The next step reads this text back, so each one continues from two decimals: 10 / 3 gives
    // 3.33, and that * 3 gives 9.99. After a division by zero the old result is written again.
    EdtVy.SetText(FormatPic(kOperationPicture, result));
    FreshOperand = true;
    AddTapeLine(EdtVy.Text(), " =");
    EdtOp.SetFocus();
}

void TfKalk::PrintTape() {
    if (Memo1.Lines.empty()) return;
    OpenReport("Paragon", 20);
    for (const std::string& line : Memo1.Lines) PrintLine(line);
    CloseReport();
    ShowReportInSecondViewer("Paragon");
    // Back from the tape view the calculator starts afresh, whatever the viewer was.
    StartShowing();
}

// The one form is made on first use and kept, so its fields survive between calls and must be
// reset for each showing.
TfKalk& fKalk() {
    static TfKalk form;
    return form;
}

// Returns 0 when the user leaves without accepting, which the caller can't tell from an accepted
// result of 0.
double RunCalculator(double seed) {
    TfKalk& kalk = fKalk();
    kalk.EdtVy.SetText(FormatPic(kCalculatorResultPicture, seed));
    ApplyRememberedPlace(kalk, kalk.Caption, kLeftSuffix, kTopSuffix);
    kalk.ShowModal();
    return kalk.Accepted ? StrToReal(kalk.EdtVy.Text()) : 0.0;
}
