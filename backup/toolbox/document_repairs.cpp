/*
 * Repairs and copies document files by reading whole record files into memory, changing the
 * records and writing the files back. Changes to headers alone go through ReplaceRecordFile, while
 * repricing and copying between roots replace headers and rows together in a file switch, because
 * a header finds its rows by position and the two files must match. Each of those two has its own
 * switch name and recovers a cut-off switch before reading. The same recovery is hooked to the
 * store lock, so other users of the store do not meet a half-finished switch.
 */
#include "backup/toolbox/document_repairs.h"

#include "backup/toolbox/repair_constants.h"
#include "backup/toolbox/repair_files.h"
#include "backup/toolbox/toolbox_kit.h"
#include "runtime/file_switch.h"
#include "platform/codepage.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr const char* kRepriceSwitch = "SOSH";

// The row records (from 1) of a header in a rows file of this many records.
tRowRange RowsOf(const tDocHeader& header, std::size_t rowsInFile) {
    return HeaderRowRange(header, static_cast<int32_t>(rowsInFile));
}

// The headers and rows of one file pair replaced as one step.
void SwitchDocumentFiles(const std::string& name, const std::string& headerFile,
                         const std::vector<tDocHeader>& headers, const std::string& rowFile,
                         const std::vector<tDocRow>& rows) {
    // Both files are fully staged before Commit, so a stop at either RunStep point leaves the old
    // pair in place. Replacing them one by one could leave headers pointing at rows that are not
    // there.
    tFileSwitch files(name);
    files.Stage(rowFile).Append(RecordBytes(rows));
    ReachSwitchPoint(tSwitchPoint::RunStep, 0);
    files.Stage(headerFile).Append(RecordBytes(headers));
    ReachSwitchPoint(tSwitchPoint::RunStep, 1);
    files.Commit();
}

}  // namespace

void ClearUsedFlags(const std::string& headerFile, const std::vector<int32_t>& records) {
    if (records.empty()) return;
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    for (int32_t record : records) {
        if (record < 1 || static_cast<std::size_t>(record) > headers.size()) continue;
        // The padding guarantees a first character to blank even when the field is empty, and
        // keeps the other two flags in their places: "AB" becomes " B ".
        std::string flags = headers[record - 1].Indicator.Get() + "   ";
        flags[0] = ' ';
        headers[record - 1].Indicator.Set(flags.substr(0, 3));
    }
    ReplaceRecordFile(headerFile, headers);
}

// The shift is relative, so every run moves the same headers again. A file that ends before the
// starting header is left unwritten. The result counts the shifted headers: with 10 headers and a
// start at record 8, records 8, 9 and 10 change and 3 is returned.
int ShiftFirstRows(const std::string& headerFile) {
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    if (headers.size() < static_cast<std::size_t>(kShiftFromHeader)) return 0;
    for (std::size_t i = kShiftFromHeader - 1; i < headers.size(); ++i) headers[i].FirstRow += kShiftRowsBy;
    ReplaceRecordFile(headerFile, headers);
    return static_cast<int>(headers.size()) - kShiftFromHeader + 1;
}

int LowerIssueNumbers(const std::string& headerFile) {
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    int changed = 0;
    std::size_t last = std::min<std::size_t>(headers.size(), kRenumberLastHeader);
    // Record numbers count from 1 and the vector from 0, hence the minus one; the last record of
    // the range is included. A file shorter than the range just ends the loop earlier.
    for (std::size_t i = kRenumberFirstHeader - 1; i < last; ++i) {
        std::string number = headers[i].DocNo.Get();
        if (number.empty() || number[0] != 'V') continue;
        number.resize(1);  // "V", then the lowered number
        // The digits are read from the header again because number has already been cut to "V".
        // Like the row shift, this lowers the numbers once more on each run.
        number += FormatPicD("@@@@@", StrToInt0(headers[i].DocNo.Get().substr(1, 5)) - kRenumberBy);
        headers[i].DocNo.Set(number);
        ++changed;
    }
    if (changed > 0) ReplaceRecordFile(headerFile, headers);
    return changed;
}

void RecountHeaderAmounts(const std::string& headerFile, const std::string& rowFile) {
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    std::vector<tDocRow> rows = ReadRecordFile<tDocRow>(rowFile);
    for (tDocHeader& header : headers) {
        tRowRange range = RowsOf(header, rows.size());
        // A header without rows in the file keeps its stored amount instead of being set to zero.
        if (range.Last < range.First) continue;
        double sum = 0;
        for (int32_t r = range.First; r <= range.Last; ++r) sum += rows[r - 1].Amount;
        header.Amount = sum;
    }
    ReplaceRecordFile(headerFile, headers);
}

int MoveCostAccount(const std::string& headerFile) {
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    int changed = 0;
    for (tDocHeader& header : headers) {
        if (header.DebitAccount.Get() != kMovedFromAccount) continue;
        header.DebitAccount.Set(kMovedToAccount);
        header.MovementKind.Set(kMovedToKind);
        ++changed;
    }
    if (changed > 0) ReplaceRecordFile(headerFile, headers);
    return changed;
}

int RemoveWarehouseDocuments(const std::string& headerFile) {
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    std::size_t before = headers.size();
    // Only headers go. Their rows stay in the row file, so no row changes position and FirstRow of
    // the remaining headers still holds.
    std::erase_if(headers, [](const tDocHeader& header) { return header.Warehouse.Get() == kRemovedWarehouse; });
    int removed = static_cast<int>(before - headers.size());
    if (removed > 0) ReplaceRecordFile(headerFile, headers);
    return removed;
}

tWarehouseTotals WarehouseTotals(const std::vector<tDocHeader>& headers) {
    tWarehouseTotals totals;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (headers[i].Warehouse.Get() != kTotalledWarehouse) continue;
        char kind = KindClass(headers[i].MovementKind.Get());
        if (kind == '1') totals.Receipts += headers[i].Amount;
        else if (kind == '2') totals.Issues += headers[i].Amount;
        else totals.OtherKinds.push_back(static_cast<int32_t>(i + 1));
    }
    return totals;
}

// The last figure is the balance and has no label of its own: receipts of 1500 and issues of 400
// end with 1100.
std::string WarehouseTotalsText(const tWarehouseTotals& totals) {
    const char* picture = "### ### ###.##-";
    return "P:" + FormatPic(picture, totals.Receipts) + "   V: " + FormatPic(picture, totals.Issues) +
           FormatPic(picture, totals.Receipts - totals.Issues);
}

std::vector<std::string> RepriceDocumentRows(const std::string& headerFile, const std::string& rowFile,
                                             const std::string& itemFile) {
    // Must come before the reads, so that the new prices are worked out from files whose earlier
    // switch has been finished or dropped.
    RecoverFileSwitch(kRepriceSwitch);
    std::vector<tDocHeader> headers = ReadRecordFile<tDocHeader>(headerFile);
    std::vector<tDocRow> rows = ReadRecordFile<tDocRow>(rowFile);
    std::vector<tStockItem> items = ReadRecordFile<tStockItem>(itemFile);
    tItemKeyIndex index = ItemIndexOf(items);
    std::vector<std::string> missing;
    for (tDocHeader& header : headers) {
        double amount = 0;
        tRowRange range = RowsOf(header, rows.size());
        for (int32_t r = range.First; r <= range.Last; ++r) {
            tDocRow& row = rows[r - 1];
            // The warehouse comes from the header here, whereas CopyDocuments looks up by the
            // warehouse of the row. Find gives a record number from 1, with 0 for no such item.
            int32_t found = index.Find(header.Warehouse.Get(), row.ItemNo.Get());
            if (found == 0) {
                // The row keeps its old price and amount and still counts in the header's total;
                // the message is the only sign that it was not repriced.
                missing.push_back("není pol. "_cp + header.Warehouse.Get() + " " + row.ItemNo.Get());
            } else {
                row.Price = items[found - 1].Price;
                row.Amount = RoundedHundredths(row.Quantity * row.Price);
            }
            // Summing amounts already rounded makes the header equal the sum of its rows: 3 pieces
            // at 1.234 enter as 3.70, not 3.702. A header without rows ends with 0.
            amount = RoundedHundredths(amount + row.Amount);
        }
        header.Amount = amount;
    }
    SwitchDocumentFiles(kRepriceSwitch, headerFile, headers, rowFile, rows);
    return missing;
}

tDocumentRoot DocumentRoot(const std::string& folder) {
    std::string at = "=";
    at += ProgPath(folder + "\\");
    return {at + "SK01H.dta", at + "SK01R.dta", at + "SK03.dta"};
}

std::string RootBFolder() { return ProgPath("SKB\\"); }

// The root copy replaces files in the SKB folder, so its temporaries are cleared there. The switch
// is recovered first, since a committed one may still need its staged files.
void RecoverRootCopy() {
    RecoverFileSwitch(kRootSwitch);
    RemoveSwitchTemporariesIn(kRootSwitch, RootBFolder());
}

void InstallDocumentRepairRecovery() {
    // Runs when the store lock is taken, so it returns at once when neither switch left anything.
    // Otherwise both recoveries run with the store held exclusively and the posting lock taken
    // inside that hold.
    AddStoreLockCheck("service document repairs", [](const std::string& path, const std::string& mode) {
        if (!SwitchLeftovers(kRepriceSwitch) && !SwitchLeftovers(kRootSwitch)) return;
        WithStoreExclusive(path, mode, [] {
            tUnskippableLock posting(DataPath("ZAPIS P-V"));
            RecoverFileSwitch(kRepriceSwitch);
            RecoverRootCopy();
        });
    });
}

void RecoverInterruptedDocumentRepairs() {
    if (!SwitchLeftovers(kRepriceSwitch) && !SwitchLeftovers(kRootSwitch)) return;
    InstallDocumentRepairRecovery();
    // Taken only for its effect: taking the store lock runs the check installed just above, which
    // does the recovery. The lock ends with the function.
    tFileLock store(DataPath("SKxxx.DTA"), "W");
}

std::vector<std::string> CopyDocuments(const tDocumentRoot& from, const tDocumentRoot& to,
                                       const std::vector<int32_t>& records, tRootCopy mode) {
    RecoverRootCopy();
    std::vector<tDocHeader> fromHeaders = ReadRecordFile<tDocHeader>(from.Headers);
    std::vector<tDocRow> fromRows = ReadRecordFile<tDocRow>(from.Rows);
    std::vector<tDocHeader> toHeaders = ReadRecordFile<tDocHeader>(to.Headers);
    std::vector<tDocRow> toRows = ReadRecordFile<tDocRow>(to.Rows);
    std::vector<tStockItem> items;
    // Prices come from the target root's items. In the other modes the list stays empty and the
    // index is not consulted.
    if (mode == tRootCopy::Repriced) items = ReadRecordFile<tStockItem>(to.Items);
    tItemKeyIndex index = ItemIndexOf(items);

    std::vector<std::string> missing;
    std::vector<int32_t> order = records;
    // Sorted and without duplicates, so each document is copied once and in the order of the
    // source file, whatever order the caller marked them in.
    std::sort(order.begin(), order.end());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    for (int32_t record : order) {
        if (record < 1 || static_cast<std::size_t>(record) > fromHeaders.size()) continue;
        tDocHeader header = fromHeaders[record - 1];
        tRowRange range = RowsOf(header, fromRows.size());
        // FirstRow is the number of rows before the document's own: with 120 rows already in the
        // target it becomes 120, and the first copied row is record 121. It must be set before the
        // rows are appended.
        header.FirstRow = static_cast<int32_t>(toRows.size());
        // Counted from the range actually found in the source file, so the copied header claims
        // exactly the rows that follow; an empty range gives 0.
        header.RowCount = static_cast<uint16_t>(std::max(0, range.Last - range.First + 1));
        double sum = 0;
        for (int32_t r = range.First; r <= range.Last; ++r) {
            tDocRow row = fromRows[r - 1];
            if (mode == tRootCopy::Negated) {
                row.Quantity = -row.Quantity;
                row.Amount = -row.Amount;
            } else if (mode == tRootCopy::Repriced) {
                int32_t found = index.Find(row.Warehouse.Get(), row.ItemNo.Get());
                if (found == 0) missing.push_back("neni polozka " + row.Warehouse.Get() + " " + row.ItemNo.Get());
                // An item missing from the target is priced at 0, so its row is still copied but
                // adds nothing to the total. RepriceDocumentRows keeps the old price in that case.
                row.Price = found == 0 ? 0.0 : static_cast<double>(items[found - 1].Price);
                row.Amount = RoundedHundredths(row.Quantity * row.Price);
                sum = RoundedHundredths(sum + row.Amount);
            }
            toRows.push_back(row);
        }
        if (mode != tRootCopy::AsIs) {
            // A negated document takes the opposite of its stored header amount, not a sum of its
            // rows; sum is built up only when repricing.
            header.Amount = mode == tRootCopy::Negated ? -header.Amount : sum;
            header.Indicator.Set("   ");
            header.DocDate.Set(kReturnDate);
        }
        toHeaders.push_back(header);
    }
    if (!order.empty()) SwitchDocumentFiles(kRootSwitch, to.Headers, toHeaders, to.Rows, toRows);
    return missing;
}

// A file that cannot be read throws, so false means only that the list is over the limit. Lines
// that give no positive number are skipped, while repeated numbers count towards the limit. On
// false the numbers are still filled in, so the caller must go by the result.
bool ReadReturnList(const std::string& path, std::vector<int32_t>& numbers, std::string& error) {
    std::vector<std::string> lines;
    if (int code = ReadTextLines(path, lines)) throw tIoError(code, path);
    numbers.clear();
    for (const std::string& line : lines)
        if (int32_t number = StrToInt0(line); number > 0) numbers.push_back(number);
    if (numbers.size() <= static_cast<std::size_t>(kReturnListLimit)) return true;
    error = "Soubor ztorna.txt obsahuje "_cp + std::to_string(numbers.size()) + " čísel dokladů, víc než "_cp +
            std::to_string(kReturnListLimit) + " - nic se nepřeneslo"_cp;
    return false;
}

// Numbers are compared by value, not as text, and the kind must match too. Several headers with
// the same number are all returned, as record numbers from 1 in file order.
std::vector<int32_t> ListedReceipts(const std::vector<tDocHeader>& headers, const std::vector<int32_t>& numbers) {
    std::unordered_set<int32_t> listed(numbers.begin(), numbers.end());
    std::vector<int32_t> records;
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (headers[i].MovementKind.Get() == kReturnedKind && listed.count(StrToInt0(headers[i].DocNo.Get())))
            records.push_back(static_cast<int32_t>(i + 1));
    return records;
}
