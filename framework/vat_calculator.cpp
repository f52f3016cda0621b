/*
 * Calculates VAT on a form whose controls are also its storage: amounts are written as text with
 * two decimals and parsed back for the next step, so each step starts from the figure on display.
 * Leaving a base or total field completes that row, and leaving the untaxed amount or the sales
 * rounds it; both paths end in Recalculate. That method adds up the costs, scales them by sales
 * over costs and splits the scaled totals into base and VAT.
 */
#include "framework/vat_calculator.h"

#include "framework/common_dialogs.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

namespace {

constexpr const char* kAmountPicture = "############.##";

// Each step works on the amount as written, rounded to two decimals as an exact amount.
double Round2(double value) { return RoundCurr2(Currency::FromDouble(value)).ToDouble(); }

std::string Amount(double value) { return FormatPic(kAmountPicture, value); }

double ValueOf(const tEdit& field) { return StrToReal(field.Text()); }
double ValueOf(const tLabel& field) { return StrToReal(field.Caption); }

// The table in character cells: a caption column, then base, VAT and total.
constexpr int kBaseX = 12, kVatX = 30, kTotalX = 48, kFieldCells = 16;

// Turns cells into pixels with the cell size in force when the form is built; later changes of
// gCharWidth or gRowHeight do not move the controls.
void Place(tControl& control, int cellX, int row, int cells = kFieldCells) {
    control.SetBounds(cellX * gCharWidth, row * gRowHeight, cells * gCharWidth, gRowHeight);
}

void PlaceLabel(tLabel& label, const std::string& caption, int cellX, int row) {
    label.Caption = caption;
    Place(label, cellX, row);
}

}  // namespace

TfCalc::TfCalc() : tForm("fCalc") {
    Caption = "Kalkulačka pro výpočet DPH z podílu Trzby / Náklady"_cp;
    BorderStyle = tBorderStyle::Dialog;
    KeyPreview = true;
    SetBounds(40, 40, 68 * gCharWidth, 17 * gRowHeight);
    // A row points at the global rate instead of copying it, so a rate changed later is used by
    // the next calculation.
    Rows = {{{&ez10, &lNd10, &esum10, &ldz10, &ldd10, &lds10, &gVatRate1},
             {&ez3, &lNd3, &eSum3, &lDz3, &lDD3, &lDS3, &gVatRate3},
             {&ez20, &lNd20, &esum20, &ldz20, &ldd20, &lds20, &gVatRate2}}};
    // Must keep the order of Rows, 1, 3, 2, or a caption would name another row's rate.
    const std::string rateTexts[3] = {gVatRateText1, gVatRateText3, gVatRateText2};

    PlaceLabel(lTitle, "§91 - Výpočet DPH z podílu Tržby / Náklady"_cp, 1, 0);
    PlaceLabel(hBase, "Základ daně"_cp, kBaseX, 1);
    PlaceLabel(hVat, "Daň"_cp, kVatX, 1);
    PlaceLabel(hTotal, "Celkem", kTotalX, 1);
    PlaceLabel(l0, "Bez daně"_cp, 1, 2);
    Place(esum0, kTotalX, 2);
    tLabel* rowLabels[3] = {&l10, &l3, &l20};
    tLabel* liabilityLabels[3] = {&ld10, &ld3, &ld20};
    for (int i = 0; i < 3; ++i) {
        const tVatRow& row = Rows[static_cast<std::size_t>(i)];
        PlaceLabel(*rowLabels[i], "Daň "_cp + rateTexts[i], 1, 3 + i);
        Place(*row.Base, kBaseX, 3 + i);
        Place(*row.Vat, kVatX, 3 + i);
        Place(*row.Total, kTotalX, 3 + i);
        PlaceLabel(*liabilityLabels[i], "Daň "_cp + rateTexts[i], 1, 10 + i);
        Place(*row.LiabilityBase, kBaseX, 10 + i);
        Place(*row.LiabilityVat, kVatX, 10 + i);
        Place(*row.LiabilityTotal, kTotalX, 10 + i);
        // The handlers copy the index, because the loop's variables are gone by the time a field
        // is left.
        row.Base->OnExit = [this, i](tControl&) { BaseExit(Rows[static_cast<std::size_t>(i)]); };
        row.Total->OnExit = [this, i](tControl&) { TotalExit(Rows[static_cast<std::size_t>(i)]); };
    }
    PlaceLabel(lSumCaption, "Součet:"_cp, kVatX, 6);
    Place(lSum, kTotalX, 6);
    PlaceLabel(lTrzby, "Tržby:"_cp, kVatX, 7);
    Place(eTrzby, kTotalX, 7);
    PlaceLabel(lLiability, "Vypočtená daňová povinnost:"_cp, 1, 8);
    PlaceLabel(ld0, "Bez daně"_cp, 1, 9);
    Place(lds, kTotalX, 9);
    btisk.Caption = "Tisk";
    Place(btisk, kBaseX, 14, 10);
    bNastavT.Caption = "Tiskárna"_cp;
    Place(bNastavT, kVatX, 14, 10);

    // Input fields are tabbed in table order; the result labels take no focus.
    esum0.TabOrder = 0;
    int order = 1;
    for (const tVatRow& row : Rows) {
        row.Base->TabOrder = order++;
        row.Total->TabOrder = order++;
    }
    eTrzby.TabOrder = order++;
    btisk.TabOrder = order++;
    bNastavT.TabOrder = order++;

    esum0.OnExit = [this](tControl&) { RoundField(esum0); };
    eTrzby.OnExit = [this](tControl&) { RoundField(eTrzby); };
    btisk.OnClick = [this](tControl&) { PrintFormControls(*this); };
    bNastavT.OnClick = [](tControl&) { ChoosePrinter(); };
    OnKeyDown = KeyAction(vkEscape, [this] { Close(); });
}

void TfCalc::RoundField(tEdit& field) {
    field.SetText(Amount(Round2(ValueOf(field))));
    Recalculate();
}

// The VAT is written first because the total reads it back from its label. At a rate of 21, a base
// of 1000 gives VAT 210.00 and total 1210.00.
void TfCalc::BaseExit(const tVatRow& row) {
    row.Vat->Caption = Amount(Round2(*row.Rate * ValueOf(*row.Base) / 100));
    row.Total->SetText(Amount(Round2(ValueOf(*row.Base) + ValueOf(*row.Vat))));
    Recalculate();
}

// Works the base out of the total, then lets BaseExit rebuild VAT and total, so the row adds up.
// At a rate of 21, a total of 100.00 gives base 82.64, VAT 17.35 and total 99.99.
void TfCalc::TotalExit(const tVatRow& row) {
    row.Base->SetText(Amount(Round2(ValueOf(*row.Total) / (*row.Rate + 100) * 100)));
    BaseExit(row);
}

void TfCalc::Recalculate() {
    const double sales = ValueOf(eTrzby);
    double totals = ValueOf(esum0);
    for (const tVatRow& row : Rows) totals += ValueOf(*row.Total);
    lSum.Caption = Amount(totals);
    const double costs = ValueOf(lSum);
    // Without costs there is no ratio to divide by, so the method stops after the sum.
    if (costs == 0) return;
    const double ratio = sales / costs;
    lds.Caption = Amount(Round2(ratio * ValueOf(esum0)));
    for (const tVatRow& row : Rows) {
        const double rate = *row.Rate;
        // With one row of 1210 at a rate of 21 and sales of 2420, the ratio is 2 and the scaled
        // total 2420.00. Its VAT is 21 * 2420 / 121 = 420.00, and the base is the remainder,
        // 2000.00, so base and VAT add up to the total.
        row.LiabilityTotal->Caption = Amount(Round2(ratio * ValueOf(*row.Total)));
        const double total = ValueOf(*row.LiabilityTotal);
        row.LiabilityVat->Caption = Amount(Round2(rate * total / (100 + rate)));
        row.LiabilityBase->Caption = Amount(Round2(total - ValueOf(*row.LiabilityVat)));
    }
}

TfCalc& fCalc() { return TheForm<TfCalc>(); }
