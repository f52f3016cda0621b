/*
 * Finds an item by its warehouse and number key, hands out its name or price, and rewrites the
 * open item file in one of six orders. OpenItemFile has to come first: it ties Item to the
 * window's buffer, and the lookups, RecordKey and the warehouse change leave their record in that
 * one Item. SortItemFile hands SortItemFileOf a key, a drop rule and a step to run under the lock,
 * then takes over the new record count. The sort and the warehouse change both reset Search, since
 * record numbers or keys have changed under it.
 */
#include "stock/item_lookup.h"

#include "framework/data_file.h"
#include "framework/help_calls.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_fields.h"
#include "stock/item_file_sort.h"
#include "stock/warehouse_codes.h"

#include <cstring>

namespace {
const tColor kListColour = Rgb(208, 208, 255);
const tColor kEditorPaper = Rgb(208, 255, 208);

std::string WithoutBlanks(const std::string& text) {
    std::string s;
    for (char c : text)
        if (c != ' ') s += c;
    return s;
}

// The key of a record in the lookup's re-sort orders (at most 14 characters).
std::string LookupSortKey(const tStockItem& item, int order) {
    // Names and bar codes count only by their first 14 characters; two names alike that far get
    // equal keys and keep their file order.
    switch (order) {
    case 1: return Padded(item.ItemNo);
    case 2: return Padded(item.Name1).substr(0, 14);
    case 3: return Padded(item.BarCode).substr(0, 14);
    case 4: return SwapDate6(Padded(item.LastReceipt));
    case 5: return SwapDate6(Padded(item.LastIssue));
    default: return StockKey(&item);
    }
}
}  // namespace

std::string NewItemsLabel(int appended) {
    return "Nové položky:  "_cp + FormatPicD("###@", appended) + "      Uzávěrka:  "_cp + gSelectedClosingNo;
}

void ShowItemHelp(int field) {
    static const char* const topics[] = {
        "Aktualizace skladových položek"_utf8, "Sklad*", "Skladová položka"_utf8, "Název skladové"_utf8,
        "Nomenklatura skladové položky"_utf8, "", "Měrná jednotka skladové položky"_utf8, "Skladová cena"_utf8, "",
        "Prodejní cena"_utf8, "Prodejní cena"_utf8, "Číslo sazby DPH"_utf8, "Označení skladové položky"_utf8, "", "",
        "Minimální a maximální množství"_utf8, "Minimální a maximální množství"_utf8, "", "", "Název skladové"_utf8,
        "Čárový"_utf8, "Skupina", "Dny expirace", "Účet tržeb"_utf8, "Středisko tržeb"_utf8};
    // Fields outside 0 to 24 and those with an empty topic, such as 5 or 8, open no help.
    if (field < 0 || field >= static_cast<int>(std::size(topics)) || topics[field][0] == 0) return;
    ShowHelpTopic("\\sk\\sk", Utf8ToCp1250(topics[field]));
}

TfSK3::TfSK3(std::string name) : TfSoub(std::move(name)) {
    static const char* const entries[] = {"Dle skladu a položky"_utf8, "Dle položky"_utf8, "Dle názvu"_utf8, "Dle EANu",
                                          "Dle příjmu"_utf8, "Dle výdeje"_utf8};
    // The menu items stand in the order of the captions above, and the position becomes SortOrder:
    // the third, "Dle názvu", gives 2. The handler captures order by value because the loop
    // variable is gone when it runs.
    tMenuItem* items[] = {&A1, &b1, &c1, &d1, &e1, &f1};
    for (int order = 0; order < 6; ++order) {
        items[order]->Caption = Utf8ToCp1250(entries[order]);
        items[order]->OnClick = [this, order](tMenuItem&) { ChooseOrder(order); };
    }
    g1.Caption = "Změna skladu"_cp;
    g1.OnClick = [this](tMenuItem&) { ChangeWarehouse(); };
}

void TfSK3::OpenItemFile(const std::string& fileName) {
    MainBuffer = reinterpret_cast<uint8_t*>(&Item);
    DisplayBuffer = reinterpret_cast<uint8_t*>(&Shown);
    tItemFieldStyle style;
    style.Lookup = true;
    DeclareItemFields(*this, style);
    ColumnHeads = ItemColumnTitles(false, false);
    ColumnCount = kItemFieldCount;
    PresetHeads = true;
    CounterSetup = kCounterSetup;
    // The popup opens only after Ctrl+F2.
    PopupMenu = nullptr;
    // ShowStoredReports turns these on again together with the popup; hiding them at each opening
    // undoes what an earlier use of the same form left visible.
    for (tMenuItem* item : {&A1, &b1, &c1, &d1, &e1, &f1, &g1}) item->Visible = false;
    OpenRecordWindow(fileName, "Ravoro", "", " Skladová položka "_cp, " F2-zápis  Enter-Číselník Esc-nic "_cp, 1, 1,
                     114, 25, kListColour, clBlack, 49, 9, 94, 26, kEditorPaper, clBlack, 99999,
                     kStockItemSize + kWithSortIndexes, kItemFieldCount, -1);
    Caption = "Skladové položky "_cp;
    PackRecord();
    // Taken after PackRecord, so this is the empty record as the window packs it; FindItem puts it
    // into Item on a miss.
    Blank = Item;
    SortOrder = 0;
    Search.Reset();
}

// Overwrites Item, so a caller that still needs the item found before must copy it first.
std::string TfSK3::RecordKey(int position) {
    ReadRecord(position);
    return StockKey(&Item);
}

int TfSK3::FindItem(const std::string& key) {
    // MainBuffer is Item itself, so a hit fills Item without a further read.
    int found = FindInItemFile(*this, Search, key, MainBuffer);
    if (found < 1) {
        // Without this a miss would leave the previously found item in Item, and FindItemName
        // would return its name.
        Item = Blank;
        return -1;
    }
    return found;
}

std::string TfSK3::FindItemName(const std::string& key) {
    FindItem(key);
    return Item.Name1.Get();
}

// 0 stands for a missing item, an unknown price code and a true zero price alike. Blanks are
// dropped from the code, so "P1 " and "P 1" both give sales price 1.
double TfSK3::FindItemPrice(const std::string& key, const std::string& priceCode) {
    if (FindItem(key) < 1) return 0;
    std::string code = WithoutBlanks(priceCode);
    if (code == "P1") return Item.SalesPrice1;
    if (code == "P2") return Item.SalesPrice2;
    if (code == "S") return Item.Price;
    return 0;
}

bool TfSK3::SortItemFile(const std::function<bool(int record, const tStockItem& item)>& leaveOut) {
    // An empty file counts as sorted and is not touched.
    if (RecordCount < 1) return true;
    bool itemFile = IsCurrentItemFile(*this);
    // The sort drops records marked "Z", and an unfinished closing leaves such marks on items that
    // are not cancelled; sorting now would lose them.
    if (itemFile && ClosingUnfinished()) {
        Messages().ShowMessage("Nedokončena uzávěrka skladů -> nelze třídit"_cp);
        return false;
    }
    CloseSortIndexes();
    tItemSort sort;
    int order = SortOrder;
    sort.Prepare = [order](tStockItem& item, bool& keep) {
        keep = item.MovedFlag.Get() != "Z";
        std::string key = LookupSortKey(item, order);
        // The sort needs keys of one length, so shorter ones, such as an item number or a date,
        // are filled with blanks.
        key.resize(kStockKeyLength, ' ');
        return key;
    };
    sort.FailureText = "Třízení skončilo chybou "_cp;
    sort.LeaveOut = leaveOut;
    // The sort indexes of sk03.dta would no longer fit its records; bar-code scanning needs
    // them again only after the register's next sort or leave.
    if (itemFile) sort.Started = [this](int) { RemoveSortIndexes(*this); };
    int records = 0;
    tItemSortResult result = SortItemFileOf(*this, sort, records);
    if (result == tItemSortResult::Refused) Messages().ShowMessage("Se souborem se pracuje"_cp);
    // A failed sort has already shown its own message, so only the refusal is reported here.
    if (result != tItemSortResult::Sorted) return false;
    // Only order 0 puts the file in key order, so only then are the appended records truly merged
    // and their counter cleared.
    if (order == 0 && !CounterKey.empty()) ClearAppendCounter(CounterKey);
    RecordCount = records;
    UnsortedCount = 0;
    SortedCount = order == 0 ? RecordCount : SortedCount;
    Search.Reset();
    return true;
}

void TfSK3::ChooseOrder(int order) {
    SortOrder = order;
    SortItemFile();
    // The sort may have dropped records: with the cursor on 10 and 7 records left, the list goes
    // to 7. An empty file gives 0.
    GoToRecord(std::min(std::max(CurrentRecord, 1), RecordCount), 0);
}

void TfSK3::ChangeWarehouse() {
    std::string warehouse = "00000";
    // The prompt starts with "00000", which below means no change, so confirming it untouched
    // alters nothing.
    if (!PromptText(10, 10, "Sklad", warehouse)) return;
    // Brought to exactly five characters, the width of the warehouse in the key: "12" becomes "12"
    // and three blanks, a longer text is cut.
    warehouse = (warehouse + "     ").substr(0, 5);
    if (warehouse == "00000") return;
    bool onlyMarked = MarkedCount > 0;
    for (int n = 1; n <= RecordCount; ++n) {
        if (onlyMarked && !IsMarked(n)) continue;
        LoadRecord(n);
        Item.Warehouse.Set(warehouse);
        StoreRecord(n);
        // The mark goes only after its record is stored, and onlyMarked was fixed before the loop,
        // so clearing the last mark does not make the loop take all records.
        if (onlyMarked) UnmarkRecord(n);
    }
    Search.Reset();
    GoToRecord(CurrentRecord, 0);
}

void TfSK3::AfterRowsDrawn() { lhled.Caption = NewItemsLabel(UnsortedCount); }

void TfSK3::ShowFormHelp(int field) { ShowItemHelp(field); }

void TfSK3::ShowStoredReports(int) {
    PopupMenu = &PopupMenu1;
    for (tMenuItem* item : {&A1, &b1, &c1, &d1, &e1, &f1, &g1}) item->Visible = true;
}

// Columns 1 and 2 are the key itself and return to the file's own order; columns without an index
// do nothing.
void TfSK3::SortByColumn(int column) {
    switch (column) {
    case 3: UseSortIndex(1); break;
    case 4: UseSortIndex(2); break;
    case 12: UseSortIndex(3); break;
    case 1: case 2: UseNaturalOrder(0); break;
    default: break;
    }
}

bool TfSK3::SortIndexUsable(int k) { return UseItemIndexFromFile(*this, DataFile, k); }

void TfSK3::FieldChanged(int field, std::string& text) {
    if (field != kFieldWarehouse || gCashBookMode) return;
    std::string code = text;
    // The choice works on a copy, so text stays as typed when nothing is picked; a picked code
    // also clears the field's error mark.
    if (PickWarehouse(code, false)) {
        text = code;
        FieldWrong[kFieldWarehouse] = 0;
    }
}

// Each instance is built at its first call and keeps its own Item, SortOrder and Search, so a
// lookup in one leaves the others' items alone.
TfSK3& fSK3() {
    static TfSK3 form("fSK3");
    return form;
}
TfSK3& fSK3_2() {
    static TfSK3 form("fSK3_2");
    return form;
}
TfSK3& fSK3_3() {
    static TfSK3 form("fSK3_3");
    return form;
}
