/*
 * Turns typed codes into price-list file names, sorts and rewrites the lists, and looks prices up
 * in them. A code passes NormalisePriceListCode before the path functions use it. Sorting leaves
 * an ordered, clean list alone; otherwise it takes the exclusive lock, reads the rows again, sorts
 * them and puts a new file in the list's place. Lookups bisect the leading rows in key order and
 * scan the appended ones, so a list can be used between sorts.
 */
#include "stock/price_list.h"

#include "framework/merge_sort.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/run_leftovers.h"
#include "runtime/search_sort.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"

#include <cctype>
#include <cmath>
#include <fcntl.h>
#include <vector>

const std::string kSingleListChars = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ~!@#%^&(){}_-";

tPriceListRow PriceRow(const std::string& warehouse, const std::string& itemNo, double from, double price) {
    tPriceListRow row;
    row.Warehouse.Set(warehouse);
    row.ItemNo.Set(itemNo);
    row.FromQuantity = from;
    row.Price = price;
    return row;
}

// The blanks for 0 are as wide as the picture, so the key has 5 + 9 + 11 = 25 characters either
// way and SortRows can copy kPriceKeyLength bytes. Blanks sort before digits, which puts the row
// from 0 first within its item.
std::string PriceRowKey(const tPriceListRow& row) {
    double from = row.FromQuantity;
    // Most rows start from 0, which the picture shows as blanks.
    return Padded(row.Warehouse) + Padded(row.ItemNo) + (from == 0 ? std::string(11, ' ') : FormatPic("########.##", from));
}

bool IsDeletedRow(const tPriceListRow& row) { return static_cast<double>(row.FromQuantity) == kDeletedFromQuantity; }

bool IsLiveRow(const tPriceListRow& row) { return !IsDeletedRow(row) && static_cast<double>(row.Price) != 0.0; }

bool IsItemPriceCode(const std::string& code) { return code == "P1" || code == "P2" || code == "S"; }

namespace {
bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

// Rewrites code step by step, also when it ends in Refused, so callers may use it only after Ok.
// With the default rules "12" becomes "012", "1234" is cut to "123", and "1/2" and "000" are
// refused.
tCodeResult NormalisePriceListCode(const std::string& typed, const tCodeRules& rules, std::string& code) {
    code = UpperCz(typed);
    if (rules.CutToThree && code.size() > 3) code.resize(3);
    // "7" followed by two blanks is the one-character code 7; three blanks shrink to one here and
    // end as Empty.
    if (code.size() == 3 && code[1] == ' ' && code[2] == ' ') code.resize(1);
    for (int i = 0; i < 2 && !code.empty() && code[0] == ' '; ++i) code.erase(0, 1);
    code = TrimRightBlanks(code);
    if (code.empty()) return tCodeResult::Empty;
    if (code.size() == 1) {
        // Tested before the padding, which would otherwise turn the letter into "00S".
        if (code == "S") return rules.ItemPrices ? tCodeResult::Ok : tCodeResult::Refused;
        if (rules.PadSingle) code = "00" + code;
        else return rules.SingleChar && kSingleListChars.find(code[0]) != std::string::npos ? tCodeResult::Ok
                                                                                            : tCodeResult::Refused;
    }
    if (code.size() == 2) {
        if (code == "P1" || code == "P2") return rules.ItemPrices ? tCodeResult::Ok : tCodeResult::Refused;
        code = "0" + code;
    }
    // Digits are checked first, so std::stoi below cannot throw on signs or letters.
    if (code.size() != 3 || !AllDigits(code)) return tCodeResult::Refused;
    int number = std::stoi(code);
    if (number < 1 || number > 999) return tCodeResult::Refused;
    code = FormatPic("@@@", number);
    return tCodeResult::Ok;
}

std::string PriceListFile(const std::string& code, const std::string& dir) {
    std::string prefix = dir.empty() ? std::string() : "CENDEN\\" + dir + "\\";
    return prefix + "skcn" + code + ".dta";
}

std::string PriceListPath(const std::string& code, const std::string& dir) { return DataPath(PriceListFile(code, dir)); }

std::string PriceListOrderPath(const std::string& code, const std::string& dir) {
    std::string path = PriceListPath(code, dir);
    // Swaps the three letters of the extension; the path ends in "dta" by construction.
    return path.substr(0, path.size() - 3) + "idx";
}

std::string PriceListCounterKey(const std::string& code) { return "SKCN" + code; }

// The lock uses the member, as the parameter has already been moved from.
tExclusiveListLock::tExclusiveListLock(std::string path) : Path(std::move(path)) { Held = LockExclusiveForRewrite(Path); }

tExclusiveListLock::~tExclusiveListLock() {
    // An object that was refused the lock must not release one it does not hold.
    if (Held) UnlockFile(Path);
}

std::string tExclusiveListLock::Refusal() const { return "Se souborem se pracuje "_cp + Path + " " + LockHolder(Path); }

namespace {
// Key, row index and row: 25 + 4 + 28 = 57 bytes.
constexpr int kSortRecord = kPriceKeyLength + 4 + kPriceRowSize;

// A missing file counts as an empty list and not as an error. An incomplete row at the end is cut
// off: 100 bytes give 3 rows, or 84 bytes.
int ReadAllRows(const std::string& path, std::string& bytes) {
    int error = ReadWholeFile(path, bytes);
    if (error == kErrFileMissing) {
        bytes.clear();
        return 0;
    }
    bytes.resize(bytes.size() / kPriceRowSize * kPriceRowSize);
    return error;
}

std::string OrderPathOf(const std::string& path) { return path.substr(0, path.size() - 3) + "idx"; }

// The highest byte goes first, so memcmp orders the numbers by value: 1 comes before 256.
void PutBigEndian(char* at, uint32_t n) {
    for (int i = 3; i >= 0; --i, n >>= 8) at[i] = static_cast<char>(n & 0xFF);
}

// The rows in key order, file order among equal keys, without the rows the sort drops.
// 0 or the sort's error number.
int SortRows(const std::string& bytes, std::string& sorted) {
    int rows = static_cast<int>(bytes.size() / kPriceRowSize);
    sorted.clear();
    sorted.reserve(bytes.size());
    tSrtRecord srt;
    char record[kSortRecord];
    srt.SortInput = [&] {
        for (int i = 0; i < rows; ++i) {
            const char* at = bytes.data() + static_cast<std::size_t>(i) * kPriceRowSize;
            tPriceListRow row = PriceRowFromBytes(at);
            if (!IsLiveRow(row)) continue;
            std::memcpy(record, PriceRowKey(row).data(), kPriceKeyLength);
            // The row's index follows the key, which keeps rows with equal keys in file order
            // whatever the sort does with ties.
            PutBigEndian(record + kPriceKeyLength, static_cast<uint32_t>(i));
            std::memcpy(record + kPriceKeyLength + 4, at, kPriceRowSize);
            srt.SortPut(record);
        }
    };
    srt.SortLess = [](const void* a, const void* b) { return std::memcmp(a, b, kPriceKeyLength + 4) < 0; };
    srt.SortOutput = [&] {
        while (!srt.SortDone()) {
            srt.SortGet(record);
            sorted.append(record + kPriceKeyLength + 4, kPriceRowSize);
        }
    };
    return srt.RunSort(kSortRecord);
}

// A single deleted or price-0 row is enough to ask for a rewrite. Equal keys are in order, and an
// empty list passes.
bool InOrderAndClean(const std::string& bytes) {
    std::string previous;
    for (std::size_t at = 0; at < bytes.size(); at += kPriceRowSize) {
        tPriceListRow row = PriceRowFromBytes(bytes.data() + at);
        if (!IsLiveRow(row)) return false;
        std::string key = PriceRowKey(row);
        if (key < previous) return false;
        previous = std::move(key);
    }
    return true;
}

void GiveBackLock(const std::string& path, bool keepShared) {
    UnlockFile(path);
    if (keepShared) LockFile(path, "");
}
}  // namespace

int ReplacePriceListRows(const std::string& path, const std::string& rows) {
    tReplacementFile out;
    int error = out.Create(path);
    if (error == 0) error = out.Append(rows);
    if (error == 0) error = out.Commit();
    // The order file goes only after the new list is in place, so a failed write leaves the old
    // list together with its order file.
    if (error == 0) DeleteFiles(OrderPathOf(path));
    return error;
}

int WriteSortedPriceList(const std::string& path, const std::string& rows) {
    std::string sorted;
    int error = SortRows(rows, sorted);
    return error ? error : ReplacePriceListRows(path, sorted);
}

void RemovePriceListLeftovers() { RemoveLeftoversOfFreeFiles("skcn*.dta"); }

tListSortResult SortPriceList(const std::string& path, bool keepShared) {
    std::string bytes;
    if (int error = ReadAllRows(path, bytes)) {
        Messages().ShowMessage("Třízení skončilo chybou "_cp + FormatPicD("###", error));
        return tListSortResult::Failed;
    }
    // Decided before any locking, so a list in order needs no exclusive lock.
    if (InOrderAndClean(bytes)) return tListSortResult::InOrder;
    if (!LockExclusiveForRewrite(path)) return tListSortResult::Refused;
    // Read again under the lock: another workstation may have appended meanwhile.
    int error = ReadAllRows(path, bytes);
    if (error == 0) error = WriteSortedPriceList(path, bytes);
    if (error) Messages().ShowMessage("Třízení skončilo chybou "_cp + FormatPicD("###", error));
    tListSortResult result = error == 0 ? tListSortResult::Sorted : tListSortResult::Failed;
    // Reached after a failed rewrite too, so the exclusive lock does not outlast the call.
    GiveBackLock(path, keepShared);
    return result;
}

// Compares warehouse and item only, the key RowsOfItem bisects by. A deleted row, whose from
// quantity is -999999, therefore does not end the prefix. A read error gives 0, which leaves the
// whole list to the scan.
int SortedPrefixRows(const std::string& path) {
    std::string bytes;
    if (ReadAllRows(path, bytes)) return 0;
    std::string previous;
    int n = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kPriceRowSize, ++n) {
        tPriceListRow row = PriceRowFromBytes(bytes.data() + at);
        std::string key = PriceRowKey(row).substr(0, kPriceItemKeyLength);
        if (key < previous) break;
        previous = std::move(key);
    }
    return n;
}

namespace {
bool ReadRow(const tHostFile& file, int n, tPriceListRow& row) {
    std::size_t got = 0;
    // Rows are numbered from 1: row 3 starts at byte 56.
    int error = file.ReadAt(&row, kPriceRowSize, static_cast<int64_t>(n - 1) * kPriceRowSize, got);
    if (error == 0 && got != kPriceRowSize) error = kErrReadPastEnd;
    if (error) throw tIoError(error, "read " + file.HostPath());
    return true;
}

std::string ItemKeyOf(const tPriceListRow& row) { return Padded(row.Warehouse) + Padded(row.ItemNo); }

}  // namespace

std::vector<tPriceListRow> RowsOfItem(const tHostFile& file, int sortedRows, const std::string& itemKey) {
    int64_t size = file.Size();
    int rows = size < 0 ? 0 : static_cast<int>(size / kPriceRowSize);
    // The caller's count may exceed the rows now in the file, and the search must not read past
    // its end.
    sortedRows = std::min(sortedRows, rows);
    std::vector<tPriceListRow> found;
    tPriceListRow row;
    int first = FindPrefix(itemKey, 1, sortedRows, [&](int n) {
        ReadRow(file, n, row);
        return ItemKeyOf(row);
    });
    for (int n = first; n >= 1 && n <= sortedRows; ++n) {
        ReadRow(file, n, row);
        // Rows of one item stand together in the sorted part, so the first other key ends them.
        if (ItemKeyOf(row) != itemKey) break;
        if (!IsDeletedRow(row)) found.push_back(row);
    }
    if (rows > sortedRows) {
        std::string tail(static_cast<std::size_t>(rows - sortedRows) * kPriceRowSize, '\0');
        std::size_t got = 0;
        int error = file.ReadAt(tail.data(), tail.size(), static_cast<int64_t>(sortedRows) * kPriceRowSize, got);
        if (error) throw tIoError(error, "read " + file.HostPath());
        // Fewer bytes than asked for are accepted here, and only the complete rows among them are
        // used.
        for (std::size_t at = 0; at + kPriceRowSize <= got; at += kPriceRowSize) {
            row = PriceRowFromBytes(tail.data() + at);
            if (ItemKeyOf(row) == itemKey && !IsDeletedRow(row)) found.push_back(row);
        }
    }
    // The tail's rows have to be merged in by quantity. The sort is stable, so among equal from
    // quantities an appended row stays behind the sorted one.
    std::stable_sort(found.begin(), found.end(), [](const tPriceListRow& a, const tPriceListRow& b) {
        return static_cast<double>(a.FromQuantity) < static_cast<double>(b.FromQuantity);
    });
    return found;
}

// The rows come in ascending from quantity, so the last one that fits wins. With prices 10 from 0,
// 9 from 5 and 8 from 20, a quantity of -7 counts as 7 and gives 9. Of two rows with the same from
// quantity the later one in the file decides.
double FindPriceInList(const tHostFile& file, int sortedRows, const std::string& itemKey, double quantity) {
    quantity = std::fabs(quantity);
    double price = 0;
    for (const tPriceListRow& row : RowsOfItem(file, sortedRows, itemKey))
        if (static_cast<double>(row.FromQuantity) <= quantity) price = row.Price;
    return price;
}
