/*
 * Asks for a price list code and the values that go with it, then changes prices either in fields
 * of the item file sk03.dta (codes S, P1 and P2) or in a list's own file (other codes).
 * MaintainPriceLists picks the dialog for the mode. The coefficient change and the copying of
 * stock prices run a callback over whole records and put a complete new file in place, while the
 * one-item mode writes into the open file. Item file changes run under a "W" lock on SKxxx.DTA,
 * list changes under tExclusiveListLock. Most failures are shown where they occur and come back as
 * a number or false; ChangeInPlace throws instead.
 */
#include "stock/price_list_maintenance.h"

#include "framework/dialog_results.h"
#include "framework/flash_window.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_file_sort.h"
#include "stock/item_selection.h"
#include "stock/price_list.h"
#include "stock/stock_item.h"

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <unordered_set>

namespace {
// Locked in place of the item file: LoadSelection takes this name with mode "", the code that
// writes items takes it with "W". The item file's own lock is needed only for the swap at the end
// of RewriteItems.
constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kItemFile = "sk03.dta";
// Records read and written at a time, so that RewriteItems need not hold the whole item file in
// memory. A file of 10000 records goes in blocks of 4096, 4096 and 1808.
constexpr int kBlockRecords = 4096;
constexpr int kProgressStep = 1000;

// The values go to RepricedValue as a plain int, and its declaration documents 1 and 2, so they
// must keep these numbers.
enum tRounding { kNoRounding = 0, kCrowns = 1, kTenths = 2 };

// The parts are joined with nothing between them, so what must bring its own leading blank and its
// closing colon and blank.
void ShowFileError(const std::string& what, const std::string& path, int error) {
    Messages().ShowMessage(UserPrefix() + what + path + " err " + FormatPicD("######", error));
}

// Asks for a code until it is acceptable; false when none was given (Esc or blanks).
bool AskCode(int column, int row, const std::string& question, const tCodeRules& rules, std::string& code) {
    // Only a refused code repeats the question, after a beep and with the field blank again.
    // Callers use the false result to end their own loops.
    for (;;) {
        std::string typed = "   ";
        if (!PromptText(column, row, question, typed)) return false;
        tCodeResult result = NormalisePriceListCode(typed, rules, code);
        if (result == tCodeResult::Empty) return false;
        if (result == tCodeResult::Ok) return true;
        Messages().Beep();
    }
}

// Any result other than 1 or 2 counts as no rounding, so this question cannot call the price
// change off; the caller goes on in each case.
int AskRounding() {
    int chosen = PickFromList(35, 12, NoDialogCallback, " Nové ceny zaokrouhlit na "_cp,
                              {"Koruny            ", "Desetihaléře      "_cp, "Nezaokrouhlit     "});
    return chosen == 1 ? kCrowns : chosen == 2 ? kTenths : kNoRounding;
}

// Checked once for all modes, so even a change that would touch only a list is refused while the
// item file has no content.
bool ItemsPresent() {
    if (FileLength(DataPath(kItemFile)) > 0) return true;
    Messages().ShowWarning("Práce v subsystému ravoro se zahajuje aktualizací skl. položek"_cp);
    return false;
}

// The keys of the chosen items. The selection file keeps its source's order, an unsorted tail
// included, so it is not searched as if it were sorted.
bool LoadSelection(std::unordered_set<std::string>& keys) {
    {
        // The braces release the lock as soon as the selection has been prepared.
        // ChangeByCoefficient asks for the same name with "W" later, after this function has
        // returned.
        tFileLock store(DataPath(kStoreLock), "");
        ItemSelection().PrepareItemSelection(kItemFile, "$0110", true);
    }
    std::string bytes;
    // A file shorter than one record counts as an empty selection. The name is used without
    // DataPath, unlike that of the item file.
    if (ReadWholeFile("sk03v.wrk", bytes) != 0 || bytes.size() < kStockItemSize) {
        Messages().ShowWarning("Podle zadaného výběru nenalezeny žádné položky"_cp);
        return false;
    }
    keys.clear();
    // A partial record at the end is passed over, and an item listed twice gives one key. The key
    // has to equal the padded warehouse followed by the padded item number, because
    // ChangeByCoefficient builds that text from a list row to look it up here.
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize) keys.insert(StockKey(bytes.data() + at));
    return true;
}

// Streams the item file through change into a temporary that replaces it under the exclusive
// lock on the file. The caller holds "SKxxx.DTA" exclusively. 0 or the error number (shown).
int RewriteItems(const std::function<void(tStockItem& item)>& change) {
    std::string path = DataPath(kItemFile);
    tHostFile in;
    int error = in.Open(path, O_RDONLY);
    if (error) {
        ShowFileError(" otvira soubor: ", path, error);
        return error;
    }
    int64_t size = in.Size();
    int total = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
    tReplacementFile out;
    // From here on an error does not return at once: each later step runs only while error is 0,
    // so a failure in any of them skips the rest and reaches the single message at the end.
    error = out.Create(path);
    std::string block(static_cast<std::size_t>(kBlockRecords) * kStockItemSize, '\0');
    for (int first = 0; error == 0 && first < total; first += kBlockRecords) {
        int count = std::min(kBlockRecords, total - first);
        std::size_t got = 0;
        error = in.ReadAt(block.data(), static_cast<std::size_t>(count) * kStockItemSize,
                          static_cast<int64_t>(first) * kStockItemSize, got);
        // A short read without an error number means the file no longer has the size measured
        // above. Without this check the rest of the block, zeros or records of the previous block,
        // would be written out as items.
        if (error == 0 && got != static_cast<std::size_t>(count) * kStockItemSize) error = kErrReadPastEnd;
        for (int i = 0; error == 0 && i < count; ++i) {
            // The record is copied out, changed and copied back, so the callback works on a proper
            // tStockItem and not on a pointer into the byte buffer.
            tStockItem item = StockItemFromBytes(block.data() + static_cast<std::size_t>(i) * kStockItemSize);
            change(item);
            std::memcpy(block.data() + static_cast<std::size_t>(i) * kStockItemSize, &item, kStockItemSize);
            // Counts over the whole file, not within the block: in the second block, which starts
            // at 4096, i = 903 gives 5000 and moves the progress display.
            if ((first + i + 1) % kProgressStep == 0) SetWaitProgress(total, first + i + 1);
        }
        if (error == 0) error = out.Append(block.data(), static_cast<std::size_t>(count) * kStockItemSize);
    }
    if (error == 0) {
        // The long copying above runs without this lock, since the caller's lock on SKxxx.DTA
        // keeps other item changes out. The file itself is locked only while the new one takes its
        // place.
        tFileLock file(path, "W");
        error = out.Commit();
    }
    if (error) ShowFileError(" pise soubor: ", path, error);
    return error;
}

// Reads a whole list; 0 or the error number (shown).
int ReadList(const std::string& path, std::string& rows) {
    int error = ReadWholeFile(path, rows);
    if (error) ShowFileError(" cte soubor: ", path, error);
    // Cuts off a partial last row: 60 bytes become 56, two rows of 28. RowsFromList relies on
    // this, as it steps row by row without checking that a whole row is left.
    rows.resize(rows.size() / kPriceRowSize * kPriceRowSize);
    return error;
}

// An empty file counts as not found. The callers ask this before they take the list's lock or open
// it.
bool ListPresent(const std::string& code) {
    if (FileLength(PriceListPath(code)) > 0) return true;
    Messages().ShowWarning("Ceník "_cp + code + " nenalezen");
    return false;
}

// Runs change over every row of the list and puts the result in its place, all under the
// exclusive lock on the list. False when refused or failed (shown).
bool RewriteList(const std::string& code, const std::function<void(tPriceListRow& row)>& change) {
    std::string path = PriceListPath(code);
    // Must come before the read. If it were taken only for the writing, a row saved by another
    // workstation in between would be overwritten with the older copy held in rows.
    tExclusiveListLock lock(path);
    if (!lock.Held) {
        Messages().ShowWarning(lock.Refusal());
        return false;
    }
    std::string rows;
    if (ReadList(path, rows)) return false;
    int total = static_cast<int>(rows.size() / kPriceRowSize);
    for (int i = 0; i < total; ++i) {
        char* at = rows.data() + static_cast<std::size_t>(i) * kPriceRowSize;
        tPriceListRow row = PriceRowFromBytes(at);
        change(row);
        std::memcpy(at, &row, kPriceRowSize);
        if ((i + 1) % kProgressStep == 0) SetWaitProgress(total, i + 1);
    }
    // Until this call the changes exist only in memory, so each earlier return leaves the list as
    // it was.
    if (int error = ReplacePriceListRows(path, rows)) {
        ShowFileError(" pise soubor: ", path, error);
        return false;
    }
    return true;
}

// ---- Modes 2 and 4 ----

void ChangeByCoefficient(bool stockPriceToo) {
    tCodeRules rules;
    rules.ItemPrices = rules.SingleChar = true;
    std::string code;
    while (AskCode(10, 12, " Zadejte číslo ceníku, u kterého se mají měnit prodejní ceny(001 až 999) P1, P2"_cp, rules, code)) {
        // A cancelled prompt, a refused value or a finished change leads back to the question for
        // the code; only leaving that question ends the mode.
        std::string typed = "1.0000";
        if (!PromptText(10, 12, " Zadejte koeficient(0.01 až 100), kterým se mají v ceníku "_cp + code + " vynásobit ceny"_cp,
                        typed))
            continue;
        // The sign is dropped before the range is checked: -1.05 works as 1.05, while 0 lies below
        // 0.01 and is refused.
        double coefficient = std::fabs(StrToReal(typed));
        if (coefficient < 0.01 || coefficient > 100) {
            Messages().ShowWarning("Koeficient je mimo rozsah 0.01 až 100"_cp);
            continue;
        }
        int rounding = AskRounding();
        std::unordered_set<std::string> selected;
        if (!LoadSelection(selected)) continue;
        auto chosen = [&](const std::string& key) { return selected.count(key) > 0; };
        auto reprice = [&](double price) { return RepricedValue(price, coefficient, rounding); };
        if (!IsItemPriceCode(code)) {
            if (!ListPresent(code)) continue;
            tWaitWindowShown wait("Přecenění ceníku "_cp + code);
            RewriteList(code, [&](tPriceListRow& row) {
                // A list can hold several rows for one item, one for each quantity break. They
                // share the key, so all of them are repriced.
                if (chosen(Padded(row.Warehouse) + Padded(row.ItemNo))) row.Price = reprice(row.Price);
            });
            continue;
        }
        tWaitWindowShown wait("Přecenění skladových položek"_cp);
        // Taken only after the last question has been answered, so that other workstations do not
        // wait for the item file while the user is typing.
        tFileLock store(DataPath(kStoreLock), "W");
        RewriteItems([&](tStockItem& item) {
            if (!chosen(StockKey(&item))) return;
            // P1 and P2 change their sales price in both modes. The remaining item code changes
            // the stock price, and only when stockPriceToo is set, which is mode 4.
            if (code == "P1") item.SalesPrice1 = reprice(item.SalesPrice1);
            else if (code == "P2") item.SalesPrice2 = reprice(item.SalesPrice2);
            else if (stockPriceToo) {
                item.Price = reprice(item.Price);
                // Value is kept equal to quantity times price, in two decimals. It must follow the
                // line above because it uses the new price: a quantity of 3 at a new price of
                // 10.55 gives 31.65.
                item.Value = RoundCurr2(Currency::FromDouble(item.Quantity * item.Price)).ToDouble();
            }
        });
    }
}

// ---- Mode 3 ----

// The typed number padded with blanks to nine places and shifted right, zeros in front.
std::string RightAlignedItem(std::string item) {
    // Exactly nine characters are needed for item[8] below; longer input is cut. "12" becomes "12"
    // with seven blanks, and seven shifts turn it into "000000012". An all-blank number takes nine
    // shifts and ends as "000000000", which ItemPriceLoop reads as the end.
    item.resize(9, ' ');
    for (int i = 0; i < 9 && item[8] == ' '; ++i) {
        item.pop_back();
        item.insert(item.begin(), '0');
    }
    return item;
}

// Asks for item numbers and their new prices and applies each through set; ends on
// "000000000" or Esc.
void ItemPriceLoop(const std::string& itemQuestion, int itemColumn, int itemRow, bool upperCase,
                   const std::string& priceQuestion, int priceColumn,
                   const std::function<int(const std::string& item, double price)>& set) {
    for (;;) {
        std::string item = "000000000";
        if (!PromptText(itemColumn, itemRow, itemQuestion, item)) return;
        if (upperCase) item = UpperCz(item);
        item = RightAlignedItem(item);
        // Tested after the alignment, so a blank answer ends the loop just as the untouched
        // default does.
        if (item == "000000000") return;
        std::string typed = "      1.00";
        if (!PromptText(priceColumn, 12, priceQuestion, typed)) return;
        // The price is stored without its sign and with two decimals at most: -12.5 is set as
        // 12.50.
        double price = RoundCurr2(Currency::FromDouble(std::fabs(StrToReal(typed)))).ToDouble();
        // The result is the number of records changed. It can be above 1, because the same item
        // number may stand in several warehouses.
        int count = set(item, price);
        if (count > 0) Messages().ShowWarning(IntToStrW(count, 4) + " položek číslo "_cp + item + " přeceněno"_cp);
        else Messages().ShowWarning("Položka číslo "_cp + item + " nenalezena");
    }
}

// Writes the records for which change returns true back in place.
template <typename tRecord>
int ChangeInPlace(const tHostFile& file, const std::function<bool(tRecord& record)>& change) {
    int64_t size = file.Size();
    int total = size < 0 ? 0 : static_cast<int>(size / static_cast<int64_t>(sizeof(tRecord)));
    int changed = 0;
    for (int n = 0; n < total; ++n) {
        tRecord record;
        std::size_t got = 0;
        int64_t offset = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof record);
        // Errors are thrown because the callback's result is a count and has no room for an error
        // number; MaintainPriceLists catches them. Records written before the failure keep their
        // new price, as there is no temporary file here.
        if (int error = file.ReadAt(&record, sizeof record, offset, got)) throw tIoError(error, file.HostPath());
        if (!change(record)) continue;
        if (int error = file.WriteAt(&record, sizeof record, offset)) throw tIoError(error, file.HostPath());
        ++changed;
    }
    return changed;
}

// Works on the open file record by record, so the lock is held for the whole series of items, the
// user's typing included, and not just for one write. Item numbers are compared without the
// warehouse, which is how one answer reaches each warehouse that has the item.
void PriceOfOneItem() {
    tCodeRules rules;
    rules.ItemPrices = rules.SingleChar = true;
    std::string code;
    for (;;) {
        if (!AskCode(10, 12, " Zadejte číslo ceníku, u kterého se mají měnit prodejní ceny (001 až 999) P1, P2 "_cp, rules,
                     code))
            return;
        // The code rules above let S through, but this mode does not set the stock price. Without
        // this test S would go on to ListPresent as if it were the name of a list.
        if (code == "S") {
            Messages().Beep();
            continue;
        }
        if (code == "P1" || code == "P2") {
            tFileLock store(DataPath(kStoreLock), "W");
            tHostFile items;
            if (int error = items.Open(DataPath(kItemFile), O_RDWR)) {
                ShowFileError(" otvira soubor: ", DataPath(kItemFile), error);
                return;
            }
            ItemPriceLoop(" Zadejte číslo položky, u které se má změnit prodejní cena "_cp + code + ", K-konec", 10, 10,
                          true, " Zadejte novou prodejní cenu  "_cp, 20, [&](const std::string& item, double price) {
                              return ChangeInPlace<tStockItem>(items, [&](tStockItem& record) {
                                  if (record.ItemNo.Get() != item) return false;
                                  (code == "P1" ? record.SalesPrice1 : record.SalesPrice2) = price;
                                  return true;
                              });
                          });
            continue;
        }
        if (!ListPresent(code)) continue;
        std::string path = PriceListPath(code);
        // Declared before the open file, so that on leaving the block the file object is destroyed
        // first, while the lock still holds.
        tExclusiveListLock lock(path);
        if (!lock.Held) {
            Messages().ShowWarning(lock.Refusal());
            continue;
        }
        tHostFile list;
        if (int error = list.Open(path, O_RDWR)) {
            ShowFileError(" otvira soubor: ", path, error);
            return;
        }
        ItemPriceLoop(" Zadejte číslo položky, u které se má změnit prodejní cena"_cp, 20, 12, false,
                      " Zadejte novou prodejní cenu "_cp, 35, [&](const std::string& item, double price) {
                          return ChangeInPlace<tPriceListRow>(list, [&](tPriceListRow& row) {
                              if (row.ItemNo.Get() != item) return false;
                              row.Price = price;
                              return true;
                          });
                      });
        return;
    }
}

// ---- Mode 1 ----

// The rows of the new list from the item prices ("S", "P1", "P2"); false when refused.
bool RowsFromItems(const std::string& source, const std::string& warehouse, std::string& rows) {
    // A value under SK03 marks the item file as unsorted. The rows below are taken over in item
    // file order and not sorted afterwards, so an unsorted item file would give an unsorted list.
    if (!GetJobParamIn(DataPath(""), "SK03").empty()) {
        Messages().ShowWarning("Skladové položky jsou nesetřízeny - ceník nelze vytvořit"_cp);
        return false;
    }
    std::string bytes;
    if (int error = ReadWholeFile(DataPath(kItemFile), bytes)) {
        ShowFileError(" cte soubor: ", DataPath(kItemFile), error);
        return false;
    }
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize) {
        tStockItem item = StockItemFromBytes(bytes.data() + at);
        // "00000" stands for all warehouses, here and in the other functions of this mode.
        if (warehouse != "00000" && item.Warehouse.Get() != warehouse) continue;
        double price = source == "S" ? item.Price : source == "P1" ? item.SalesPrice1 : item.SalesPrice2;
        // An item whose chosen price is 0 gets no row, so the new list can come out empty even
        // when the item file is not.
        if (price == 0) continue;
        tPriceListRow row = PriceRow(item.Warehouse.Get(), item.ItemNo.Get(), 0, price);
        rows.append(reinterpret_cast<const char*>(&row), sizeof row);
    }
    return true;
}

// Rows are copied as bytes and in source order, so quantity breaks and prices pass unchanged and
// the new list is as well sorted as the old one. No row for the warehouse is still a success;
// CreateList deals with the empty result.
bool RowsFromList(const std::string& source, const std::string& warehouse, std::string& rows) {
    if (!ListPresent(source)) return false;
    std::string bytes;
    if (ReadList(PriceListPath(source), bytes)) return false;
    for (std::size_t at = 0; at < bytes.size(); at += kPriceRowSize) {
        tPriceListRow row = PriceRowFromBytes(bytes.data() + at);
        if (warehouse == "00000" || row.Warehouse.Get() == warehouse) rows.append(bytes, at, kPriceRowSize);
    }
    return true;
}

// Here target names a field of the item, P1 or P2, not a file. The stock price is copied
// unrounded, a zero included, over whatever the sales price was, hence the question first.
void CopyStockPricesToSales(const std::string& target, const std::string& warehouse) {
    if (!AskYesNo(10, 12, "Opravdu přepsat prodejní ceny "_cp + target + " v položce cenami skladovými"_cp)) return;
    tWaitWindowShown wait("Přepis prodejních cen ve skladových položkách"_cp);
    tFileLock store(DataPath(kStoreLock), "W");
    RewriteItems([&](tStockItem& item) {
        if (warehouse != "00000" && item.Warehouse.Get() != warehouse) return;
        (target == "P1" ? item.SalesPrice1 : item.SalesPrice2) = static_cast<double>(item.Price);
    });
}

void CreateList(const std::string& target, const std::string& warehouse) {
    std::string path = PriceListPath(target);
    // A file of 0 or 1 byte does not count as a list and does not block the code; anything longer
    // is left alone.
    if (FileLength(path) >= 2) {
        Messages().ShowWarning("Ceník "_cp + target + " už existuje"_cp);
        return;
    }
    tCodeRules rules;
    rules.ItemPrices = rules.SingleChar = true;
    std::string source;
    if (!AskCode(10, 12, " Zadejte číslo ceníku, z kterého se má ceník "_cp + target + " vytvořit(001 až 999)( P1, P2, S"_cp,
                 rules, source))
        return;
    tWaitWindowShown wait("           Moment prosím, vytvářím ceník "_cp + target + " !");
    std::string rows;
    // Both functions have already told the user why when they return false, so no message follows
    // here.
    bool made = IsItemPriceCode(source) ? RowsFromItems(source, warehouse, rows) : RowsFromList(source, warehouse, rows);
    if (!made) return;
    tExclusiveListLock lock(path);
    if (!lock.Held) {
        Messages().ShowWarning(lock.Refusal());
        return;
    }
    // An empty new list is not left behind.
    if (rows.empty()) DeleteFiles(path);
    else if (int error = ReplacePriceListRows(path, rows)) ShowFileError(" pise soubor: ", path, error);
}

void DuplicateList() {
    tCodeRules rules;
    rules.ItemPrices = rules.PadSingle = true;
    std::string target;
    while (AskCode(20, 12, " Zadejte ceník, který se má vytvořit(001 až 999), P1, P2"_cp, rules, target)) {
        if (target == "S") {
            Messages().ShowWarning("Ceník "_cp + target + " nelze vygenerovat, S je rezervováno pro skladové ceny "_cp);
            continue;
        }
        std::string typed = "00000";
        if (!PromptText(15, 12, " Zadejte sklad [00000]->všehny ravoro), pro který se má ceník "_cp + target + " vytvořit"_cp,
                        typed))
            continue;
        // Zeros are added on the right and the result is cut to five characters: "123" becomes
        // "12300", and an empty text becomes "00000", all warehouses.
        std::string warehouse = (typed + "00000").substr(0, 5);
        if (target == "P1" || target == "P2") CopyStockPricesToSales(target, warehouse);
        else CreateList(target, warehouse);
    }
}
}  // namespace

// Each rounding goes through text, formatting the number and reading it back, and the later steps
// work on the already rounded value. 10.40 times 1.03 is 10.712, which becomes 10.71, then 10.7 in
// tenths or 11 in crowns. An old price of 10.125 has a third decimal, so 10.42875 becomes 10.429.
double RepricedValue(double oldPrice, double coefficient, int rounding) {
    double p = oldPrice * coefficient;
    p = StrToReal(FormatPic(HasThirdDecimal(oldPrice) ? "########.###" : "########.##", p));
    if (rounding == kTenths) p = StrToReal(FormatPic("########.#", p));
    if (rounding == kCrowns) p = StrToReal(FormatPic("########", p));
    return p;
}

void MaintainPriceLists(const std::string& mode) {
    if (!ItemsPresent()) return;
    try {
        // A mode other than 1 to 4 ends without a message.
        if (mode == "1") DuplicateList();
        else if (mode == "2") ChangeByCoefficient(false);
        else if (mode == "3") PriceOfOneItem();
        else if (mode == "4") ChangeByCoefficient(true);
    } catch (const tIoError& e) {
        // By the time this message shows, the dialog's locks and open files have been released,
        // because the stack is unwound before the handler runs.
        ShowFileError(" pise soubor: ", e.what(), e.Code);
    }
}
