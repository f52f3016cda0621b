// The register's actions over many items: the warehouse renumbering (F8), the change of VAT
// rate numbers (F9), the euro conversion, the zeroing of values and the stock of groups.
#include "stock/item_register.h"

#include "framework/data_file.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/stock_by_groups.h"

#include <set>

namespace {
double Round2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }
double Round4(double x) { return RoundCurr4(Currency::FromDouble(x)).ToDouble(); }
}  // namespace

// Changes one record under the write lock. The record is loaded after the lock is taken, so the
// change builds on what the file holds now and not on an older copy. The callback works on its own
// copy; returning false leaves the file untouched, and a look-up inside the callback cannot spoil
// the item being changed.
void TfSK::UpdateItem(int n, const std::function<bool(tStockItem& item)>& change) {
    tRecordWriteLock lock(DataFilePath);
    LoadRecord(n);
    tStockItem item = Item;
    if (!change(item)) return;
    Item = item;
    StoreRecord(n);
}

// F8 in renumbering mode: the items of the current item's warehouse move to another one.
void TfSK::DeleteRecord(int) {
    if (Policy.Second || !RenumberMode || UpdateBanned() || RecordCount < 1) return;
    ReadRecord(CurrentRecord);
    std::string old = Item.Warehouse.Get();
    if (!PromptFields(10, 10, NoDialogCallback,
                      " Zadejte číslo skladu, kterým se má zaměnit sklad "_cp + old,
                      {"                    Nové číslo skladu"_cp, "00000"}))
        return;
    // The number is brought to exactly five characters, the width of the warehouse part of the
    // look-up key: "12" becomes "12" and three blanks. The untouched default "00000" ends the
    // action.
    std::string target = (gAnswers[0] + "     ").substr(0, 5);
    if (target == "00000") return;
    WarnAboutWarehouse(target);
    SkippedItems.clear();
    for (int n = 1; n <= RecordCount; ++n) {
        UpdateItem(n, [&](tStockItem& item) {
            // Left in place are items of other warehouses, items with a moved flag and items with
            // a pending receipt or issue; these are not reported, unlike the number clashes below.
            if (item.Warehouse.Get() != old || item.MovedFlag.Get() != " " || IsNonZero(item.PendingReceipt) ||
                IsNonZero(item.PendingIssue))
                return false;
            // An item whose number the new warehouse already has would hide one of the two.
            std::string number = item.ItemNo.Get();
            if (FindItemRecord(target + number) > 0) {
                SkippedItems.push_back(target + "/" + number);
                return false;
            }
            item.Warehouse.Set(target);
            return true;
        });
    }
    // Set even when no item was changed, and before Close, because the records no longer stand in
    // the order of their warehouses.
    NeedsSort = true;
    if (!SkippedItems.empty()) {
        std::string list;
        for (const std::string& s : SkippedItems) list += "\r\n" + s;
        Messages().ShowMessage("Položky již ve skladu "_cp + target + " jsou, zůstaly ve skladu "_cp + old + ":" + list);
    }
    Close();
}

// F9: the VAT rate number of the marked items.
void TfSK::KeyF9(int) {
    if (Policy.Second || UpdateBanned()) return;
    ReopenDataFile();
    if (RecordCount < 1) return;
    std::string from = "00", to = "00";
    // Asks again while the new rate number is above 2, offering the numbers just typed; leaving
    // the prompt changes nothing and keeps the marks.
    for (;;) {
        if (!PromptFields(10, 10, NoDialogCallback, " Změna čísel sazeb DPH u označených položek "_cp,
                          {"         Původní číslo sazby DPH"_cp, from, "            Nové číslo sazby DPH"_cp, to})) {
            Redraw();
            return;
        }
        from = FormatPicD("@@", StrToInt0(gAnswers[0]));
        to = FormatPicD("@@", StrToInt0(gAnswers[1]));
        if (StrToInt0(to) <= 2) break;
    }
    for (int n = 1; n <= RecordCount; ++n) {
        if (!IsMarked(n)) continue;
        // The mark goes whether or not the item has the old rate number, so no marks remain after
        // the loop and MarkedCount can be set to 0.
        UnmarkRecord(n);
        UpdateItem(n, [&](tStockItem& item) {
            if (item.VatRateNo.Get() != from) return false;
            item.VatRateNo.Set(to);
            return true;
        });
    }
    MarkedCount = 0;
    Redraw();
}

void TfSK::A1Click() {
    if (IsNonZero(gEuroRate)) {
        for (int n = 1; n <= RecordCount; ++n) {
            UpdateItem(n, [](tStockItem& item) {
                // The value is computed from the rounded price, so that quantity times the price
                // shown agrees with it: 100 at a rate of 30 gives 3.33, and 10 pieces are worth
                // 33.30, not 33.33. The sales prices keep four decimals.
                double price = Round2(item.Price / gEuroRate);
                item.Price = price;
                item.SalesPrice1 = Round4(item.SalesPrice1 / gEuroRate);
                item.SalesPrice2 = Round4(item.SalesPrice2 / gEuroRate);
                item.Value = Round2(item.Quantity * price);
                return true;
            });
        }
    }
    // Another run would divide the converted prices again, so the menu item is switched off.
    A1.Enabled = false;
    Messages().ShowMessage("OK");
    Redraw();
}

void TfSK::b1Click() {
    for (int n = 1; n <= RecordCount; ++n) {
        UpdateItem(n, [](tStockItem& item) {
            // Items with stock keep their value; only a quantity of zero lets the value be
            // cleared.
            if (IsNonZero(item.Quantity)) return false;
            item.Value = 0.0;
            return true;
        });
    }
    Redraw();
}

// The items of the groups of the marked items go to sklad.wrk for the stock-of-groups report.
void TfSK::c1Click() {
    if (RecordCount < 1) return;
    // Without marks the row under the cursor decides the group.
    if (MarkedCount == 0 && CurrentRecord >= 1) MarkRecord(RowToRecord(CurrentRecord));
    std::set<std::string> groups;
    // Collecting stops at 1000 different groups; marked items after that add no further group.
    for (int n = 1; n <= RecordCount && groups.size() < 1000; ++n) {
        if (!IsMarked(n)) continue;
        LoadRecord(n);
        groups.insert(Item.Group.Get());
    }
    for (int n = 1; n <= RecordCount; ++n) UnmarkRecord(n);
    MarkedCount = 0;
    tReplacementFile out;
    int error = out.Create("sklad.wrk");
    // A second pass over the whole register, since the report needs all items of the chosen
    // groups, not just the marked ones. The first failed write ends the loop.
    for (int n = 1; error == 0 && n <= RecordCount; ++n) {
        LoadRecord(n);
        if (groups.count(Item.Group.Get())) error = out.Append(&Item, sizeof Item);
    }
    // Committed only when every record was written, so a failure does not put a partial list in
    // place of sklad.wrk, and the report is not started.
    if (error == 0) error = out.Commit();
    if (error) {
        Messages().ShowMessage("Chyba "_cp + std::to_string(error) + " sklad.wrk");
        return;
    }
    StockOfGroups();
    Redraw();
}
