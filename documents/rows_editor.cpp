/*
 * Edits the rows of one stock document: receipt, issue or revaluation, told apart by Kind() as
 * '1', '2' or '3'. OpenRows prepares the work file and fields; EditRecord, DeleteRecord and
 * FindByCode each change one row. A change is checked against the item's stock and the other
 * workstations' entries, registered in the movement monitor and written under one lock, then
 * UpdateDocument sums the rows into the header. The field checks share StockPrice, StockQuantity
 * and StockValue, which TakeItem sets, so the item must be checked before quantity, price or
 * amount. A past closing skips lock and registration.
 */
#include "documents/rows_editor.h"

#include "documents/editor_boxes.h"
#include "documents/entry_view.h"
#include "documents/header_editor.h"
#include "documents/past_closing_files.h"
#include "documents/past_closing_items.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_card.h"
#include "stock/item_register.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kRowsEditorMonitorFile = "skmon.dta";
constexpr double kMaxRowAmount = 99999999;
constexpr double kMaxQuantity = 9999999;
constexpr int kLastRow = kEditRows;

tRowSaveHook& RowSaveHook() {
    static tRowSaveHook hook;
    return hook;
}

std::string RowsEditorBlanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

double RowsEditorRound2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }
// A quantity times a price: taken to four decimals, then rounded to two.
double Times(double a, double b) { return RoundCurr2(RoundCurr4(Currency::FromDouble(a * b))).ToDouble(); }
bool OppositeSigns(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }
// The average price a typed receipt proposes is kept as a typed price would be, to the two
// places it shows.
double NewAveragePrice(double value, double quantity) { return RowsEditorRound2(std::fabs(value / quantity)); }

// Character 3 of the item's group counts the row into one of four counters, when the group
// begins with two blanks: "  1" counts into 1, "121" into none.
std::string CounterOf(const std::string& group) {
    if (group.size() == 3 && group.compare(0, 2, "  ") == 0 && group[2] >= '1' && group[2] <= '4') return group.substr(2);
    return " ";
}

std::string Shortfall(double available, const std::string& unit) {
    return "Výdej do mínusu "_cp + FormatPic("######.##-", available) + " " + unit;
}

std::string ConflictMessage(const std::string& item, const tMovementSlot& slot) {
    std::string kind = slot.Kind.Get();
    const char* what = " probíhá přecenění - uživatel: "_utf8;
    if (!kind.empty() && kind[0] == '1') what = " probíhá příjem - uživatel: "_utf8;
    if (!kind.empty() && kind[0] == '2') what = " probíhá výdej - uživatel: "_utf8;
    std::string user = slot.User.Get();
    return "Na položce "_cp + item + Utf8ToCp1250(what) + user + " " + UserName(user);
}

struct tCaptions {
    const char *Quantity, *Price, *Amount, *Deviation;
};

tCaptions CaptionsFor(char kind) {
    static const char* const kBlank = "             ";
    if (kind == '1' && gAveragePrices) return {"Přij.množ.   "_utf8, "Prům. cena   "_utf8, "Přij.částka  "_utf8, kBlank};
    if (kind == '1') return {"Přij.množ.   "_utf8, "Poř. cena    "_utf8, "Přij.částka  "_utf8, "Cen.odchylka "};
    if (kind == '2' && gAveragePrices) return {"Vyd.množ.   "_utf8, "Prům. cena  "_utf8, "Vyd.částka  "_utf8, kBlank};
    if (kind == '2') return {"Vyd.množ.    "_utf8, "Skl. cena    ", "Vyd.částka   "_utf8, kBlank};
    return {"Přec.množ. "_utf8, "Nová. cena "_utf8, "Cen. rozdíl "_utf8, kBlank};
}

// The fields a kind of document edits, which are also the fields preset wrong on every row.
std::vector<int> EditableFields(char kind) {
    // Of a receipt's price and amount one is typed and the other computed: average prices take the
    // amount, fixed stock prices the purchase price. An issue takes its price from the item, a
    // revaluation its quantity.
    if (kind == '1') return {kRowItem, kRowQuantity, gAveragePrices ? kRowAmount : kRowPrice};
    if (kind == '2') return {kRowItem, kRowQuantity};
    return {kRowItem, kRowPrice};
}

}  // namespace

// SaveRowChecked calls the hook under the monitor lock, after the check and before the
// registration; an empty hook is skipped.
void SetRowSaveHook(tRowSaveHook hook) { RowSaveHook() = std::move(hook); }

TfPVR::TfPVR() : TfSoub("fPVR") {}

TfPVR::TfPVR(tDocumentPolicy policy) : TfSoub("fPVRM"), Policy(policy) {}

TfPVR& fPVR() {
    static TfPVR form;
    return form;
}

TfPVR& fPVRM() {
    static TfPVR form(tDocumentPolicy{true});
    return form;
}

TfSK& TfPVR::Items() const { return Policy.PastClosing ? fSKM() : fSK(); }

TfPVH& TfPVR::HeaderEditor() const { return Policy.PastClosing ? fPVHM() : fPVH(); }

std::string TfPVR::RowsFile() const { return Policy.PastClosing ? kPastRowsWork : RowsWorkFile(gUserCode); }

tStockItem ReadItemNow(const std::string& key) { return ReadItemNow(fSK(), key); }

// Reads the item from the data file at the moment of the call, so the figures are those stored
// last. A key not found, a short read or a record that now holds another key gives a blank item,
// which is why CheckItem compares StockKey with the key it asked for; a read error throws.
tStockItem ReadItemNow(TfSK& items, const std::string& key) {
    int n = items.FindItemRecord(key);
    tStockItem item = BlankStockItem(gCashBookMode);
    if (n < 1) return item;
    std::size_t got = 0;
    int64_t offset = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof item);
    if (int error = items.DataFile.ReadAt(&item, sizeof item, offset, got)) throw tIoError(error, items.DataFilePath);
    if (got != sizeof item || StockKey(&item) != key) return BlankStockItem(gCashBookMode);
    return item;
}

// ---- Opening ----

bool TfPVR::OpenRows() {
    Header = HeaderEditor().Header;
    std::string path = DataPath(RowsFile());
    // A work file with content is kept, so rows entered earlier come back; a missing or empty one
    // gets kEditRows empty rows, as later code addresses rows by fixed position.
    if (FileLength(path) < 1) {
        std::vector<tEditRow> rows(kEditRows, EmptyEditRow());
        tHostFile file;
        if (int error = file.Open(path, O_RDWR | O_CREAT | O_TRUNC)) throw tIoError(error, path);
        if (int error = file.WriteAt(rows.data(), rows.size() * sizeof(tEditRow), 0)) throw tIoError(error, path);
    }
    TfSK& items = Items();
    if (Policy.PastClosing) SetUpPastClosingItems(items);
    else items.OpenItemRegister();
    items.EditMode = false;
    std::string title = " " + gDocTitle;
    if (Policy.PastClosing) {
        DeclarePastClosingFields();
        OpenRecordWindow(RowsFile(), title, "   Mezera-Výběr řádku             Esc-Zápis dokladu    "_cp,
                         gDocTitle + " - zápis řádku  "_cp, "  Enter-Skl.položky  "_cp, 1, 9, 113, 31,
                         Rgb(240, 240, 240), clBlack, 1, 12, 99, 15, Rgb(208, 255, 208), clBlack, 1,
                         static_cast<int>(sizeof(tEditRow)), kRowFieldCount, -1);
    } else {
        DeclareFields();
        OpenRecordWindow(RowsFile(), title, "   Mezera-Výběr řádku   F8-Výmaz řádku          Esc-Zápis dokladu    "_cp,
                         gDocTitle + " - zápis řádku  "_cp, "  >Enter-Skl.položky  "_cp, 1, 6, 98, 21, clWhite, clBlack, 2,
                         9, 40, 19, Rgb(208, 255, 208), clBlack, 1, static_cast<int>(sizeof(tEditRow)), kRowFieldCount,
                         -1);
    }
    Caption = title;
    std::vector<int> editable = EditableFields(Kind());
    for (int i = 1; i <= kRowFieldCount; ++i) {
        bool edits = std::find(editable.begin(), editable.end(), i) != editable.end();
        FieldState[static_cast<std::size_t>(i)] = edits ? 1 : 0;
        FieldWrong[static_cast<std::size_t>(i)] = 0;
    }
    // Average prices forbid negative stock outright; otherwise a non-empty job parameter does, and
    // the checks then refuse instead of letting the shortfall through.
    NoNegativeStock = gAveragePrices || !GetJobParamIn(DataPath(""), "SKZAPOR").empty();
    EditMode = true;
    TakenKey.clear();
    GoToRecord(1, 1);
    return true;
}

void TfPVR::DeclareFields() {
    MainBuffer = reinterpret_cast<uint8_t*>(&Row);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    FieldCount = kRowFieldCount;
    tCaptions captions = CaptionsFor(Kind());
    tFieldList& f = FieldDescriptors;
    f.Allocate(kRowFieldCount);
    DefineField(f.Field(1), "Čís.pol.>    "_cp, 1, 1, "P", kNoItem, 0, 0, "");
    DefineField(f.Field(2), Utf8ToCp1250(captions.Quantity), 1, 2, "########.###-R", RowsEditorBlanks(13), 0, 0, "");
    DefineField(f.Field(3), Utf8ToCp1250(captions.Price), 1, 3, "#######.##R", RowsEditorBlanks(10), 0, 0, "");
    DefineField(f.Field(4), "MJ           ", 1, 4, "X", RowsEditorBlanks(4), 0, 0, "");
    DefineField(f.Field(5), Utf8ToCp1250(captions.Amount), 1, 5, "#########.##-R", RowsEditorBlanks(13), 0, 0, "");
    DefineField(f.Field(6), "Název položky "_cp, 1, 6, "X", RowsEditorBlanks(20), 0, 0, "");
    DefineField(f.Field(7), Utf8ToCp1250(captions.Deviation), 1, 7, "########.##-R", RowsEditorBlanks(12), 0, 0, "");
    DefineField(f.Field(8), "Počítadlo    "_cp, 1, 8, "X", " ", 0, 0, "");
}

// A past closing's row editor is one line of boxes under a heading line of the kind.
void TfPVR::DeclarePastClosingFields() {
    DeclareFields();
    // Fields count from 1, so entry 0 is a filler; the columns must agree with the blanks in the
    // heading text below.
    static const int kColumns[] = {0, 4, 15, 30, 42, 48, 63, 85, 97};
    for (int i = 1; i <= kRowFieldCount; ++i) {
        tFieldDescriptor& field = FieldDescriptors.Field(i);
        field.Caption.clear();
        field.Column = static_cast<uint8_t>(kColumns[i]);
        field.Row = 1;
    }
    const char* heading = "";
    if (Kind() == '1' && gAveragePrices)
        heading = "     Čís.pol.    Přij.množ.   Prům. cena  MJ     Přij.částka   Název                               P"_utf8;
    else if (Kind() == '1')
        heading = "     Čís.pol.    Přij.množ.    Poř. cena  MJ     Přij.částka   Název                Cen.odchylka   P"_utf8;
    else if (Kind() == '2' && gAveragePrices)
        heading = "       Čís.pol.   Vyd.množ.   Prům. cena  MJ      Vyd.částka   Název                               P"_utf8;
    else if (Kind() == '2')
        heading = "     Čís.pol.     Vyd.množ.    Skl. cena  MJ      Vyd.částka   Název                               P"_utf8;
    // The single heading replaces the captions cleared above, so the list has one column and
    // RowText must put the whole row into it.
    PresetHeads = true;
    ColumnCount = 1;
    ColumnHeads = {Utf8ToCp1250(heading)};
}

std::string TfPVR::RowText(int n) {
    std::string text = TfSoub::RowText(n);
    if (!Policy.PastClosing) return text;
    std::string line = IntToStrW(n, 2) + ". ";
    // The fields are joined from the texts the base class has just put into ColumnText, so its
    // call must come first; the result replaces column 0.
    for (int i = 1; i <= kRowFieldCount; ++i) line += ColumnText[static_cast<std::size_t>(i - 1)] + "  ";
    ColumnText[0] = line;
    return line;
}

std::string TfPVR::SearchText(int n) {
    if (!Policy.PastClosing) return TfSoub::SearchText(n);
    ReadRecord(n);
    // The list text begins with the row number, so the search takes the item number instead.
    return Row.ItemNo.Get();
}

// Every opening of the row editor starts with the kind's fields wrong: a row is saved only
// after each of them has been checked on this row.
void TfPVR::PresetWrongFlags() {
    for (int i = 1; i <= kRowFieldCount; ++i) FieldWrong[static_cast<std::size_t>(i)] = 0;
    for (int i : EditableFields(Kind())) FieldWrong[static_cast<std::size_t>(i)] = 1;
}

void TfPVR::CloseList() {
    CloseItemCard();
    Items().CloseList();
    TfSoub::CloseList();
}

std::string TfPVR::RecordKey(int position) {
    // The rows carry no key, so the result is empty; what counts is that a position inside the
    // list loads its row into Row.
    if (position >= 1 && position <= RecordCount) ReadRecord(position);
    return {};
}

void TfPVR::ShowFormHelp(int field) {
    if (field >= 0 && field <= kRowPrice) ShowHelpTopic("\\sk\\sk", "Řádek"_cp);
}

// ---- Editor fields ----

std::string TfPVR::BoxText(int field) const { return FieldBoxText(*this, field); }

void TfPVR::SetBox(int field, const std::string& text) { SetFieldBox(*this, field, text); }

// A row the copy or the storno prepared holds the item's whole stock and an unrounded average
// price: what is computed from its fields takes their figures, not the texts they show, and
// what is computed is kept whole.
double TfPVR::Number(int field) const { return FieldFigure(field, BoxText(field)); }

void TfPVR::SetNumber(int field, double value) { SetBox(field, PutFieldFigure(field, value)); }

void TfPVR::Refuse(int field, const std::string& message) {
    Messages().ShowWarning(message);
    // Flag 1 is what EditRecord looks for after the editor closes: a refused field keeps the row
    // from being written.
    FieldWrong[static_cast<std::size_t>(field)] = 1;
}

void TfPVR::FieldExit(int field, std::string& text) {
    TfSoub::FieldExit(field, text);
    CheckRowField(field, text);
}

void TfPVR::FieldChanged(int field, std::string& text) {
    if (field == kRowItem) {
        TfSK& items = Items();
        std::string warehouse = Header.Warehouse.Get();
        // A number in the field is the clerk's: the register opens on it; on the item taken
        // last only when the field is left empty.
        std::string key = text == kNoItem && !TakenKey.empty() ? TakenKey : warehouse + text;
        items.ReopenDataFile();
        items.GoToRecord(std::abs(items.SearchKey(key)), 3);
        items.ShowModal();
        if (items.CurrentRecord >= 1 && items.CurrentRecord <= items.RecordCount) {
            items.ReadRecord(items.CurrentRecord);
            // An item of another warehouse is passed over without a message: the text stays as it
            // was and FieldExit checks that.
            if (items.Item.Warehouse.Get() == warehouse) {
                text = items.Item.ItemNo.Get();
                SetBox(kRowItem, text);
                FieldWrong[kRowItem] = 0;
                TakenKey = StockKey(&items.Item);
            }
        }
    }
    FieldExit(field, text);
}

void TfPVR::PutScannedCode(int editorField) {
    if (Policy.PastClosing) return;  // a past closing takes no scanned code
    if (editorField == kRowItem) ScannedCode = CodeText;
    TfSoub::PutScannedCode(editorField);
}

void TfPVR::CheckRowField(int field, std::string& text) {
    switch (field) {
    case kRowItem: CheckItem(text); break;
    case kRowQuantity: CheckQuantity(text); break;
    case kRowPrice: CheckPrice(text); break;
    case kRowAmount: CheckAmount(text); break;
    default: break;
    }
}

// The other row of the document that holds the item, or 0.
int TfPVR::RowHolding(const std::string& item, int except) {
    // The rows are read from the file, so the one open in the editor must be left out through
    // except; unreadable rows are passed over.
    for (int n = 1; n <= RecordCount && n <= kEditRows; ++n) {
        if (n == except) continue;
        tEditRow row;
        std::size_t got = 0;
        if (DataFile.ReadAt(&row, sizeof row, static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof row), got) != 0 ||
            got != sizeof row)
            continue;
        if (row.ItemNo.Get() == item) return n;
    }
    return 0;
}

void TfPVR::EmptyRowInEditor() {
    // UnpackRecord works from Row, so Row is emptied for the call and then put back: the editor
    // shows an empty row while the stored one is unchanged.
    tEditRow saved = Row;
    Row = EmptyEditRow();
    UnpackRecord();
    Row = saved;
    ValuesToEditor();
    OthersIssue = 0;
}

// A scanned code: the first item of the document's warehouse whose bar code begins with it,
// in the sorted part from the warehouse's first item, then in the appended tail.
bool TfPVR::FindScannedItem(const std::string& code, std::string& itemNo) {
    TfSK& items = Items();
    items.ReopenDataFile();
    std::string warehouse = Header.Warehouse.Get();
    auto matches = [&](const tStockItem& item) {
        return item.Warehouse.Get() == warehouse && item.BarCode.Get().compare(0, code.size(), code) == 0;
    };
    // With 100 records of which 5 are unsorted, the walk covers 1 to 95 and the tail 96 to 100. A
    // result below 1 from FindRecord skips the walk, but the tail is still searched.
    int sorted = items.RecordCount - items.UnsortedCount;
    int first = items.FindRecord(warehouse);
    for (int p = first; p >= 1 && p <= sorted; ++p) {
        items.ReadRecord(p);
        // In the sorted part a warehouse's items lie together, so the first of another warehouse
        // ends the walk; the tail has no order and is read to the end.
        if (items.Item.Warehouse.Get() != warehouse) break;
        if (matches(items.Item)) return itemNo = items.Item.ItemNo.Get(), true;
    }
    for (int p = std::max(sorted + 1, 1); p <= items.RecordCount; ++p) {
        items.ReadRecord(p);
        if (matches(items.Item)) return itemNo = items.Item.ItemNo.Get(), true;
    }
    return false;
}

// Runs in a fixed order: scanned code, empty number, duplicate row, item, other workstations, and
// then the row's fields. A refusal leaves the flag at 1; the end sets it to 0, so the row may be
// saved.
void TfPVR::CheckItem(std::string& text) {
    char kind = Kind();
    int row = CurrentRecord;
    if (!ScannedCode.empty()) {
        std::string code = TrimRightBlanks(ScannedCode), itemNo;
        ScannedCode.clear();
        if (FindScannedItem(code, itemNo)) {
            text = itemNo;
            SetBox(kRowItem, text);
            if (!IsNonZero(Number(kRowQuantity))) SetNumber(kRowQuantity, 1);
        }
    }
    // Amount and deviation belong to the item checked before, and a leftover amount would enter
    // the new average price in ComputeAmount.
    if (kind == '1') {
        SetNumber(kRowDeviation, 0);
        SetNumber(kRowAmount, 0);
    }
    if (text == kNoItem) {
        for (int field : {kRowQuantity, kRowPrice, kRowAmount, kRowDeviation}) SetNumber(field, 0);
        SetBox(kRowUnit, RowsEditorBlanks(4));
        SetBox(kRowName, RowsEditorBlanks(20));
        SetBox(kRowCounter, " ");
        OthersIssue = 0;
        // An emptied number makes a free row: the flags are cleared because no other field has
        // anything to check, and EditRecord can save it.
        for (int field : {kRowItem, kRowQuantity, kRowPrice, kRowAmount}) FieldWrong[static_cast<std::size_t>(field)] = 0;
        return;
    }
    // At average prices each row is computed from the stored stock without the document's other
    // rows, so a second row of the item would start from figures that leave out the first.
    if (gAveragePrices) {
        if (int other = RowHolding(text, row)) {
            Refuse(kRowItem, "Položka "_cp + text + " je už uvedena na řádku "_cp + IntToStrW(other, 2));
            EmptyRowInEditor();
            return;
        }
    }
    std::string key = Header.Warehouse.Get() + text;
    tStockItem item = ReadItemNow(Items(), key);
    if (StockKey(&item) != key) return Refuse(kRowItem, "Položka "_cp + text + " nenalezena"_cp);
    if (item.MovedFlag.Get() == "Z") return Refuse(kRowItem, "Položka "_cp + text + " byla zrušena"_cp);
    OthersIssue = 0;
    // A past closing's copy knows no rows being entered; its pending fields are history.
    if (!Policy.PastClosing && (IsNonZero(item.PendingReceipt) || IsNonZero(item.PendingIssue))) {
        TfSK& items = Items();
        items.OwnSlot = SlotImage(row, text, 0);
        TfSK::tMonitorAnswer answer;
        {
            // The lock ends with this block, so other workstations do not wait while a refusal is
            // on the screen.
            tFileLock lock(DataPath(kRowsEditorMonitorFile), "W");
            answer = items.QueryMovementMonitor();
        }
        if (answer.OtherFound) return Refuse(kRowItem, ConflictMessage(text, answer.Other));
        // The pending issue includes what this row registered earlier, which must not count
        // against itself: 10 pending with 4 of its own leave 6 for the others. Own counts when it
        // is for this item and an issue.
        bool ownOnItem = answer.OwnFound && answer.Own.ItemNo.Get() == text && answer.Own.Kind.Get()[0] == '2';
        if (kind == '2') OthersIssue = item.PendingIssue - (ownOnItem ? static_cast<double>(answer.Own.Quantity) : 0.0);
    }
    if (kind == '3') {
        // A revaluation covers the item's whole stock, so a second row would revalue it twice
        // under either valuation.
        if (int other = RowHolding(text, row)) {
            Refuse(kRowItem, "Položka "_cp + text + " je už uvedena na řádku "_cp + IntToStrW(other, 2));
            EmptyRowInEditor();
            return;
        }
        SetNumber(kRowQuantity, item.Quantity);
    }
    // TakeItem must come first: ComputeAmount multiplies by the StockPrice it sets.
    TakeItem(item);
    ComputeAmount();
    double amount = Number(kRowAmount);
    if ((kind == '2' || kind == '3') && std::fabs(amount) > kMaxRowAmount)
        return Refuse(kRowItem, "Příliš velká částka na řádku"_cp);
    TakenKey = key;
    FieldWrong[kRowItem] = 0;
    if (Policy.PastClosing) return;
    ShowItemCard(item, *this);
}

void TfPVR::TakeItem(const tStockItem& item) {
    char kind = Kind();
    // StockPrice is rounded to two places for the amounts, while at average prices the field gets
    // the item's price unrounded.
    StockPrice = RowsEditorRound2(item.Price);
    StockQuantity = item.Quantity;
    StockValue = item.Value;
    if (gAveragePrices) SetNumber(kRowPrice, item.Price);
    else if (kind == '2' || (kind == '1' && !IsNonZero(Number(kRowPrice)))) SetNumber(kRowPrice, StockPrice);
    SetBox(kRowUnit, item.Unit.Get());
    SetBox(kRowName, item.Name1.Get().substr(0, 20));
    SetBox(kRowCounter, CounterOf(item.Group.Get()));
}

// The amount of the row as its kind and the valuation make it (a receipt at average prices
// gives the new average price instead).
void TfPVR::ComputeAmount() {
    double quantity = Number(kRowQuantity), price = Number(kRowPrice), amount = Number(kRowAmount);
    switch (Kind()) {
    // The old value less the new one: 5 pieces from 10.00 to 12.00 give 50.00 - 60.00 = -10.00.
    case '3': amount = Times(StockPrice, quantity) - Times(quantity, price); break;
    case '2':
        amount = Times(StockPrice, quantity);
        // An issue of the whole stock takes the whole value, so no rounding remainder stays on an
        // empty item: 3 pieces worth 10.00 at 3.33 give 10.00 and not 9.99.
        if (gAveragePrices && RowsEditorRound2(StockQuantity - quantity) == 0) amount = StockValue;
        break;
    default:
        if (!gAveragePrices) {
            amount = Times(quantity, price);
        } else if (IsNonZero(amount) || IsNonZero(quantity)) {
            // 10 pieces worth 100.00 and a receipt of 5 for 80.00 give 180.00 / 15 = 12.00. The
            // sum is tested first because it is the divisor.
            if (RowsEditorRound2(StockQuantity + quantity) != 0) {
                SetNumber(kRowPrice, NewAveragePrice(StockValue + amount, StockQuantity + quantity));
            } else {
                SetNumber(kRowPrice, StockPrice);
                // A stock brought to zero has no average, so the price stays and the receipt takes
                // off the value that is left.
                amount = -StockValue;
            }
        }
        break;
    }
    SetNumber(kRowAmount, amount);
}

void TfPVR::CheckQuantity(const std::string& text) {
    double quantity = FieldFigure(kRowQuantity, text);
    bool withItem = BoxText(kRowItem) != kNoItem;
    if (std::fabs(quantity) > kMaxQuantity) return Refuse(kRowQuantity, "Příliš velké množství"_cp);
    if (Kind() == '1') {
        if (NoNegativeStock) {
            // Quantity and amount must point the same way, or the new average would mix goods
            // added with value removed.
            if (gAveragePrices && OppositeSigns(Number(kRowAmount), quantity))
                return Refuse(kRowQuantity, "Chybné množství"_cp);
            // A receipt may be negative, but then not by more than the stock holds.
            if (RowsEditorRound2(StockQuantity + quantity) < 0) return Refuse(kRowQuantity, "Příjem do mínusu"_cp);
            if (gAveragePrices) ComputeAmount();
        }
        if (!gAveragePrices) {
            double price = Number(kRowPrice);
            // The goods enter at the stock price and the rest is deviation: 10 pieces bought at
            // 5.50 with a stock price of 5.00 give the amount 50.00 and the deviation 5.00.
            SetNumber(kRowAmount, Times(StockPrice, quantity));
            SetNumber(kRowDeviation, RowsEditorRound2(RoundCurr4(Currency::FromDouble(quantity * price - StockPrice * quantity)).ToDouble()));
            // Zero is refused for a row with an item; at average prices a receipt may have value
            // without quantity, so the test is in this branch.
            if (!IsNonZero(quantity) && withItem) return Refuse(kRowQuantity, "Nulové množství"_cp);
        }
    } else if (Kind() == '2') {
        // Stock 20, others' issues 6 and a quantity of 15 leave -1: refused, or let through when
        // negative stock is allowed.
        double available = RowsEditorRound2(StockQuantity - OthersIssue - quantity);
        if (available < 0 && NoNegativeStock) return Refuse(kRowQuantity, Shortfall(available, BoxText(kRowUnit)));
        double amount = Times(StockPrice, quantity);
        if (gAveragePrices && RowsEditorRound2(StockQuantity - quantity) < 0.01) amount = StockValue;
        SetNumber(kRowAmount, amount);
        if (!IsNonZero(quantity) && withItem) return Refuse(kRowQuantity, "Nulové množství"_cp);
    }
    if (std::fabs(Number(kRowAmount)) > kMaxRowAmount) return Refuse(kRowQuantity, "Příliš velká částka na řádku"_cp);
    FieldWrong[kRowQuantity] = 0;
    if (Kind() == '2') CloseItemCard();
}

void TfPVR::CheckPrice(const std::string& text) {
    double price = FieldFigure(kRowPrice, text), quantity = Number(kRowQuantity);
    if (Kind() == '1') {
        // The purchase price moves the deviation alone; the amount stays at the stock price.
        SetNumber(kRowAmount, Times(StockPrice, quantity));
        SetNumber(kRowDeviation, RowsEditorRound2(RoundCurr4(Currency::FromDouble(quantity * price - StockPrice * quantity)).ToDouble()));
    } else {
        SetNumber(kRowAmount, Times(StockPrice, quantity) - Times(quantity, price));
    }
    if (std::fabs(Number(kRowAmount)) > kMaxRowAmount) return Refuse(kRowPrice, "Příliš velká částka na řádku"_cp);
    WarnOnLastRow();
    bool withItem = BoxText(kRowItem) != kNoItem;
    // A zero or negative price is refused for a row with an item, except where the header's
    // warehouse account is six zeros.
    if (RowsEditorRound2(price) <= 0 && withItem && HeaderEditor().WarehouseAccount != "000000")
        return Refuse(kRowPrice, "Chybná pořizovací cena"_cp);
    FieldWrong[kRowPrice] = 0;
    CloseItemCard();
}

void TfPVR::CheckAmount(std::string& text) {
    double amount = FieldFigure(kRowAmount, text), quantity = Number(kRowQuantity);
    // When the receipt empties the stock, the typed amount is replaced by the value left with a
    // minus, as an item without quantity may keep no value: 10 pieces worth 100.00 and a quantity
    // of -10 give -100.00.
    if (RowsEditorRound2(StockQuantity + quantity) < 0.01) amount = -StockValue;
    SetNumber(kRowAmount, amount);
    text = BoxText(kRowAmount);
    SetNumber(kRowDeviation, 0);
    if (std::fabs(amount) > kMaxRowAmount) return Refuse(kRowAmount, "Příliš velká částka na řádku"_cp);
    if (IsNonZero(amount) || IsNonZero(quantity)) {
        double price = RowsEditorRound2(StockQuantity + quantity) != 0
                           ? NewAveragePrice(StockValue + amount, StockQuantity + quantity)
                           : StockPrice;
        SetNumber(kRowPrice, price);
    }
    WarnOnLastRow();
    if (OppositeSigns(amount, quantity)) return Refuse(kRowAmount, "Chybná hodnota"_cp);
    FieldWrong[kRowAmount] = 0;
    CloseItemCard();
}

void TfPVR::WarnOnLastRow() {
    if (CurrentRecord == kLastRow) Messages().ShowWarning("Pozor - toto je poslední řádek dokladu"_cp);
}

// ---- The stock check and the registration ----

tMovementSlot TfPVR::SlotImage(int row, const std::string& item, double quantity) const {
    tMovementSlot slot;
    slot.User.Set((gUserCode + "  ").substr(0, 2));
    slot.Row = row;
    slot.Warehouse.Set(Header.Warehouse.Get());
    slot.ItemNo.Set(item);
    slot.Kind.Set(Header.MovementKind.Get());
    slot.Quantity = quantity;
    return slot;
}

// Whether the row may stand against the item as the file holds it now and against the other
// workstations' slots. The caller holds "skmon.dta"; refusal is shown after it lets go.
bool TfPVR::StockVerdict(int row, const tEditRow& edit, std::string& refusal) {
    if (IsFreeRow(edit)) return true;
    std::string item = edit.ItemNo.Get();
    tStockItem stock = ReadItemNow(Items(), Header.Warehouse.Get() + item);
    double quantity = edit.Quantity;
    std::string unit = edit.Unit.Get();
    // With nothing pending no other entry touches the item, so the stock alone decides and the
    // monitor is not asked.
    if (Policy.PastClosing || (!IsNonZero(stock.PendingReceipt) && !IsNonZero(stock.PendingIssue))) {
        double left = static_cast<double>(stock.Quantity) - quantity;
        if (Kind() == '2' && NoNegativeStock && RowsEditorRound2(left) < 0) {
            refusal = Shortfall(left, unit);
            return false;
        }
        return true;
    }
    TfSK& items = Items();
    items.OwnSlot = SlotImage(row, item, 0);
    TfSK::tMonitorAnswer answer = items.QueryMovementMonitor();
    if (answer.OtherFound) {
        refusal = ConflictMessage(item, answer.Other);
        return false;
    }
    // Receipts and revaluations have no shortfall to test; the absence of a conflicting entry is
    // enough.
    if (Kind() != '2') return true;
    bool ownOnItem = answer.OwnFound && answer.Own.ItemNo.Get() == item && answer.Own.Kind.Get()[0] == '2';
    // The row's own earlier registration is taken out of the pending issue, or changing 4 to 5
    // would count 9.
    double others = static_cast<double>(stock.PendingIssue) - (ownOnItem ? static_cast<double>(answer.Own.Quantity) : 0.0);
    double available = RowsEditorRound2(static_cast<double>(stock.Quantity) - others - quantity);
    if (available < 0 && NoNegativeStock) {
        refusal = Shortfall(available, unit);
        return false;
    }
    return true;
}

// Checks, registers and writes the row in one hold of "skmon.dta". False (nothing written or
// registered) with the reason when the check refused it.
bool TfPVR::SaveRowChecked(int row, const tEditRow& edit, std::string& refusal) {
    if (Policy.PastClosing) {
        // Nothing to register: nobody else enters rows into this copy.
        if (!StockVerdict(row, edit, refusal)) return false;
        Row = edit;
        WriteRecord(row);
    } else {
        // Letting go between check and registration would let another workstation issue the same
        // stock.
        tFileLock lock(DataPath(kRowsEditorMonitorFile), "W");
        if (!StockVerdict(row, edit, refusal)) return false;
        if (RowSaveHook()) RowSaveHook()(tRowSavePoint::Checked, row);
        TfSK& items = Items();
        // A revaluation registers 1 instead of its quantity, which is the whole stock and no
        // movement; a free row registers 0 and so claims nothing.
        double quantity = Kind() == '3' ? 1.0 : static_cast<double>(edit.Quantity);
        items.OwnSlot = SlotImage(row, edit.ItemNo.Get(), IsFreeRow(edit) ? 0.0 : quantity);
        items.UpdateMovementMonitor(1, [&] { WriteRowDurably(row, edit); });
    }
    DataChanged = true;
    return true;
}

// The posting takes each edit row's quantity off its item's pending field: the row goes to the
// disk at the point the monitor gives it, never ahead of its quantity.
void TfPVR::WriteRowDurably(int row, const tEditRow& edit) {
    Row = edit;
    WriteRecord(row);
    if (int error = DataFile.Sync()) throw tIoError(error, DataFile.HostPath());
}

void TfPVR::EditRecord() {
    if (CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    int row = CurrentRecord;
    ReopenDataFile();
    ReadRecord(row);
    UnpackRecord();
    SaveOriginalValues();
    // Figures of the row edited before must not leak into the checks; they stay zero until
    // CheckItem takes the item.
    StockPrice = StockQuantity = StockValue = OthersIssue = 0;
    for (;;) {
        // The flags are set again on each pass, so a refused save makes the fields pass their
        // checks once more, with the item read anew.
        PresetWrongFlags();
        ShowRecordEditor();
        CloseItemCard();
        if (EditorCancelledFlag) return;
        for (int i = 1; i <= kRowFieldCount; ++i)
            if (FieldWrong[static_cast<std::size_t>(i)] == 1) return;
        PackRecord();
        std::string refusal;
        // A refusal is shown after SaveRowChecked has let go of the lock, then the editor opens
        // again.
        if (SaveRowChecked(row, Row, refusal)) break;
        Messages().ShowWarning(refusal);
    }
    // The totals are read from the file, so the row must be written first; MoveToNextRow then
    // warns from the header this renews.
    UpdateDocument();
    MoveToNextRow(row);
}

void TfPVR::DeleteRecord(int) {
    if (Policy.PastClosing || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    int row = CurrentRecord;
    ReopenDataFile();
    ReadRecord(row);
    std::string refusal;
    bool accepted = false;
    {
        tFileLock lock(DataPath(kRowsEditorMonitorFile), "W");
        // Deleting is checked like saving, so a row whose item another workstation is working on
        // stays.
        accepted = StockVerdict(row, Row, refusal);
        if (accepted) {
            TfSK& items = Items();
            // An image without item and with quantity 0 takes the place of the row's entry, so the
            // row claims no stock any more.
            items.OwnSlot = SlotImage(row, kNoItem, 0);
            items.UpdateMovementMonitor(1, [&] { WriteRowDurably(row, EmptyEditRow()); });
        }
    }
    if (!accepted) return Messages().ShowWarning(refusal);
    DataChanged = true;
    UpdateDocument();
    MoveToNextRow(row);
}

// The code entry: the item of a scanned or typed bar code, with the quantity asked, saved as
// any row of the document.
void TfPVR::FindByCode() {
    if (Policy.PastClosing || CurrentRecord < 1 || CurrentRecord > RecordCount) return;
    int row = CurrentRecord;
    TfSK& items = Items();
    items.CodeText = CodeText;
    // Zero stands for no choice, so a search that picks no item ends the entry at the range test
    // below.
    items.CurrentRecord = 0;
    items.FindByCode();
    if (items.CurrentRecord < 1 || items.CurrentRecord > items.RecordCount) return;
    items.ReadRecord(items.CurrentRecord);
    tStockItem item = items.Item;
    if (item.Warehouse.Get() != Header.Warehouse.Get())
        return Messages().ShowWarning("Položka "_cp + item.ItemNo.Get() + " nenalezena"_cp);
    std::string typed(12, ' ');  // an empty default would show no box to type into
    if (!PromptText(10, 10, "Množství: "_cp, typed)) return;
    double quantity = StrToReal(typed);
    tEditRow edit = EmptyEditRow();
    edit.ItemNo.Set(item.ItemNo.Get());
    edit.Quantity = quantity;
    edit.Price = item.Price;
    edit.Amount = Times(quantity, item.Price);
    edit.Unit.Set(item.Unit.Get());
    edit.Name.Set(item.Name1.Get().substr(0, 20));
    std::string refusal;
    if (!SaveRowChecked(row, edit, refusal)) return Messages().ShowWarning(refusal);
    UpdateDocument();
    MoveToNextRow(row);
}

// ---- The document ----

tDocumentTotals TfPVR::RecomputeTotals() {
    // The sums come from the file and not from running totals, so a changed or deleted row needs
    // no correction of the old sum.
    tDocumentTotals totals;
    bool revaluation = Kind() == '3';
    for (int n = 1; n <= RecordCount && n <= kEditRows; ++n) {
        tEditRow row;
        std::size_t got = 0;
        int64_t offset = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof row);
        // A read error throws, because a total with a row left out would go into the header; a
        // short read counts as no row.
        if (int error = DataFile.ReadAt(&row, sizeof row, offset, got)) throw tIoError(error, DataFilePath);
        if (got != sizeof row || IsFreeRow(row)) continue;
        // Counted exactly when the posting posts it.
        if (!revaluation && IsZeroRow(row)) continue;
        if (!gAveragePrices) totals.Deviation += row.PriceDeviation;
        totals.Amount += row.Amount;
        ++totals.Rows;
        std::string counter = row.Counter.Get();
        // Counter "3" adds to index 2; a blank adds to none.
        if (counter >= "1" && counter <= "4") totals.Counters[static_cast<std::size_t>(counter[0] - '1')] += row.Quantity;
    }
    return totals;
}

void TfPVR::UpdateDocument() {
    tDocumentTotals totals = RecomputeTotals();
    TfPVH& head = HeaderEditor();
    // The header editor owns the header: it is stored there first and then copied back, so both
    // editors hold the same totals.
    head.Header.Amount = totals.Amount;
    head.Header.RowCount = static_cast<uint16_t>(totals.Rows);
    head.Header.PriceDeviation = totals.Deviation;
    head.StoreHeader();
    head.UnpackRecord();
    if (head.EditorForm) head.ValuesToEditor();
    Header = head.Header;
    // The stored counters are read anew, as other documents may have moved them; the document's
    // own come on top: 120 stored and 5 here show 125.
    head.RereadWarehouseState();
    std::array<double, 4> counters{};
    for (std::size_t i = 0; i < 4; ++i) {
        double stored = Kind() == '1' ? head.State.ReceiptCounter[i] : head.State.IssueCounter[i];
        counters[i] = stored + totals.Counters[i];
    }
    if (Kind() == '1' || Kind() == '2') DocumentEntryView().ShowCounters(Kind() == '1', counters);
    DocumentEntryView().RedrawStatus();
}

void TfPVR::MoveToNextRow(int row) {
    // After the last row the editor goes round to row 1.
    GoToRecord(row >= kLastRow ? 1 : row + 1, 3);
    double amount = Header.Amount, deviation = Header.PriceDeviation;
    // Totals over the limit are reported and not refused: the row is already written. The header
    // must be the one UpdateDocument has just renewed.
    if (std::fabs(amount) > 999999999) Messages().ShowWarning("Příliš velká celková částka"_cp);
    if (std::fabs(deviation) > kMaxRowAmount) Messages().ShowWarning("Příliš velká celková cenová odchylka"_cp);
}
