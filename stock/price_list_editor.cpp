/*
 * Opens one price list in a record window, where rows are added, changed and marked deleted, and
 * item numbers are checked against the item register. OpenPriceList sorts the file before the
 * window takes it, and CloseList offers it to the sort again. While a row is edited, FieldChanged
 * and FieldExit set and clear the FieldWrong flags that record which fields still need checking.
 * The item register is one shared window, opened on first need and closed with the list. FindPrice
 * and RowsOf answer from the open file and rely on the sorted row count taken at the open.
 */
#include "stock/price_list_editor.h"

#include "framework/data_file.h"
#include "framework/help_calls.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "stock/item_card.h"
#include "stock/item_file_sort.h"
#include "stock/item_register.h"

#include <algorithm>

namespace {
constexpr int kPriceListEditorFieldWarehouse = 1, kPriceListEditorFieldItemNo = 2, kPriceListEditorFieldQuantity = 3, kPriceListEditorFieldPrice = 4;
constexpr tColor kPriceListEditorListColour = 0xF0F0F0;   // RGB(240, 240, 240)
// The low byte is red: 0xD0 is 208, then 0xFF is green and 0xFD blue.
constexpr tColor kPriceListEditorEditorPaper = 0xFDFFD0;  // RGB(208, 255, 253)

std::string PriceListEditorBlanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The list sort; the counter of appended rows goes once the list is in order. While another
// workstation holds the list it stays, so a later open sorts it.
void SortList(const std::string& path, const std::string& number, bool keepShared) {
    tListSortResult sorted = SortPriceList(path, keepShared);
    if (sorted == tListSortResult::Sorted || sorted == tListSortResult::InOrder)
        ClearAppendCounter(PriceListCounterKey(number));
}
}  // namespace

// ---- The shared window ----

TfPriceListWindow::TfPriceListWindow(std::string name) : TfSoub(std::move(name)) {}

// A position outside 1..RecordCount is not read, and the key then comes from whatever Row holds. A
// valid position overwrites Row.
std::string TfPriceListWindow::RecordKey(int position) {
    if (position >= 1 && position <= RecordCount) ReadRecord(position);
    return PriceRowKey(Row);
}

void TfPriceListWindow::OpenRows(const std::string& number, const std::string& folder) {
    Number = number;
    Folder = RemoveSpaces(folder);
    if (!Folder.empty()) MakeDirPath(PriceListPath(Number, Folder));
    // The window base reaches the records through raw byte pointers to these two members, so the
    // form must stay in place while it is open.
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    // The four descriptors match the field constants 1 to 4. The same numbers index FieldWrong and
    // EditorControls, so a change of field order must reach all of them.
    FieldDescriptors.Allocate(4);
    DefineField(FieldDescriptors.Field(kPriceListEditorFieldWarehouse), "Sklad>    ", 2, 1, "P", "00000", 0, 0, "");
    DefineField(FieldDescriptors.Field(kPriceListEditorFieldItemNo), "Čís.pol.> "_cp, 2, 2, "P", "000000000", 0, 0, "");
    DefineField(FieldDescriptors.Field(kPriceListEditorFieldQuantity), "Množství  "_cp, 2, 3, "########.##-R", PriceListEditorBlanks(12), 0, 0, "");
    DefineField(FieldDescriptors.Field(kPriceListEditorFieldPrice), "Prod.cena ", 2, 4, "#######.####R", PriceListEditorBlanks(12), 0, 0, "");
    std::string title = "Ceník: "_cp + Number;
    OpenRecordWindow(PriceListFile(Number, Folder), title,
                     " F3-najdi  F4-přidej  Mezera-oprav  F8-Zruš  Esc-Konec  "_cp,
                     " Ceník "_cp + Number + " aktualizace", " F2-zápis  >Enter-Skladové položky Esc-nic "_cp, 1, 3, 90,
                     24, kPriceListEditorListColour, clBlack, 44, 2, 85, 8, kPriceListEditorEditorPaper, clBlack, 99999,
                     kPriceRowSize + kWithSortIndexes, 4, 1);
    Caption = title;
    EditMode = true;
    CounterKey = PriceListCounterKey(Number);
    UnsortedCount = ReadAppendCounter(CounterKey);
}

// ---- The editor ----

TfSKCN::TfSKCN() : TfPriceListWindow("fSKCN") {}

TfSKCN& fSKCN() { return TheForm<TfSKCN>(); }

TfSKCNPrim& fSKCNPrim() {
    static TfSKCNPrim form("fSKCNPrim");
    return form;
}

// A second static window beside fSKCNPrim, so that two lists can be open at once. Each is built at
// its first call.
TfSKCNPrim& fSKCNPrim_2() {
    static TfSKCNPrim form("fSKCNPrim_2");
    return form;
}

void TfSKCN::OpenPriceList(const std::string& number, const std::string& folder) {
    std::string dir = RemoveSpaces(folder);
    std::string path = PriceListPath(number, dir);
    // The editor never works through an order file: the rows browser may have left one for a
    // file that has been rewritten since.
    DeleteFiles(PriceListOrderPath(number, dir));
    // The sort runs before OpenRows, while this window does not yet hold the file. A list without
    // bytes has nothing to sort.
    if (FileLength(path) > 0) SortList(path, number, false);
    ItemCardShown = false;
    OpenRows(number, dir);
    // Counted from the file itself, because the sort may have been put off. With 1000 rows of
    // which the first 990 are in order, both counts become 990.
    FileSortedRows = SortedPrefixRows(DataFilePath);
    SortedCount = std::min(FileSortedRows, RecordCount);
    // UpdateMode has to be set before each open, since CloseList resets it. The lock already on
    // the file is released first and then taken again in the stricter mode.
    if (UpdateMode) {
        UnlockFile(DataFilePath);
        LockFile(DataFilePath, "W");
        EnsureItemRegister();
    }
}

namespace {
// Both look-ups search with a key of one fixed length: a shorter one is filled with blanks, a
// longer one cut.
std::string ItemKey(const std::string& warehouse, const std::string& itemNo) {
    std::string key = warehouse + itemNo;
    key.resize(kPriceItemKeyLength, ' ');
    return key;
}
}  // namespace

// A closed file gives 0, the same answer as an item without a matching row. With rows from 0 at
// 12.00 and from 10 at 11.00, quantity 9 gives 12.00, and both 10 and -10 give 11.00.
double TfSKCN::FindPrice(const std::string& warehouse, const std::string& itemNo, double quantity) {
    if (!DataFile.IsOpen()) return 0;
    return FindPriceInList(DataFile, FileSortedRows, ItemKey(warehouse, itemNo), quantity);
}

std::vector<tPriceListRow> TfSKCN::RowsOf(const std::string& warehouse, const std::string& itemNo) {
    if (!DataFile.IsOpen()) return {};
    return RowsOfItem(DataFile, FileSortedRows, ItemKey(warehouse, itemNo));
}

void TfSKCN::CloseList() {
    CloseItemCard();
    if (ItemRegisterOpened) fSK1().CloseList();
    ItemRegisterOpened = false;
    // The sort comes while the window still has the file open, hence the keepShared argument, and
    // before the base close, as it needs DataFilePath.
    if (DataFile.IsOpen()) SortList(DataFilePath, Number, true);
    // The order file's name is copied before the base close and the file deleted after it, when
    // the window no longer works with it.
    std::string order = OrderFileName;
    bool hadFile = !DataFileName.empty();
    TfSoub::CloseList();
    if (hadFile) DeleteFiles(order);
    UpdateMode = false;
}

void TfSKCN::ShowFormHelp(int) { ShowHelpTopic("\\sk\\skcn", "Aktualizace"); }

void TfSKCN::FlagKeyFieldsWrong() {
    for (int f : {kPriceListEditorFieldWarehouse, kPriceListEditorFieldItemNo, kPriceListEditorFieldQuantity}) FieldWrong[static_cast<std::size_t>(f)] = 1;
}

void TfSKCN::NewRecord(int key) {
    Row = PriceRow(NewWarehouse, NewItemNo, 0, 0);
    FlagKeyFieldsWrong();
    TfSoub::NewRecord(key);
    CloseItemCard();
    // A cancelled or refused entry leaves the earlier defaults. After a successful one the next
    // new row starts with the same warehouse and item, ready for another quantity break.
    if (!EditorCancelledFlag && !AppendRefused) {
        NewWarehouse = Padded(Row.Warehouse);
        NewItemNo = Padded(Row.ItemNo);
    }
}

void TfSKCN::EditRecord() {
    FlagKeyFieldsWrong();
    TfSoub::EditRecord();
    CloseItemCard();
    if (!EditorCancelledFlag) {
        // The edit may have changed the key, so the row is moved to its new place and
        // CurrentRecord follows it.
        CurrentRecord = ReorderRecord(CurrentRecord);
        Redraw();
    }
}

// A deleted row is marked by a reserved from quantity. FieldExit accepts that one value although
// it refuses other negative quantities.
void TfSKCN::MarkDeleted() { Row.FromQuantity = kDeletedFromQuantity; }

void TfSKCN::DeleteRecord(int record) {
    ReopenDataFile();
    TfSoub::DeleteRecord(record);
    if (CurrentRecord >= 1 && CurrentRecord <= RecordCount) {
        CurrentRecord = ReorderRecord(CurrentRecord);
        Redraw();
    }
}

void TfSKCN::EnsureItemRegister() {
    if (ItemRegisterOpened) return;
    fSK1().OpenItemRegister("sk03.dta");
    ItemRegisterOpened = true;
}

void TfSKCN::CloseItemCard() {
    if (!ItemCardShown) return;
    ::CloseItemCard(fSK1());
    ItemCardShown = false;
}

void TfSKCN::PickItem(int field, std::string& text) {
    EnsureItemRegister();
    TfSK& items = fSK1();
    std::string warehouse = EditorControls[kPriceListEditorFieldWarehouse].Edit->Text();
    // Until something has been picked or accepted, the search uses the typed text, with the
    // warehouse in front for an item number. Afterwards the picker opens on the last item,
    // whatever was typed.
    int at = LastPicked.empty() ? items.FindRecord(field == kPriceListEditorFieldWarehouse ? text : warehouse + text)
                                : items.SearchKey(LastPicked);
    // The search result may be zero or negative, but the window needs a real position: -7 opens at
    // row 7, and 0 at row 1.
    items.GoToRecord(std::max(1, std::abs(at)), 0);
    items.ShowModal();
    // Key 13 is Enter. Leaving the picker any other way keeps both fields as typed.
    if (items.CurrentRecord < 1 || items.LastKey != 13) return;
    items.ReadRecord(items.CurrentRecord);
    std::string chosenWarehouse = Padded(items.Item.Warehouse), chosenItem = Padded(items.Item.ItemNo);
    LastPicked = chosenWarehouse + chosenItem;
    if (field == kPriceListEditorFieldWarehouse) {
        text = chosenWarehouse;
        EditorControls[kPriceListEditorFieldItemNo].Edit->SetText(chosenItem);
    } else {
        text = chosenItem;
        EditorControls[kPriceListEditorFieldWarehouse].Edit->SetText(chosenWarehouse);
    }
    FieldWrong[static_cast<std::size_t>(field)] = 0;
}

void TfSKCN::FieldChanged(int field, std::string& text) {
    // A picked value passes through the same FieldExit as a typed one, so a picked warehouse still
    // marks the item number unchecked and a picked item is looked up again.
    if (field == kPriceListEditorFieldWarehouse || field == kPriceListEditorFieldItemNo) PickItem(field, text);
    FieldExit(field, text);
}

bool TfSKCN::CheckItem(const std::string& warehouse, const std::string& itemNo) {
    EnsureItemRegister();
    TfSK& items = fSK1();
    int found = items.SearchKey(warehouse + itemNo);
    std::string refusal;
    if (found < 1) {
        refusal = "Položka "_cp + itemNo + " nenalezena";
    } else {
        items.ReadRecord(found);
        if (items.Item.MovedFlag.Get() == "Z") refusal = "Položka "_cp + itemNo + " byla zrušena"_cp;
    }
    if (!refusal.empty()) {
        Messages().ShowWarning(refusal);
        // Back to the warehouse; leaving it makes the item number wrong again until checked.
        FieldWrong[kPriceListEditorFieldWarehouse] = 1;
        FieldWrong[kPriceListEditorFieldItemNo] = 0;
        EditorFieldIndex = kPriceListEditorFieldWarehouse;
        return false;
    }
    LastPicked = warehouse + itemNo;
    items.UnpackRecord();
    ShowItemCard(items, *this);
    ItemCardShown = true;
    return true;
}

void TfSKCN::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    switch (field) {
    case kPriceListEditorFieldWarehouse:
        FieldWrong[kPriceListEditorFieldWarehouse] = 0;
        FieldWrong[kPriceListEditorFieldItemNo] = 1;
        break;
    case kPriceListEditorFieldItemNo: {
        std::string warehouse = EditorControls[kPriceListEditorFieldWarehouse].Edit->Text();
        // The register key has the item number right after five warehouse characters. Without the
        // blanks a short warehouse would shift it.
        warehouse.resize(5, ' ');
        if (CheckItem(warehouse, text)) FieldWrong[kPriceListEditorFieldItemNo] = 0;
        break;
    }
    case kPriceListEditorFieldQuantity: {
        double quantity = StrToReal(text);
        bool wrong = quantity < 0 && quantity != kDeletedFromQuantity;
        if (wrong) Messages().ShowWarning("Záporné množství"_cp);
        FieldWrong[kPriceListEditorFieldQuantity] = wrong ? 1 : 0;
        break;
    }
    case kPriceListEditorFieldPrice:
        FieldWrong[kPriceListEditorFieldQuantity] = FieldWrong[kPriceListEditorFieldPrice] = 0;
        CloseItemCard();
        break;
    default: break;
    }
}
