/*
 * Fills and refreshes the stock-taking count file and holds the rules for its values. Both public
 * actions check for input and for a ban, then hand a row builder to ReplaceInventoryFile, which
 * locks the file, runs the builder and swaps in the result. The preparation builds new rows from
 * the stock items; the overwrite rereads the existing rows and sets their counts from a copy of
 * the items.
 */
#include "closing/inventory_file.h"

#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/params.h"
#include "runtime/record_file.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "runtime/whole_file.h"
#include "stock/price_list.h"
#include "stock/stock_item.h"

#include <cmath>

// A substitution may shrink the difference towards zero but not past it. With a difference of -5 a
// total of 3 passes, 6 is too large and -3 has the wrong sign; with a difference of 4 a total of
// -4 still passes.
bool SubstitutionFails(double difference, double total) {
    if (total == 0) return false;
    if (difference <= 0) return std::fabs(total) > std::fabs(difference) || total < 0;
    return std::fabs(total) > difference || total > 0;
}

std::string PartnerItemNumber(const std::string& answer) {
    std::string number = (answer.substr(0, 9) + std::string(9, ' ')).substr(0, 9);
    // Nine turns are enough for a blank answer, which ends as nine zeros. Blanks inside the number
    // stay, because the loop looks at the last character alone.
    for (int k = 0; k < 9 && number.back() == ' '; ++k) {
        number.pop_back();
        number.insert(number.begin(), '0');
    }
    return number;
}

double RoundAmount2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

bool InventoryUpdateBanned() {
    if (GetReg("par\\zakakt.par", kInventoryFile).empty()) return false;
    ShowWarning("Vaše opravy neplatí - pro tento soubor nemáte právo aktualizace"_cp);
    return true;
}

// One read of the whole file: the overwrite reads it under its own exclusive lock, where a
// record-file open would wait for a shared lock behind it.
bool ReadInventoryRows(std::vector<tInventoryRow>& rows) {
    std::size_t size = 0;
    int error = ReadWholeRecords(DataPath(kInventoryFile), rows, size);
    if (error == kErrRecordLength) {
        ShowWarning(IoErrorText(tIoError(error, kInventoryFile)));
        return false;
    }
    if (error != 0) {
        ShowWarning(UserPrefix() + "cte soubor: " + kInventoryFile + " err " + IntToStrW(error, 6));
        return false;
    }
    return true;
}

bool ReplaceInventoryFile(const std::function<bool(std::vector<tInventoryRow>&)>& build) {
    std::string path = DataPath(kInventoryFile);
    // Taken before build runs, so that the builder's reading of the old rows and their replacement
    // fall under one lock.
    tExclusiveListLock lock(path);
    if (!lock.Held) {
        ShowWarning(lock.Refusal());
        return false;
    }
    std::vector<tInventoryRow> rows;
    if (!build(rows)) return false;
    tReplacementFile file;
    int error = file.Create(path);
    // An empty list still commits and leaves a file with no rows. After a failed step the later
    // ones are skipped, so incomplete rows do not take the old file's place.
    if (error == 0 && !rows.empty()) error = file.Append(rows.data(), rows.size() * sizeof(tInventoryRow));
    if (error == 0) error = file.Commit();
    if (error == 0) return true;
    ShowWarning(UserPrefix() + "pise soubor: " + kInventoryFile + " err " + IntToStrW(error, 6));
    return false;
}

namespace {

tInventoryRow RowOf(const tStockItem& item, bool countedIsBook) {
    tInventoryRow row;
    row.Warehouse = item.Warehouse;
    row.ItemNo = item.ItemNo;
    row.Name = item.Name1;
    row.Nomenclature = item.Nomenclature;
    row.BookQuantity = item.Quantity;
    row.CountedQuantity = countedIsBook ? item.Quantity : Real6(0.0);
    // Keeps the difference equal to counted minus book: a book quantity of 12 gives counted 0 and
    // difference -12, or 12 and 0 when the counts are prefilled.
    row.Difference = countedIsBook ? 0.0 : -double(item.Quantity);
    row.SubstitutionChange = 0.0;
    row.SubstitutionTotal = 0.0;
    return row;
}

// The items of the warehouses the user takes into the count, asked once per run of a
// warehouse in the file's order.
bool RowsFromItems(std::vector<tInventoryRow>& rows) {
    tRecFile items;
    OpenRecFile(items, "sk03.dta", "i", kStockItemSize);
    if (!HasWholeRecords(items)) return false;
    bool fill = AskYesNo(35, 12, "Zjištěné množství nabít aktuálním množstvím A/N ?"_cp);
    rows.reserve(static_cast<std::size_t>(items.RecCount));
    std::string warehouse;
    bool taken = false, first = true;
    tStockItem item;
    while (!RecEof(items)) {
        ScanRec(items, &item);
        // The flag brings up the question for the first record even if its warehouse code reads as
        // empty, which is what the variable starts with.
        if (first || item.Warehouse.Get() != warehouse) {
            warehouse = item.Warehouse.Get();
            taken = AskYesNo(35, 12, "Sklad "_cp + warehouse + " připravit pro inventuru"_cp);
            first = false;
        }
        if (taken) rows.push_back(RowOf(item, fill));
    }
    CloseRecFile(items);
    return true;
}

// The counted quantity of every row whose item is still there becomes the item's quantity
// now; rows of items gone stay as they are.
bool RowsWithBookState(std::vector<tInventoryRow>& rows) {
    if (!ReadInventoryRows(rows)) return false;
    tStockCopy items;
    {
        // Held just while the copy is made; the loop below reads the items through the copy, after
        // this lock is released.
        tFileLock shared(DataPath("sk03.dta"), "R");
        if (!items.Make()) return false;
    }
    for (tInventoryRow& row : rows) {
        int32_t n = items.Find(row.Warehouse.Get(), row.ItemNo.Get());
        if (n < 1) continue;
        tStockItem item = items.Read(n);
        row.CountedQuantity = item.Quantity;
        // The book quantity stays that of the preparation: with 10 then and 7 now, the count
        // becomes 7 and the difference -3.
        row.Difference = double(item.Quantity) - double(row.BookQuantity);
    }
    items.Close();
    return true;
}

}  // namespace

void PrepareInventory() {
    if (FileLength(DataPath("sk03.dta")) < 1) {
        ShowWarning("Ravoro začínají aktualizací skl. položek"_cp);
        return;
    }
    if (FileLength(DataPath(kInventoryFile)) >= 2 && !AskYesNo(35, 12, "Přepsat minulý soubor s inventurou"_cp)) return;
    if (InventoryUpdateBanned()) return;
    if (ReplaceInventoryFile(RowsFromItems)) ShowWarning("Ravoro jsou připraveny pro zápis inventury"_cp);
}

void OverwriteCountedWithBook() {
    if (FileLength(DataPath(kInventoryFile)) < 1) {
        ShowWarning("Nejsou podklady pro inventuru"_cp);
        return;
    }
    if (InventoryUpdateBanned()) return;
    ReplaceInventoryFile(RowsWithBookState);
}
