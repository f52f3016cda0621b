/*
 * Edits the rows of one plan in a work file whose rows also carry the unit and name of the
 * product's norm. OpenPlanRows opens the norm register first, because the rows are filled from it,
 * and keeps it open as the picker until ClosePicker. Choosing or typing a product ends in
 * TakeNorm, which copies the norm into the row being edited. StoredRow later cuts the row back to
 * the fields that the plan file keeps.
 */
#include "production/plan_rows.h"

#include "documents/document_records.h"
#include "documents/editor_boxes.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "runtime/czech_text.h"
#include "runtime/text_format.h"

#include <cstdlib>
#include <vector>

namespace {

// The order matters: the fields up to kPlanRowsJob are stored and have help topics, while the unit
// and name after them are derived from the norm.
enum tPlanRowsRowField { kPlanRowsWarehouse = 1, kPlanRowsProduct, kPlanRowsQuantity, kPlanRowsCostCentre, kPlanRowsJob, kPlanRowsUnit, kPlanRowsName };
constexpr int kPlanRowsRowFields = 7;
constexpr const char* kNoCentre = "00000";

}  // namespace

TfPLR::TfPLR() : TfPairRows("fPLR", kStockKeyLength) {}

TfPLR& fPLR() {
    static TfPLR form;
    return form;
}

// The fields follow the members of tPlanEditRow in order, since they are packed into that record;
// a change to one needs the same change to the other.
void TfPLR::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(kPlanRowsRowFields);
    DefineField(f.Field(kPlanRowsWarehouse), ">Sklad        ", 2, 1, "P", "00000", 0, 0, "");
    DefineField(f.Field(kPlanRowsProduct), ">Výrobek      "_cp, 2, 2, "P", kNoItem, 0, 0, "");
    DefineField(f.Field(kPlanRowsQuantity), "Množství      "_cp, 2, 3, "########.###-R", Spaces(13), 0, 0, "");
    DefineField(f.Field(kPlanRowsCostCentre), "Středisko     "_cp, 2, 4, "P", kNoCentre, 0, 0, "");
    DefineField(f.Field(kPlanRowsJob), "Zakázka       "_cp, 2, 5, " ", Spaces(10), 0, 0, "");
    DefineField(f.Field(kPlanRowsUnit), "MJ            ", 2, 6, "X", Spaces(4), 0, 0, "");
    DefineField(f.Field(kPlanRowsName), "Název výrobku "_cp, 2, 7, "X", Spaces(20), 0, 0, "");
}

void TfPLR::OpenPlanRows(TfPLH& plans) {
    Register = &plans;
    PickedKey.clear();
    TfRMH& norms = fRMH();
    norms.OpenNormRegister(tPairLocking::UnderPairLock);  // the plan register holds the planning lock
    norms.UseAsPicker("  Enter-Výběr normy  [Normy spotřeby]  F3-Hledej  "_cp, false);
    DeclareFields();
    // The empty row is made by packing the field defaults, so it holds kNoItem as product and
    // 00000 as cost centre. Used, CheckProduct and CheckJob recognise an empty row by that
    // product, not by zero bytes.
    Row = tPlanEditRow{};
    ::PackRecord(FieldDescriptors, std::span<uint8_t>(MainBuffer, sizeof Row));
    std::string blank = RecordBytes(Row);
    std::vector<std::string> rows;
    for (const tPlanRow& stored : WorkRecords<tPlanRow>(plans.Texts.RowsWork)) {
        tPlanEditRow row = RecordFrom<tPlanEditRow>(blank);
        row.Warehouse = stored.Warehouse;
        row.Product = stored.Product;
        row.Quantity = stored.Quantity;
        row.CostCentre = stored.CostCentre;
        row.Job = stored.Job;
        tNormHeader norm;
        // The norm is looked up afresh at every opening. A row whose norm has gone since stays in
        // the plan and says so in its name, instead of being dropped.
        int found = norms.FindHeader(stored.Warehouse.Get() + stored.Product.Get());
        if (found >= 1 && norms.HeaderAt(found, &norm)) {
            row.Unit = norm.Unit;
            row.Name = norm.Name;
        } else {
            row.Unit.Set("");
            row.Name.Set("Není norma"_cp);
        }
        rows.push_back(RecordBytes(row));
    }
    CreateEditorFile(rows, blank);
    Caption = "Plán"_cp;
    ShowHeading("     Sklad    Výrobek  Množství       Střed  Zakázka     Mj    Název výrobku"_cp);
    OpenRecordWindow(plans.Texts.EditorWork, Caption,
                     "   Mezera-Výběr řádku    [Řádky plánu výroby]     F8-Výmaz řádku   Esc-Zápis plánu  "_cp,
                     "Plán - zápis řádku  "_cp, "  >Enter-Normy spotřeby "_cp, 1, 6, 99, 24, 0xF0F0F0, 0, 2, 9, 39, 18, 0xFDFDD0,
                     0, 9999, sizeof(tPlanEditRow), kPlanRowsRowFields, -1);
    // Shown but not typed: both are taken from the norm.
    FieldState[kPlanRowsUnit] = FieldState[kPlanRowsName] = 0;
    StartRows();
}

void TfPLR::ClosePicker() { fRMH().CloseList(); }

// Warehouse and product start as wrong, and the product stays so until CheckProduct or a pick from
// the norm register has settled it. The fields count from 1.
void TfPLR::PresetWrongFields() {
    for (int i = 1; i <= kPlanRowsRowFields; ++i) FieldWrong[static_cast<std::size_t>(i)] = 0;
    FieldWrong[kPlanRowsWarehouse] = FieldWrong[kPlanRowsProduct] = 1;
}

// Cost centre and job are not part of the key, so rows of one product for different orders share
// it.
std::string TfPLR::SortKey(const std::string& row) const {
    tPlanEditRow r = RecordFrom<tPlanEditRow>(row);
    return r.Warehouse.Get() + r.Product.Get();
}

// A row with a product but quantity 0 counts as unused; a negative quantity counts as used.
bool TfPLR::Used(const std::string& row) const {
    tPlanEditRow r = RecordFrom<tPlanEditRow>(row);
    return r.Product.Get() != kNoItem && static_cast<double>(r.Quantity) != 0;
}

// Drops the unit and name, which takes the row from 65 bytes to the 39 of tPlanRow; OpenPlanRows
// finds them again from the norm.
std::string TfPLR::StoredRow(const std::string& row) const {
    tPlanEditRow r = RecordFrom<tPlanEditRow>(row);
    tPlanRow stored{};
    stored.Warehouse = r.Warehouse;
    stored.Product = r.Product;
    stored.Quantity = r.Quantity;
    stored.CostCentre = r.CostCentre;
    stored.Job = r.Job;
    return RecordBytes(stored);
}

std::string TfPLR::CountLabel() const { return " Počet řádků plánu:"_cp + IntToStrW(Register->EditedRows, 4); }

// The product number leads, so typing it finds the row; the warehouse is left out of the text.
std::string TfPLR::SearchText(int n) {
    tPlanEditRow r = RecordFrom<tPlanEditRow>(RowAt(n));
    return r.Product.Get() + UpperCz(StripAccents(r.Name.Get() + r.CostCentre.Get() + r.Job.Get()));
}

std::string TfPLR::RecordKey(int position) { return SortKey(RowAt(position)); }

// ---- The row editor ----

// Unit and name from the norm; a product made in a warehouse goes by default to the cost
// centre its item's revenue goes to, unless the user typed one.
void TfPLR::TakeNorm(TfRMH& norms, int position) {
    tNormHeader norm;
    if (!norms.HeaderAt(position, &norm)) return;
    // Starts from what the boxes hold now, so that a quantity or job already typed survives the
    // change of product.
    tPlanEditRow row = RecordFrom<tPlanEditRow>(EditedBytes());
    row.Warehouse = norm.Warehouse;
    row.Product = norm.Product;
    row.Unit = norm.Unit;
    row.Name = norm.Name;
    std::string key = norm.Warehouse.Get() + norm.Product.Get();
    // The default applies to a real warehouse and an untouched cost centre; warehouse 00000 is
    // passed over.
    if (norm.Warehouse.Get() != "00000" && row.CostCentre.Get() == kNoCentre) {
        tStockItem item = LookUpStockItem(key);
        // The key is compared because the lookup may return an item other than the one asked for;
        // the cost centre then stays 00000.
        if (StockKey(&item) == key) row.CostCentre = item.RevenueCentre;
    }
    ShowBytes(RecordBytes(row));
}

void TfPLR::FieldChanged(int field, std::string& text) {
    if (field == kPlanRowsWarehouse || field == kPlanRowsProduct) {
        TfRMH& norms = fRMH();
        // After a first pick the register opens at the norm chosen last, which suits entering
        // neighbouring products; before that it opens at what the boxes hold.
        std::string key = !PickedKey.empty() ? PickedKey : FieldBoxText(*this, kPlanRowsWarehouse) + FieldBoxText(*this, kPlanRowsProduct);
        // The sign is dropped, so a negative search result still gives a position to start from.
        norms.GoToRecord(std::abs(norms.FindRecord(key)), 3);
        norms.ShowModal();
        // A current record outside the list means nothing was chosen, and the boxes keep their
        // contents.
        if (norms.CurrentRecord >= 1 && norms.CurrentRecord <= norms.RecordCount) {
            TakeNorm(norms, norms.CurrentRecord);
            FieldWrong[kPlanRowsWarehouse] = FieldWrong[kPlanRowsProduct] = 0;
            PickedKey = norms.RecordKey(norms.CurrentRecord);
            // TakeNorm has rewritten the boxes. Without this refresh FieldExit below would put the
            // old warehouse text back.
            text = FieldBoxText(*this, field);
        }
    }
    // Runs after a pick too, so a chosen norm passes through the same checks as a typed one.
    FieldExit(field, text);
}

void TfPLR::FieldExit(int field, std::string& text) {
    TfPairRows::FieldExit(field, text);
    switch (field) {
    case kPlanRowsWarehouse:
        text = UpperCz(text);
        SetFieldBox(*this, kPlanRowsWarehouse, text);
        // The norm's key is warehouse and product: a changed warehouse is checked with the product.
        FieldWrong[kPlanRowsWarehouse] = 0;
        if (FieldBoxText(*this, kPlanRowsProduct) != kNoItem) CheckProduct();
        break;
    case kPlanRowsProduct: CheckProduct(); break;
    // The quantity decides whether Used counts the row, so the count is renewed.
    case kPlanRowsQuantity: CountRows(); break;
    case kPlanRowsCostCentre:
        // A blanked cost centre becomes 00000, the value TakeNorm tests for, so the next product
        // taken can fill in its default again.
        if (TrimRightBlanks(text).empty()) {
            text = kNoCentre;
            SetFieldBox(*this, kPlanRowsCostCentre, text);
        }
        break;
    case kPlanRowsJob: CheckJob(); break;
    default: break;
    }
}

void TfPLR::CheckProduct() {
    std::string warehouse = FieldBoxText(*this, kPlanRowsWarehouse), product = FieldBoxText(*this, kPlanRowsProduct);
    if (product == kNoItem) {
        // Emptying the product empties the whole row, its quantity, cost centre and job included.
        ShowBytes(RecordBytes(RecordFrom<tPlanEditRow>(Blank())));
        FieldWrong[kPlanRowsWarehouse] = FieldWrong[kPlanRowsProduct] = 0;
        return;
    }
    TfRMH& norms = fRMH();
    int found = norms.FindHeader(warehouse + product);
    // Leaves before TakeNorm, so the unit and name of another norm are not put beside the refused
    // key.
    if (found < 1) return RefuseKey("Norma "_cp + warehouse + "/" + product + " nenalezena"_cp, kPlanRowsWarehouse, kPlanRowsProduct);
    TakeNorm(norms, found);
    FieldWrong[kPlanRowsWarehouse] = FieldWrong[kPlanRowsProduct] = 0;
    CountRows();
}

// A product may repeat with another cost centre or job: the same product for jobs A and B passes,
// a second row for job A with the same warehouse and centre is refused. Blank rows never match,
// thanks to the kNoItem test.
void TfPLR::CheckJob() {
    tPlanEditRow row = RecordFrom<tPlanEditRow>(EditedBytes());
    std::string product = row.Product.Get(), centre = row.CostCentre.Get(), job = row.Job.Get();
    int other = RowWhere(
        [&](const std::string& bytes) {
            tPlanEditRow r = RecordFrom<tPlanEditRow>(bytes);
            return r.Product.Get() != kNoItem && r.Warehouse.Get() == row.Warehouse.Get() && r.Product.Get() == product &&
                   r.CostCentre.Get() == centre && r.Job.Get() == job;
        },
        CurrentRecord);
    if (other != 0)
        RefuseKey("Výrobek "_cp + product + " Středisko "_cp + centre + " Zakázka "_cp + job + " je už uveden na řádku "_cp +
               IntToStrW(other, 3), kPlanRowsWarehouse, kPlanRowsProduct);
}

void TfPLR::ShowFormHelp(int field) {
    // Indexed by field number, with entry 0 for the list as a whole. The last entry belongs to
    // kPlanRowsJob (5), so the bound below must move together with the table.
    static const char* const kTopics[] = {"Aktualizace plánů výroby"_utf8, "Sklad", "Výrobek"_utf8, "Množství"_utf8, "Středisko"_utf8, "Zakázka"_utf8};
    if (field >= 0 && field <= kPlanRowsJob) ShowHelpTopic("\\sk\\rm", Utf8ToCp1250(kTopics[field]));
}
