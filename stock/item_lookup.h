#pragma once
// TfSK3, the item lookup: reads items by key from any item file (sk03.dta, a closing copy
// skn3.NNN, a work copy, the archive sk04.dta) and re-sorts such a file in one of six orders.
// It carries none of the register's checks. Three instances let three files be open at once.
#include "framework/record_window.h"
#include "stock/item_search.h"
#include "stock/stock_item.h"

#include <functional>
#include <string>

class TfSK3 : public TfSoub {
public:
    explicit TfSK3(std::string name);

    tStockItem Item, Shown, Blank;
    int SortOrder = 0;  // 0 warehouse + item, 1 item, 2 name, 3 EAN, 4 last receipt, 5 last issue

    // Opens the window on the file (starting at its last record); the order back to 0.
    void OpenItemFile(const std::string& fileName);
    // The record number of warehouse + item number (14 characters) with the item in Item, or
    // a number below 1 with Item the blank record.
    int FindItem(const std::string& key);
    std::string FindItemName(const std::string& key);
    // "P1" sales price 1, "P2" sales price 2, "S" the stock price (blanks ignored); else 0.
    double FindItemPrice(const std::string& key, const std::string& priceCode);
    // Re-sorts the open file in SortOrder, leaving out cancelled items ("Z") and the records
    // leaveOut names (asked with each item as the sort reads it). False when the file was not
    // sorted (the reason was shown).
    bool SortItemFile(const std::function<bool(int record, const tStockItem& item)>& leaveOut = {});
    // "Změna skladu": every record, or the marked ones, get a warehouse typed by the user.
    void ChangeWarehouse();

    std::string RecordKey(int position) override;
    void AfterRowsDrawn() override;
    void ShowFormHelp(int field) override;
    void ShowStoredReports(int) override;
    void SortByColumn(int column) override;
    bool SortIndexUsable(int k) override;
    void FieldChanged(int field, std::string& text) override;

private:
    tItemKeySearch Search;
    void ChooseOrder(int order);
};

TfSK3& fSK3();
TfSK3& fSK3_2();
TfSK3& fSK3_3();

// The F1 topics of the item editor's fields (0 = the list).
void ShowItemHelp(int field);
// The label beside the search box of the item windows.
std::string NewItemsLabel(int appended);
