/*
 * Fits the shared pair register to composite plans: it supplies the texts, the header fields, the
 * search text, the F5 listing and the help. Opening first finishes an interrupted sort, then sets
 * the buffers and fields, opens the window over the header file and starts the register last. The
 * row editor is a second form, which gets this one as its argument and takes the work file names
 * from it.
 */
#include "production/composite_plan_register.h"

#include "documents/editor_boxes.h"
#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "production/composite_plan_rows.h"
#include "production/plan_register.h"
#include "production/register_listings.h"
#include "runtime/czech_text.h"
#include "runtime/text_format.h"

namespace {

constexpr int kNumber = 1, kName = 2, kCount = 3;

const tRegisterTexts kCompositeTexts{"=plrs2.wrk", "=plrs1.wrk", "Zápis složeného plánu"_utf8, "  Zapsat složený plán"_utf8,
                                     "Nezapsat složený plán"_utf8, kCount};
const tPlanHeaderLook kCompositeLook{"Složený plán "_utf8, "Název plánu  "_utf8, 24, "Počet plánů  "_utf8, "Cel.plán.    "_utf8};

}  // namespace

TfPLSH::TfPLSH() : TfPairRegister("fPLSH", tPairKind::CompositePlans, kCompositeTexts) {}

TfPLSH& fPLSH() {
    // One form serves the whole run, so what it held at the last use is still there; opening
    // therefore blanks Header again.
    static TfPLSH form;
    return form;
}

void TfPLSH::OpenCompositePlanRegister(tPairLocking locking) {
    RecoverPairSwitch(Pair, locking);
    MainBuffer = reinterpret_cast<uint8_t*>(&Header);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    DeclarePlanHeaderFields(*this, kCompositeLook);
    CounterSetup = kCounterSetup;
    std::string caption = "Aktualizace složených plánů výroby  "_cp;
    Caption = caption;
    OpenRecordWindow(kCompositePlanHeaderFile, caption,
                     " Mezera-Oprava  F3-najdi F4-Nový plán    [Složené plány výroby]   F5-Opis složeného plánu  Esc-Konec "_cp,
                     caption, "", 1, 1, 99, 25, 0xFDFDD0, 0, 1, 1, 70, 5, 0xA0FFFF, 0, 9999, sizeof(tCompositePlanHeader), 4,
                     1);
    HidePlanHeaderAddress(*this);
    Header = tCompositePlanHeader{};
    StartRegister();
}

std::string TfPLSH::SearchText(int n) {
    tCompositePlanHeader header;
    if (!HeaderAt(n, &header)) return {};
    // Number 000012 with the name "Směs" gives "000012SMES", so the search does not depend on
    // accents or case.
    return header.PlanNo.Get() + UpperCz(StripAccents(header.Name.Get()));
}

void TfPLSH::KeyF5(int) {
    // The listing is a hook that may be unset; F5 then does nothing, as on an empty list.
    if (RecordCount < 1 || !RegisterListings().CompositePlan) return;
    tCompositePlanHeader header;
    if (HeaderAt(CurrentRecord, &header)) RegisterListings().CompositePlan(header.PlanNo.Get());
}

void TfPLSH::FieldExit(int field, std::string& text) {
    TfPairRegister::FieldExit(field, text);
    if (field == kNumber) {
        // The capitals go into both the text and the box, so that the two agree.
        text = UpperCz(text);
        SetFieldBox(*this, kNumber, text);
    }
}

void TfPLSH::RunRowEditor() {
    TfPLSR& rows = fPLSR();
    rows.OpenCompositePlanRows(*this);
    ShowAndClose(rows);
}

void TfPLSH::ShowFormHelp(int field) {
    // Fields 0 and 1 share the general topic, 2 has its own, and the count, 3, shows nothing.
    if (field >= 0 && field <= kName)
        ShowHelpTopic("\\sk\\rm", field == kName ? "Název složeného plánu"_cp : "Složené plány"_cp);
}
