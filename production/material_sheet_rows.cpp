/*
 * Runs the rows editor of one material sheet over a work file and keeps the raw-material shares in
 * it up to date. OpenSheetRows opens the item register for look-ups, then the window over the work
 * file, and CloseList closes both. After a row is added, edited or emptied, the whole work file is
 * read, its shares recomputed and the file written back, so the list and the count line show the
 * same state. An item reaches the row either picked in the register or typed and looked up, and
 * both ways fill the boxes through TakeItem.
 */
#include "production/material_sheet_rows.h"

#include "documents/editor_boxes.h"
#include "documents/rows_editor.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/material_loss.h"
#include "production/pair_editing.h"
#include "production/pair_rows.h"
#include "runtime/text_format.h"
#include "stock/item_card.h"
#include "stock/item_register.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The numbers start at 1 and index FieldDescriptors, FieldState and FieldWrong alike, so a new
// field has to keep this order and raise the row field count below.
enum tRowField { kType = 1, kWarehouse, kItem, kPerProduct, kUnit, kName, kPer1000Kg, kLoss, kPump };
constexpr int kMaterialSheetRowsRowFields = 9;
// How far the search line moves down, out of the way of the count line.
constexpr int kSearchLineRows = 3;

// The test is for a consumption other than 0, so a negative one counts too and lowers the
// raw-material total.
bool Counted(const tMaterialSheetRow& row) {
    return row.ItemNo.Get() != kNoItem && static_cast<double>(row.PerProduct) != 0;
}

// The type leads, which puts raw materials ("1") before packaging ("2"). The joined text compares
// like the separate fields only while each part keeps its fixed width.
std::string RowKey(const tMaterialSheetRow& row) { return row.Type.Get() + row.Warehouse.Get() + row.ItemNo.Get(); }

}  // namespace

std::string SheetRowBytes(const std::vector<tMaterialSheetRow>& rows) {
    std::string bytes;
    for (const tMaterialSheetRow& row : rows) bytes += RecordBytes(row);
    return bytes;
}

// Two passes, because a share needs the finished total. Raw materials of 30 and 10 with a
// packaging row of 5 give Counted 3 and Total 40; the raw materials get 750 and 250, and the
// packaging row is left alone.
tSheetShares RecomputeShares(std::vector<tMaterialSheetRow>& rows) {
    tSheetShares shares;
    for (const tMaterialSheetRow& row : rows) {
        if (!Counted(row)) continue;
        ++shares.Counted;
        if (row.Type.Get() == "1") shares.Total += static_cast<double>(row.PerProduct);
    }
    // Guards the division below, and is also reached when consumptions cancel out, such as 30 and
    // -30.
    if (shares.Total == 0) return shares;
    for (tMaterialSheetRow& row : rows)
        if (Counted(row) && row.Type.Get() == "1") row.Per1000Kg = static_cast<double>(row.PerProduct) / shares.Total * 1000;
    return shares;
}

// Only rows without an item are dropped; one with an item but no consumption stays, though it is
// not counted. Rows of equal keys keep the order they were entered in.
void SortSheetRows(std::vector<tMaterialSheetRow>& rows) {
    std::erase_if(rows, [](const tMaterialSheetRow& row) { return row.ItemNo.Get() == kNoItem; });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const tMaterialSheetRow& a, const tMaterialSheetRow& b) { return RowKey(a) < RowKey(b); });
}

TfMLR::TfMLR() : TfTextRows("fMLR") { Label1.Visible = false; }

TfMLR& fMLR() {
    static TfMLR form;
    return form;
}

void TfMLR::OpenSheetRows(const tMaterialSheetHeader& sheet) {
    Sheet = sheet;
    TfSK& items = fSK();
    // The register stays open behind the rows for as long as they are edited: FieldChanged shows
    // it modally for a pick, and CloseList closes it.
    items.OpenItemRegister();
    items.EditMode = false;
    items.ListHelpLine =
        "  Enter-Výběr položky  Mezera-Oprava F4-Nová položka [Skladové položky]  F3-Hledej  Alt F1,F2,F3-Třízení  "_cp;
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tFieldList& f = FieldDescriptors;
    f.Allocate(kMaterialSheetRowsRowFields);
    DefineField(f.Field(kType), "Typ           ", 1, 1, "X", " ", 0, 0, "");
    DefineField(f.Field(kWarehouse), ">Sklad        ", 1, 2, "P", "00000", 0, 0, "");
    DefineField(f.Field(kItem), ">Položka      "_cp, 1, 3, "P", kNoItem, 0, 0, "");
    DefineField(f.Field(kPerProduct), "Spotř./1 výr. "_cp, 1, 4, "#######.######-R", Spaces(15), 0, 0, "");
    DefineField(f.Field(kUnit), "MJ            ", 1, 5, "X", Spaces(4), 0, 0, "");
    DefineField(f.Field(kName), "Název         "_cp, 1, 6, "X", Spaces(20), 0, 0, "");
    DefineField(f.Field(kPer1000Kg), "Spotř./1000kg "_cp, 1, 7, "#######.####-R", Spaces(12), 0, 0, "");
    DefineField(f.Field(kLoss), "Ztráta %      "_cp, 1, 8, "##.##R", Spaces(5), 0, 0, "");
    DefineField(f.Field(kPump), "čerpadlo      "_cp, 1, 9, "X", " ", 0, 0, "");
    Caption = "Řádky materiálového listu"_cp;
    ShowTextColumn("    Typ Sklad  Položka    Norma/100 výr. MJ    Název                    Cena celk.    Cena jedn.     "_cp,
                   kSearchLineRows);
    OpenRecordWindow(kSheetRowsWork, Caption, "   Mezera-Výběr řádku      F8-Výmaz řádku      Esc-Zápis ML    "_cp,
                     "Řádek materiálového listu - zápis řádku  "_cp, "  >Enter-Skl.položky  "_cp, 1, 7, 103, 25, 0xF0F0F0, 0, 2,
                     9, 40, 21, 0xFDFDD0, 0, 1, sizeof(tMaterialSheetRow), kMaterialSheetRowsRowFields, -1);
    // These four are not typed by the user: unit, name and loss come from the item in TakeItem,
    // the share per 1000 kg from RecomputeShares.
    for (int field : {kUnit, kName, kPer1000Kg, kLoss}) FieldState[static_cast<std::size_t>(field)] = 0;
    // The template is a byte copy of MainBuffer, which points at Row, so Row has to be emptied
    // before the copy is taken. NewRecord and DeleteRecord both start from it.
    Row = tMaterialSheetRow{};
    PackRecord();
    Template.assign(MainBuffer, MainBuffer + RecordLength);
    RecomputeShares();
    Label1.Visible = true;
    GoToRecord(1, 1);
    EditMode = true;
}

std::vector<tMaterialSheetRow> TfMLR::Rows() { return WorkRecords<tMaterialSheetRow>(kSheetRowsWork); }

// The file is replaced as a whole beneath the open window, so the window's data file has to be
// reopened before records are read through it again.
void TfMLR::WriteRows(const std::vector<tMaterialSheetRow>& rows) {
    WriteWorkFile(kSheetRowsWork, SheetRowBytes(rows));
    ReopenDataFile();
}

void TfMLR::RecomputeShares() {
    std::vector<tMaterialSheetRow> rows = Rows();
    // The leading :: is needed, since the method of the same name hides the free function that
    // does the arithmetic.
    Shares = ::RecomputeShares(rows);
    WriteRows(rows);
    Label1.Caption = " Poč. řádků ML:"_cp + IntToStrW(Shares.Counted, 4) + "   Celkem suroviny(typ 1): " +
                     FormatPic("#######.######- ", Shares.Total);
}


void TfMLR::CloseList() {
    TfSK& items = fSK();
    CloseItemCard();
    items.CloseList();
    Label1.Visible = false;
    TfSoub::CloseList();
}

std::string TfMLR::SearchText(int n) {
    tMaterialSheetRow row;
    return ReadAtPosition(*this, n, &row) ? row.ItemNo.Get() : std::string();
}

void TfMLR::AfterRowsDrawn() {
    // The label takes the search line's old place, so it must be set before lhled moves. With
    // lhled.Top 400 and RowHeight 20 the label lands at 400, the search line at 460 and its box at
    // 458. The move is relative: a second call without lhled being placed anew would shift it
    // again.
    Label1.SetBounds(8, lhled.Top, Width - 16, RowHeight);
    lhled.Top += kSearchLineRows * RowHeight;
    eHled.Top = lhled.Top - 2;
    lKolik.Top = lhled.Top;
}

void TfMLR::NewRecord(int key) {
    std::copy(Template.begin(), Template.end(), MainBuffer);
    FieldWrong.assign(FieldWrong.size(), 0);
    // An empty row has no valid item yet; TakeItem clears both marks once one is found.
    FieldWrong[kWarehouse] = FieldWrong[kItem] = 1;
    TfSoub::NewRecord(key);
    CloseItemCard();  // a card the row's item showed goes with the editor, however it was left
    RecomputeShares();
    Redraw();
}

void TfMLR::EditRecord() {
    FieldWrong.assign(FieldWrong.size(), 0);
    TfSoub::EditRecord();
    CloseItemCard();
    RecomputeShares();
    Redraw();
}

// The row is emptied, not removed: the sort before the rows are written back drops it.
void TfMLR::DeleteRecord(int) {
    // The parameter is ignored and the current row is the one emptied; with an empty list nothing
    // is written.
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    std::copy(Template.begin(), Template.end(), MainBuffer);
    WriteRecord(CurrentRecord);
    DataChanged = true;
    RecomputeShares();
    Redraw();
}

// ---- The row editor ----

void TfMLR::TakeItem(const tStockItem& item) {
    SetFieldBox(*this, kWarehouse, item.Warehouse.Get());
    SetFieldBox(*this, kItem, item.ItemNo.Get());
    SetFieldBox(*this, kUnit, item.Unit.Get());
    SetFieldBox(*this, kName, item.Name1.Get());
    SetFieldBox(*this, kLoss, FormatPic("##.##", MaterialLoss(item)));
    // Warehouse and item are valid only as a pair, so both marks go together.
    FieldWrong[kWarehouse] = FieldWrong[kItem] = 0;
}

void TfMLR::FieldChanged(int field, std::string& text) {
    if (field == kWarehouse || field == kItem) {
        TfSK& items = fSK();
        // The position is used whatever the sign of the search result, so the register opens there
        // for a key that was not matched too.
        items.GoToRecord(std::abs(items.FindRecord(FieldBoxText(*this, kWarehouse) + FieldBoxText(*this, kItem))), 3);
        items.ShowModal();
        if (items.CurrentRecord >= 1 && items.CurrentRecord <= items.RecordCount) {
            items.ReadRecord(items.CurrentRecord);
            TakeItem(items.Item);
            // TakeItem writes only the boxes, so the caller's text is refreshed from its own box
            // before FieldExit checks it.
            text = FieldBoxText(*this, field);
        }
    }
    FieldExit(field, text);
}

void TfMLR::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    switch (field) {
    case kType: CheckType(text); break;
    case kWarehouse:
        // The key is warehouse and item: a changed warehouse is checked with the item.
        FieldWrong[kWarehouse] = 0;
        // While the item is still blank there is no full key to look up, and the check waits until
        // the item field is left.
        if (FieldBoxText(*this, kItem) != kNoItem) CheckItem();
        break;
    case kItem: CheckItem(); break;
    case kPerProduct: CloseItemCard(); break;
    default: break;
    }
}

void TfMLR::CheckType(std::string& text) {
    text = UpperCz(text);
    SetFieldBox(*this, kType, text);
    FieldWrong[kType] = 0;
    if (text == "1" || text == "2") return;
    ShowWarning("Typ může být pouze 1-suroviny nebo 2-obaly"_cp);
    // A refused type is blanked as well as marked, so the wrong character does not stay in the
    // box.
    text.assign(1, ' ');
    SetFieldBox(*this, kType, text);
    FieldWrong[kType] = 1;
}

void TfMLR::CheckItem() {
    std::string itemNo = FieldBoxText(*this, kItem);
    tStockItem item = LookUpStockItem(FieldBoxText(*this, kWarehouse) + itemNo);
    std::string refusal;
    // The look-up's result is accepted only if its own key equals the one asked for; any other
    // record means the item was not found.
    if (StockKey(&item) != FieldBoxText(*this, kWarehouse) + itemNo) refusal = "Položka "_cp + itemNo + " nenalezena"_cp;
    else if (item.MovedFlag.Get() == "Z") refusal = "Položka "_cp + itemNo + " byla zrušena"_cp;
    if (!refusal.empty()) {
        ShowWarning(refusal);
        // The refusal is marked on the warehouse and the editor sent back there, because the key
        // starts with it; the other boxes keep their contents.
        FieldWrong[kWarehouse] = 1;
        FieldWrong[kItem] = 0;
        EditorFieldIndex = kWarehouse;
        return;
    }
    TakeItem(item);
    ShowItemCard(item, *this);
}
