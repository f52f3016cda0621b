#include "backup/central_stock.h"

#include "runtime/file_switch.h"
#include "framework/flash_window.h"
#include "framework/merge_sort.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/outside_names.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"

#include <fcntl.h>

#include <cstring>
#include <vector>

namespace {

constexpr const char* kItems = "=sk04c.wrk";
constexpr const char* kSorted = "=sk05c.wrk";
constexpr const char* kReservations = "=skrezc.wrk";
constexpr int kKeyLength = kStockKeyLength;
// The sort carries the whole item with its counted key behind it (a length byte, then the text).
// An index sort carries only the counted key and a 4-byte record number.
constexpr int kSortRecord = kStockItemSize + 1 + kKeyLength;
constexpr int kIndexKeyLength = 25;
constexpr int kIndexRecord = 1 + kIndexKeyLength + 4;
constexpr int kReadRecords = 4096;

// Where a test stops the run: after each index file, after the reservations, and just before
// the item file is put in place.
constexpr int kIndexWritten = 1;  // + index - 1
constexpr int kReservationsWritten = 4;
constexpr int kBeforeItemFile = 5;

struct tBranchFile {
    std::string Name;
    // The size as listed. The record count comes from it, so a file that has shrunk since then
    // ends in kErrReadPastEnd, and records added since are not read.
    int64_t Size = 0;
};

// The non-empty files of the mask in the data folder, in their listing order. Other
// installations send them: a name that is no plain file name ("SKC3.\.." matches the mask) is
// left out.
std::vector<tBranchFile> BranchFiles(const std::string& mask) {
    std::vector<tBranchFile> files;
    for (const tFolderEntry& entry : ListFileEntries(DataPath(mask)))
        if (entry.Size > 0 && PlainFileName(entry.Name)) files.push_back({entry.Name, entry.Size});
    return files;
}

// Each record of the file in turn, read in blocks; 0 or the error number.
template <class tEach>
int ForEachItem(const tHostFile& file, int64_t records, tEach each) {
    // The pointer handed to each leads into this block and holds only during the call, as the next
    // read overwrites it.
    std::vector<char> block(static_cast<std::size_t>(kReadRecords) * kStockItemSize);
    for (int64_t first = 0; first < records; first += kReadRecords) {
        // The last block may be shorter: 5000 records are read as 4096 and 904.
        int64_t count = std::min<int64_t>(kReadRecords, records - first);
        std::size_t want = static_cast<std::size_t>(count) * kStockItemSize, got = 0;
        if (int error = file.ReadAt(block.data(), want, first * kStockItemSize, got)) return error;
        if (got != want) return kErrReadPastEnd;
        for (int64_t i = 0; i < count; ++i) each(block.data() + i * kStockItemSize);
    }
    return 0;
}

// Writes capacity + 1 bytes at the given place: "AB" with capacity 4 becomes 2, 'A', 'B', 0, 0.
// Longer text is cut. The zeros matter because callers reuse one record buffer, which would
// otherwise keep the tail of the previous key. The length must fit in one byte.
void PutCounted(char* at, const std::string& text, std::size_t capacity) {
    std::size_t length = std::min(text.size(), capacity);
    at[0] = static_cast<char>(length);
    std::memcpy(at + 1, text.data(), length);
    std::memset(at + 1 + length, 0, capacity - length);
}

// The items of all branches sorted into =sk05c.wrk, values rounded. 0, or the sort's code with
// the message shown.
int SortCentralItems(const std::vector<tBranchFile>& branches, int64_t& records) {
    tReplacementFile out;
    int error = out.Create(DataPath(kSorted));
    if (error) {
        ShowWarning("Třízení skončilo chybou "_cp + IntToStrW(error, 3));
        return error;
    }
    out.WriteBehind();
    records = 0;
    tSrtRecord sort;
    sort.SortLess = tCountedKeyLess{kStockItemSize, kKeyLength};
    // The sort's callbacks return nothing, so a file error travels through the shared variable
    // error: the input stops early, the output then takes nothing, and the check after RunSort
    // reports it.
    sort.SortInput = [&] {
        tWaitWindowShown wait(" Třídím centrální skladové položky podle položek"_cp);
        char record[kSortRecord];
        for (const tBranchFile& branch : branches) {
            tHostFile file;
            if ((error = file.Open(DataPath(branch.Name), O_RDONLY))) return;
            // The division leaves no remainder, as CombineCentralStock has already refused files
            // of any other length.
            error = ForEachItem(file, branch.Size / kStockItemSize, [&](const char* bytes) {
                tStockItem item = StockItemFromBytes(bytes);
                item.Value = RoundCentralValue(item.Value);
                // The rounded item goes on as raw bytes, which needs tStockItem to have the layout
                // of the file's record. The key puts the warehouse first, so each warehouse's
                // items stand together.
                std::memcpy(record, &item, kStockItemSize);
                PutCounted(record + kStockItemSize, item.Warehouse.Get() + item.ItemNo.Get(), kKeyLength);
                sort.SortPut(record);
            });
            if (error) return;
        }
    };
    sort.SortOutput = [&] {
        while (!sort.SortDone() && error == 0) {
            error = out.Append(sort.SortTake(), kStockItemSize);
            // The count is handed back to the caller, which sizes the index runs by it.
            ++records;
        }
    };
    int status = sort.RunSort(kSortRecord);
    // Commit comes only after both the sort and the writing went well. When both failed, the
    // sort's own status is the one shown and returned.
    if (status == 0 && error == 0) error = out.Commit();
    if (status != 0 || error != 0) {
        ShowWarning("Třízení skončilo chybou "_cp + IntToStrW(status != 0 ? status : error, 3));
        return status != 0 ? status : error;
    }
    return 0;
}

// The index runs from 1 to 3, in the order of the wait texts in WriteCentralIndex; 3 falls to the
// default.
std::string IndexField(const tStockItem& item, int index) {
    switch (index) {
    case 1: return item.Name1.Get();
    case 2: return item.Nomenclature.Get();
    default: return item.Designation.Get();
    }
}

// One sort index of the sorted items: entry k = (record at position k, position of record k),
// little-endian. Records of one key come out in the sort's order for ties.
int WriteCentralIndex(const tHostFile& items, int64_t records, int index) {
    static const char* const kWaits[] = {" Třídím centrální skladové položky podle názvu"_utf8,
                                         " Třídím centrální skladové položky podle nomenklatury"_utf8,
                                         " Třídím centrální skladové položky podle označení"_utf8};
    std::vector<int32_t> order;
    order.reserve(static_cast<std::size_t>(records));
    int error = 0;
    tSrtRecord sort;
    sort.SortLess = tCountedKeyLess{0, kIndexKeyLength};
    sort.SortInput = [&] {
        tWaitWindowShown wait(Utf8ToCp1250(kWaits[index - 1]));
        int32_t r = 0;
        char record[kIndexRecord];
        error = ForEachItem(items, records, [&](const char* bytes) {
            tStockItem item = StockItemFromBytes(bytes);
            // Case and accents do not affect the order, and equal texts are ordered by warehouse.
            // A text that fills all 25 bytes leaves no room for the warehouse.
            PutCounted(record, UpperCz(StripAccents(IndexField(item, index))) + item.Warehouse.Get(), kIndexKeyLength);
            // Raised before it is stored, so record numbers start at 1.
            ++r;
            std::memcpy(record + 1 + kIndexKeyLength, &r, 4);
            sort.SortPut(record);
        });
    };
    sort.SortOutput = [&] {
        while (!sort.SortDone()) {
            int32_t r = 0;
            std::memcpy(&r, static_cast<const char*>(sort.SortTake()) + 1 + kIndexKeyLength, 4);
            order.push_back(r);
        }
    };
    int status = sort.RunSort(kIndexRecord);
    // A read error ends the input early, yet the sort itself may finish well with part of the
    // records; without this line a short index would be written.
    if (status == 0) status = error;
    if (status != 0) return status;
    // The inverse of order, with slot 0 unused because records count from 1. For order 3, 1, 2 the
    // positions of records 1, 2, 3 are 2, 3, 1, and the entries become (3, 2), (1, 3), (2, 1):
    // record 3 comes first, and record 1 stands second.
    std::vector<int32_t> position(order.size() + 1, 0);
    for (std::size_t k = 0; k < order.size(); ++k) position[static_cast<std::size_t>(order[k])] = static_cast<int32_t>(k + 1);
    std::vector<int32_t> entries(order.size() * 2);
    for (std::size_t k = 0; k < order.size(); ++k) {
        entries[k * 2] = order[k];
        entries[k * 2 + 1] = position[k + 1];
    }
    tReplacementFile out;
    // The first nine characters of kItems and the index number make the name: "=sk04c.wr1" for
    // index 1.
    if ((error = out.Create(DataPath(std::string(kItems, 9) + std::to_string(index))))) return error;
    if ((error = out.Append(entries.data(), entries.size() * sizeof(int32_t)))) return error;
    return out.Commit();
}

bool WriteCentralIndexes(int64_t records) {
    tHostFile items;
    int error = items.Open(DataPath(kSorted), O_RDONLY);
    // All three indexes read the same open file, and the first error ends the loop, so one message
    // covers them.
    for (int index = 1; error == 0 && index <= 3; ++index) {
        error = WriteCentralIndex(items, records, index);
        if (error == 0) ReachSwitchPoint(tSwitchPoint::RunStep, kIndexWritten + index - 1);
    }
    if (error) ShowWarning("Havárie - chyba "_cp + std::to_string(error) + " při třízení"_cp);
    return error == 0;
}

bool JoinReservations() {
    tReplacementFile out;
    int error = out.Create(DataPath(kReservations));
    // The files are appended in listing order, unsorted. After an error the remaining ones are
    // skipped and nothing is committed; with no branch files an empty result is still committed.
    for (const tBranchFile& branch : BranchFiles("SKREZ3.???")) {
        tHostFile file;
        if (error == 0) error = file.Open(DataPath(branch.Name), O_RDONLY);
        if (error == 0) error = out.AppendCopyOf(file);
    }
    if (error == 0) error = out.Commit();
    if (error) ShowWarning("Chyba "_cp + std::to_string(error) + " při zápisu "_cp + kReservations);
    return error == 0;
}

}  // namespace

// The way through Currency and back drops the decimals that Currency cannot hold.
double RoundCentralValue(double x) { return Currency::FromDouble(x).ToDouble(); }

// Covers the sorted file, the item file, the reservations and the three indexes. A further output
// written through a replacement file needs its name here too.
void RemoveCentralStockLeftovers() {
    for (const std::string& file : {std::string(kItems), std::string(kSorted), std::string(kReservations)})
        RemoveReplacementLeftovers(DataPath(file));
    for (int index = 1; index <= 3; ++index) RemoveReplacementLeftovers(DataPath(std::string(kItems, 9) + std::to_string(index)));
}

void CombineCentralStock() {
    RemoveCentralStockLeftovers();
    // The old item file goes before anything is built, so a run that stops halfway cannot leave it
    // beside indexes of newer items.
    DeleteFiles(DataPath(kItems));
    DeleteFiles(DataPath(kSorted));
    std::vector<tBranchFile> branches = BranchFiles("SKC3.???");
    // A torn or foreign file would shift every record after it: nothing is combined.
    for (const tBranchFile& branch : branches)
        if (branch.Size % kStockItemSize != 0)
            return ShowWarning("Chybná délka souboru "_cp + branch.Name + " - centrální položky nejsou sestaveny"_cp);
    int64_t records = 0;
    if (SortCentralItems(branches, records) != 0) return DeleteFiles(DataPath(kSorted));
    // Reservations are joined only after all the indexes are written. Indexes already committed
    // stay on the disk when a later step fails, but there is then no item file for them.
    if (!WriteCentralIndexes(records) || !JoinReservations()) return DeleteFiles(DataPath(kSorted));
    ReachSwitchPoint(tSwitchPoint::RunStep, kReservationsWritten);
    ReachSwitchPoint(tSwitchPoint::RunStep, kBeforeItemFile);
    // Last on purpose: once kItems is there, its indexes and reservations come from the same run.
    if (int error = ReplaceFile(DataPath(kSorted), DataPath(kItems)))
        ShowWarning("Chyba "_cp + std::to_string(error) + " při zápisu "_cp + kItems);
}
