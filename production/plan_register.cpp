/*
 * Runs two windows over the plan headers: a register that edits plans and leads to their rows, and
 * a picker that lets one be chosen. Both point the form at their own Header and Shown buffers and
 * then call OpenPlanWindow, which gives them the same fields and look. The field functions are
 * shared with other forms, which pass their own captions.
 */
#include "production/plan_register.h"

#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "production/plan_rows.h"
#include "documents/editor_boxes.h"
#include "production/register_listings.h"
#include "runtime/czech_text.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"

namespace {

enum tPlanField { kNumber = 1, kName, kCount, kAddress };

const tRegisterTexts kPlanTexts{"=plr2.wrk", "=plr1.wrk", "Zápis plánu"_utf8, "  Zapsat plán"_utf8, "Nezapsat plán"_utf8, kCount};
const tPlanHeaderLook kPlanLook{"Plán "_utf8, "Název plánu "_utf8, 16, "Počet výrobků "_utf8, "Adresa "};

void OpenPlanWindow(TfSoub& form, tPairLocking locking) {
    // Comes before the window opens the header file, so the window works on the recovered pair.
    RecoverPairSwitch(PairOf(tPairKind::Plans), locking);
    DeclarePlanHeaderFields(form, kPlanLook);
    form.CounterSetup = kCounterSetup;
    std::string caption = "Aktualizace plánů výroby  "_cp;
    form.Caption = caption;
    form.OpenRecordWindow(kPlanHeaderFile, caption,
                          " Mezera-Oprava  F3-najdi F4-Nový plán    [Plány výroby]   F5-Opis plánu  Esc-Konec "_cp, caption, "",
                          1, 1, 90, 25, 0xFDFDD0, 0xFFD0D0, 1, 1, 70, 5, 0xA0FFFF, 0, 9999, sizeof(tPlanHeader), 4, 1);
    HidePlanHeaderAddress(form);
}

}  // namespace

// The captions of the look arrive in UTF-8 and are converted here, so a caller must not convert
// them beforehand.
void DeclarePlanHeaderFields(TfSoub& form, const tPlanHeaderLook& look) {
    tFieldList& f = form.FieldDescriptors;
    f.Allocate(4);
    DefineField(f.Field(kNumber), Utf8ToCp1250(look.Number), 2, 1, "P", "000000", 0, 0, "");
    DefineField(f.Field(kName), Utf8ToCp1250(look.Name), look.NameColumn, 1, "X", Spaces(20), 0, 0, "");
    // The count on a line of its own: the editor then fits a screen of 80 columns with its OK button.
    DefineField(f.Field(kCount), Utf8ToCp1250(look.Count), 2, 2, "###W", Spaces(3), 0, 0, "");
    DefineField(f.Field(kAddress), Utf8ToCp1250(look.Address), 40, 2, "######I", Spaces(6), 0, 0, "");
}

void HidePlanHeaderAddress(TfSoub& form) {
    form.FieldState[kCount] = 0;
    form.FieldState[kAddress] = -1;
}

TfPLH::TfPLH() : TfPairRegister("fPLH", tPairKind::Plans, kPlanTexts) {}

TfPLH& fPLH() {
    // Built at the first call and kept for the whole run, so its state outlasts each opening.
    static TfPLH form;
    return form;
}

void TfPLH::OpenPlanRegister(tPairLocking locking) {
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    OpenPlanWindow(*this, locking);
    Header = tPlanHeader{};
    StartRegister();
}

// Number and name in one text without accents or lower case: plan 000012 named Židle gives
// 000012ZIDLE. A position that cannot be read gives an empty text.
std::string TfPLH::SearchText(int n) {
    tPlanHeader header;
    if (!HeaderAt(n, &header)) return {};
    return header.PlanNo.Get() + UpperCz(StripAccents(header.Name.Get()));
}

void TfPLH::KeyF5(int) {
    // The listing is a hook that may be unset; F5 then does nothing.
    if (RecordCount < 1 || !RegisterListings().Plan) return;
    tPlanHeader header;
    if (HeaderAt(CurrentRecord, &header)) RegisterListings().Plan(header.PlanNo.Get());
}

void TfPLH::FieldExit(int field, std::string& text) {
    TfPairRegister::FieldExit(field, text);
    if (field == kNumber) {
        text = UpperCz(text);
        SetFieldBox(*this, kNumber, text);
    }
}

void TfPLH::RunRowEditor() {
    TfPLR& rows = fPLR();
    rows.OpenPlanRows(*this);
    ShowAndClose(rows);
}

void TfPLH::ShowFormHelp(int field) {
    // Field 0 and the number share the general topic; the count and the address have none.
    if (field >= 0 && field <= kName) ShowHelpTopic("\\sk\\rm", field == kName ? "Název plánu"_cp : "Plán výroby"_cp);
}

TfPLH1::TfPLH1() : TfSoub("fPLH1") {}

TfPLH1& fPLH1() {
    static TfPLH1 form;
    return form;
}

void TfPLH1::OpenPlanPicker() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    OpenPlanWindow(*this, tPairLocking::Shared);
    // Stays off until CloseList, so a caller that leaves CloseList out leaves the log off.
    gProtocolOn = false;
}

std::string TfPLH1::RecordKey(int position) {
    tPlanHeader header;
    return ReadAtPosition(*this, position, &header) ? header.PlanNo.Get() : std::string();
}

void TfPLH1::CloseList() {
    TfSoub::CloseList();
    gProtocolOn = true;
}
