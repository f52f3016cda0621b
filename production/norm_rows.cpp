/*
 * Edits the rows of one norm as a list in which every row also shows its name, unit and price.
 * OpenNormRows widens the stored rows through LookUp into editor rows, and StoredRow later cuts
 * them back to the stored fields. While a row is edited, FieldChanged offers the item register,
 * FieldExit sends each field to its check, and the checks redraw the boxes and set or clear
 * FieldWrong. Stock items are priced through fSK() and semi-products through Register, so both
 * must be open before LookUp runs.
 */
#include "production/norm_rows.h"

#include "documents/editor_boxes.h"
#include "documents/rows_editor.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "production/norm_register.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_card.h"
#include "stock/item_register.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum tNormRowsRowField { kNormRowsType = 1, kNormRowsWarehouse, kNormRowsItem, kNormRowsNormField, kNormRowsUnit, kNormRowsName, kNormRowsTotal, kNormRowsUnitPrice };
constexpr int kNormRowsRowFields = 8;

}  // namespace

TfRMR::TfRMR() : TfPairRows("fRMR", kStockKeyLength) {}

TfRMR& fRMR() {
    static TfRMR form;
    return form;
}

void TfRMR::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(kNormRowsRowFields);
    DefineField(f.Field(kNormRowsType), "Typ           ", 1, 1, "X", " ", 0, 0, "");
    DefineField(f.Field(kNormRowsWarehouse), ">Sklad        ", 1, 2, "P", "00000", 0, 0, "");
    DefineField(f.Field(kNormRowsItem), ">Položka      "_cp, 1, 3, "P", kNoItem, 0, 0, "");
    DefineField(f.Field(kNormRowsNormField), "Norma/100 výr."_cp, 1, 4, "########.###-R", Spaces(13), 0, 0, "");
    DefineField(f.Field(kNormRowsUnit), "MJ            ", 1, 5, "X", Spaces(4), 0, 0, "");
    DefineField(f.Field(kNormRowsName), "Název         "_cp, 1, 6, "X", Spaces(20), 0, 0, "");
    DefineField(f.Field(kNormRowsTotal), "Cena celk.    ", 1, 7, "########.####-R", Spaces(14), 0, 0, "");
    DefineField(f.Field(kNormRowsUnitPrice), "Cena jedn.    ", 1, 8, "########.##-R", Spaces(12), 0, 0, "");
}

void TfRMR::OpenNormRows(TfRMH& norms) {
    // Set before the loop below, because LookUp and SemiProductPrice reach the other norms through
    // Register.
    Register = &norms;
    Norm = norms.Header;
    // The form is one static object, so the item picked while editing an earlier norm would
    // otherwise decide where the picker opens.
    PickedKey.clear();
    TfSK& items = fSK();
    // The loop below already reads stock prices through this register, so it is opened before the
    // rows are built. ClosePicker closes it again.
    items.OpenItemRegister();
    items.EditMode = false;
    items.ListHelpLine =
        "  Enter-Výběr položky  Mezera-Oprava F4-Nová položka [Skladové položky]  F3-Hledej  Alt F1,F2,F3-Třízení  "_cp;
    DeclareFields();
    Row = tNormEditRow{};
    ::PackRecord(FieldDescriptors, std::span<uint8_t>(MainBuffer, sizeof Row));
    // Each stored row starts as a copy of these blank bytes, which gives the columns missing from
    // the stored row a defined content before LookUp fills them.
    std::string blank = RecordBytes(Row);
    std::vector<std::string> rows;
    for (const tNormRow& stored : WorkRecords<tNormRow>(norms.Texts.RowsWork)) {
        tNormEditRow row = RecordFrom<tNormEditRow>(blank);
        row.RowType = stored.RowType;
        row.Warehouse = stored.Warehouse;
        row.ItemNo = stored.ItemNo;
        row.Norm = stored.Quantity;
        LookUp(row);
        rows.push_back(RecordBytes(row));
    }
    CreateEditorFile(rows, blank);
    Caption = "Řádky normy spotřeby"_cp;
    ShowHeading("    Typ Sklad  Položka    Norma/100 výr. MJ    Název                    Cena celk.    Cena jedn.     "_cp);
    OpenRecordWindow(norms.Texts.EditorWork, Caption, "   Mezera-Výběr řádku      F8-Výmaz řádku      Esc-Zápis normy    "_cp,
                     "Řádek normy spotřeby - zápis řádku  "_cp, "  >Enter-Skl.položky  "_cp, 1, 7, 103, 25, 0xF0F0F0, 0, 2, 9,
                     40, 19, 0xFDFDD0, 0, 9999, sizeof(tNormEditRow), kNormRowsRowFields, -1);
    // These four columns are derived by LookUp and CheckNorm and dropped by StoredRow, so anything
    // typed into them would be lost.
    for (int field : {kNormRowsUnit, kNormRowsName, kNormRowsTotal, kNormRowsUnitPrice}) FieldState[static_cast<std::size_t>(field)] = 0;
    StartRows();
}

void TfRMR::ClosePicker() {
    TfSK& items = fSK();
    CloseItemCard();
    items.CloseList();
}

// Warehouse and item start as wrong and stay so until CheckItem accepts the pair or the row is
// blanked. The other fields start as correct.
void TfRMR::PresetWrongFields() {
    for (int i = 1; i <= kNormRowsRowFields; ++i) FieldWrong[static_cast<std::size_t>(i)] = 0;
    FieldWrong[kNormRowsWarehouse] = FieldWrong[kNormRowsItem] = 1;
}

// Built in the same way as the key in CheckItem, which compares the two to find duplicates. The
// row type is not part of it, so a semi-product and a stock item with the same warehouse and
// number count as the same row.
std::string TfRMR::SortKey(const std::string& row) const {
    tNormEditRow r = RecordFrom<tNormEditRow>(row);
    return r.Warehouse.Get() + r.ItemNo.Get();
}

// A row needs both an item number and a norm other than zero; with either missing it is left out
// of the count and the cost.
bool TfRMR::Used(const std::string& row) const {
    tNormEditRow r = RecordFrom<tNormEditRow>(row);
    return r.ItemNo.Get() != kNoItem && static_cast<double>(r.Norm) != 0;
}

// Names, units and prices are not stored. They are looked up afresh at the next opening, so a
// changed stock price shows up without the norm being touched.
std::string TfRMR::StoredRow(const std::string& row) const {
    tNormEditRow r = RecordFrom<tNormEditRow>(row);
    tNormRow stored{};
    stored.RowType = r.RowType;
    stored.Warehouse = r.Warehouse;
    stored.ItemNo = r.ItemNo;
    stored.Quantity = r.Norm;
    return RecordBytes(stored);
}

void TfRMR::CountRows() {
    Counted = 0;
    Cost = 0;
    for (int n = 1; n <= RecordCount; ++n) {
        std::string bytes = RowAt(n);
        if (!Used(bytes)) continue;
        ++Counted;
        Cost += static_cast<double>(RecordFrom<tNormEditRow>(bytes).TotalPrice);
    }
    Register->ShowRowCount(Counted);
}

std::string TfRMR::CountLabel() const {
    return " Poč. řádků:"_cp + IntToStrW(Counted, 4) + "   Náklady na jeden výrobek: "_cp + FormatPic("########.####- ", Cost) +
           gCurrency;
}

std::string TfRMR::SearchText(int n) { return RecordFrom<tNormEditRow>(RowAt(n)).ItemNo.Get(); }

// ---- Look-ups ----

// Sum of the stock price × quantity / 100 over the semi-product's own rows; a row whose item
// is not on stock adds nothing.
double TfRMR::SemiProductPrice(const tNormHeader& semi) {
    const tHostFile& file = Register->Rows();
    int count = semi.RowCount;
    // A semi-product with no rows, or with a block reaching outside the row file, is priced at 0
    // and nothing is read.
    if (count == 0 || !RowsInside(semi.FirstRow, count, Register->RowRecords())) return 0;
    std::vector<tNormRow> rows(static_cast<std::size_t>(count));
    std::size_t got = 0;
    if (int error = file.ReadAt(rows.data(), rows.size() * sizeof(tNormRow), int64_t{semi.FirstRow} * sizeof(tNormRow), got))
        throw tIoError(error, file.HostPath());
    double price = 0;
    // After a short read only the whole rows that arrived are priced.
    for (std::size_t k = 0; k < got / sizeof(tNormRow); ++k) {
        std::string key = rows[k].Warehouse.Get() + rows[k].ItemNo.Get();
        tStockItem item = ReadItemNow(fSK(), key);
        // The record read may belong to another key, so its own key decides whether it counts.
        // With a price of 40 and a quantity of 250 per 100 products the row adds 40 × 250 / 100 =
        // 100. Each row is priced as a stock item whatever its type, so the calculation goes one
        // level deep and cannot run in a circle.
        if (StockKey(&item) == key) price += static_cast<double>(item.Price) * static_cast<double>(rows[k].Quantity) / 100;
    }
    return price;
}

// Takes type, key and norm from the row and overwrites name, unit and both prices. When nothing is
// found, the name says so, the unit stays empty and the prices become 0. For a unit price of 12
// and a norm of 250 the total is 12 × 250 / 100 = 30.
void TfRMR::LookUp(tNormEditRow& row) {
    std::string key = row.Warehouse.Get() + row.ItemNo.Get();
    double unitPrice = 0;
    row.Unit.Set("");
    if (row.RowType.Get() == "P") {
        tNormHeader semi;
        int found = Register->FindHeader(key);
        if (found >= 1 && Register->HeaderAt(found, &semi)) {
            row.Name = semi.Name;
            row.Unit = semi.Unit;
            unitPrice = SemiProductPrice(semi);
        } else {
            row.Name.Set("Není polotovar"_cp);
        }
    } else {
        tStockItem item = ReadItemNow(fSK(), key);
        if (StockKey(&item) == key) {
            row.Name.Set(item.Name1.Get());
            row.Unit = item.Unit;
            unitPrice = item.Price;
        } else {
            row.Name.Set("Není položka"_cp);
        }
    }
    row.UnitPrice = unitPrice;
    row.TotalPrice = unitPrice * static_cast<double>(row.Norm) / 100;
}

// ---- The row editor ----

void TfRMR::FieldChanged(int field, std::string& text) {
    // A semi-product is sought among the norms, not in the item register, so its key is typed and
    // goes straight to FieldExit.
    if ((field == kNormRowsWarehouse || field == kNormRowsItem) && TrimRightBlanks(FieldBoxText(*this, kNormRowsType)) != "P") {
        TfSK& items = fSK();
        // The picker opens at the item chosen last, which helps when neighbouring items are
        // entered one after another; before the first choice it opens at the key in the boxes.
        std::string key = !PickedKey.empty() ? PickedKey : FieldBoxText(*this, kNormRowsWarehouse) + FieldBoxText(*this, kNormRowsItem);
        items.GoToRecord(std::abs(items.FindRecord(key)), 3);
        items.ShowModal();
        if (items.CurrentRecord >= 1 && items.CurrentRecord <= items.RecordCount) {
            items.ReadRecord(items.CurrentRecord);
            // Starting from the edited bytes keeps the norm and type already entered in the row.
            tNormEditRow row = RecordFrom<tNormEditRow>(EditedBytes());
            row.Warehouse = items.Item.Warehouse;
            row.ItemNo = items.Item.ItemNo;
            LookUp(row);
            ShowBytes(RecordBytes(row));
            FieldWrong[kNormRowsWarehouse] = FieldWrong[kNormRowsItem] = 0;
            PickedKey = StockKey(&items.Item);
            // The boxes were redrawn with the picked item, so the caller's text must follow them
            // before FieldExit works with it.
            text = FieldBoxText(*this, field);
        }
    }
    // Runs after a pick as well, because a picked item may already stand on another row or be
    // cancelled, and only CheckItem finds that out.
    FieldExit(field, text);
}

void TfRMR::FieldExit(int field, std::string& text) {
    TfPairRows::FieldExit(field, text);
    switch (field) {
    case kNormRowsType: CheckType(text); break;
    case kNormRowsWarehouse:
        // The key is warehouse and item: a changed warehouse is checked with the item.
        FieldWrong[kNormRowsWarehouse] = 0;
        if (FieldBoxText(*this, kNormRowsItem) != kNoItem) CheckItem();
        break;
    case kNormRowsItem: CheckItem(); break;
    case kNormRowsNormField: CheckNorm(text); break;
    default: break;
    }
}

void TfRMR::CheckType(std::string& text) {
    text = UpperCz(text);
    SetFieldBox(*this, kNormRowsType, text);
    FieldWrong[kNormRowsType] = 0;
    // Semi-products nest one level only: inside the norm of a semi-product the type "P" is refused
    // and the box blanked. SemiProductPrice relies on this.
    if (Norm.ProductType.Get() != "P" || TrimRightBlanks(text) != "P") return;
    ShowWarning("U polotovaru nelze použít další polotovar"_cp);
    text.assign(1, ' ');
    SetFieldBox(*this, kNormRowsType, text);
    FieldWrong[kNormRowsType] = 1;
}

void TfRMR::CheckItem() {
    std::string warehouse = FieldBoxText(*this, kNormRowsWarehouse), itemNo = FieldBoxText(*this, kNormRowsItem);
    // Clearing the item number empties the whole row, including its norm, and leads back to the
    // warehouse field. The empty row is not an error.
    if (itemNo == kNoItem) {
        ShowBytes(RecordBytes(RecordFrom<tNormEditRow>(Blank())));
        FieldWrong[kNormRowsWarehouse] = FieldWrong[kNormRowsItem] = 0;
        EditorFieldIndex = kNormRowsWarehouse;
        return;
    }
    int row = CurrentRecord;
    std::string key = warehouse + itemNo;
    int other = RowWhere([&](const std::string& bytes) { return SortKey(bytes) == key; }, row);
    if (other != 0) return RefuseKey("Položka "_cp + itemNo + " je už uvedena na řádku "_cp + IntToStrW(other, 3), kNormRowsWarehouse, kNormRowsItem);
    tNormEditRow edited = RecordFrom<tNormEditRow>(EditedBytes());
    // A semi-product without a norm is not refused here: LookUp puts a note in place of the name
    // and the price is 0.
    if (edited.RowType.Get() == "P") {
        LookUp(edited);
        ShowBytes(RecordBytes(edited));
        FieldWrong[kNormRowsWarehouse] = FieldWrong[kNormRowsItem] = 0;
        return;
    }
    tStockItem item = ReadItemNow(fSK(), key);
    if (StockKey(&item) != key) return RefuseKey("Položka "_cp + itemNo + " nenalezena"_cp, kNormRowsWarehouse, kNormRowsItem);
    // Only entering an item tests this flag. LookUp ignores it, so a stored row whose item was
    // cancelled later is still named and priced when the norm is opened.
    if (item.MovedFlag.Get() == "Z") return RefuseKey("Položka "_cp + itemNo + " byla zrušena"_cp, kNormRowsWarehouse, kNormRowsItem);
    LookUp(edited);
    ShowBytes(RecordBytes(edited));
    FieldWrong[kNormRowsWarehouse] = FieldWrong[kNormRowsItem] = 0;
    ShowItemCard(item, *this);
}

void TfRMR::CheckNorm(const std::string& text) {
    // From the figures, as the look-up prices a row: the unit price is the item's of four places.
    double unitPrice = FieldFigure(kNormRowsUnitPrice, FieldBoxText(*this, kNormRowsUnitPrice));
    SetFieldBox(*this, kNormRowsTotal, PutFieldFigure(kNormRowsTotal, unitPrice * FieldFigure(kNormRowsNormField, text) / 100));
    CountRows();
    // CheckItem shows the card for stock items only, so a semi-product row has none to close.
    if (TrimRightBlanks(FieldBoxText(*this, kNormRowsType)) != "P") CloseItemCard();
}

void TfRMR::ShowFormHelp(int field) {
    static const char* const kTopics[] = {"Aktualizace norem spotřeby"_utf8, "Typ položky"_utf8, "Sklad", "Číslo skladové položky"_utf8,
                                          "Norma/100"};
    // Topics are indexed by field number, with 0 for the form as a whole, so the table must follow
    // the order of the field enum. The looked-up columns have no topic.
    if (field >= 0 && field <= kNormRowsNormField) ShowHelpTopic("\\sk\\rm", Utf8ToCp1250(kTopics[field]));
}
