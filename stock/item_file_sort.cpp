/*
 * Sorts the stock item file and finds items in it by key. A sort takes the exclusive lock, feeds
 * each kept item with its key and record number to the merge sort, and writes the result to a
 * replacement file that is committed only if everything succeeded. A search relies on the file
 * being a sorted run followed by an appended tail, and refreshes those counts when the file has
 * changed. Both work on the window's open data file and leave its record counts up to date.
 */
#include "stock/item_file_sort.h"

#include "framework/data_file.h"
#include "framework/merge_sort.h"
#include "framework/record_window.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/run_leftovers.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <cctype>
#include <cstring>
#include <vector>

namespace {
constexpr int kMaxKey = 64;
constexpr int kReadBlockRecords = 4096;

// A sort record: the key, the record number (big-endian, so equal keys keep file order), the item.
struct tSortLayout {
    int KeyLength = 0;
    int Size() const { return KeyLength + 4 + kStockItemSize; }
};

// The highest byte comes first so that memcmp orders the numbers correctly: 258 is stored as 0, 0,
// 1, 2 and sorts after 255, stored as 0, 0, 0, 255.
void PutBigEndian(uint8_t* at, uint32_t n) {
    at[0] = static_cast<uint8_t>(n >> 24);
    at[1] = static_cast<uint8_t>(n >> 16);
    at[2] = static_cast<uint8_t>(n >> 8);
    at[3] = static_cast<uint8_t>(n);
}
}  // namespace

bool ClosingUnfinished() { return GetJobParamIn(DataPath(""), "SKUZ") == "A"; }

void RemoveSortIndexes(const TfSoub& window) {
    for (int k = 1; k <= 4; ++k) {
        std::string index = window.SortIndexPath(k);
        RemoveReplacementLeftovers(index);
        RemoveHostName(MapHostPath(index));
    }
}

bool IsCurrentItemFile(const TfSoub& window) {
    return window.DataFileName.size() == 8 && UpperCz(window.DataFileName) == "SK03.DTA";
}

bool ItemFileInKeyOrder(const tHostFile& file) {
    int64_t size = file.Size();
    // A size that cannot be read counts as no records, and an incomplete record at the end is not
    // counted.
    int total = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
    try {
        return OrderedItemRecords(file, total) == total;
    } catch (const tIoError&) {
        return false;  // a sort then tells the user what it cannot read
    }
}

bool ItemFileInKeyOrder(const std::string& dataFile) {
    tHostFile file;
    return file.Open(DataPath(dataFile), O_RDONLY) == 0 && ItemFileInKeyOrder(file);
}

int FindInItemFile(TfSoub& window, tItemKeySearch& search, const std::string& key, void* record) {
    if (!window.DataFile.IsOpen()) return 0;
    if (search.Changed(window.DataFile)) {
        // A sort puts a new file under the same path. If the open file and the path no longer
        // agree, the window still holds the old one and has to reopen.
        if (!(FileStateOf(window.DataFile) == PathStateOf(window.DataFile.HostPath()))) window.ReopenDataFile();
        search.Changed(window.DataFile);
        int64_t size = window.DataFile.Size();
        window.RecordCount = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
        if (!window.CounterKey.empty()) window.UnsortedCount = ReadAppendCounter(window.CounterKey);
        // With 120 records and 20 appended, the first 100 are the sorted run. The limits keep a
        // negative counter or one larger than the file from giving an impossible count.
        window.SortedCount = std::max(0, window.RecordCount - std::max(window.UnsortedCount, 0));
    }
    if (window.RecordCount < 1) return 0;
    std::string padded = key;
    // Filled with blanks or cut to the key length, because the search is handed only a pointer and
    // no length.
    padded.resize(kStockKeyLength, ' ');
    return search.Find(window.DataFile, padded.data(), window.SortedCount, window.RecordCount,
                       static_cast<uint8_t*>(record));
}

tItemSortResult SortItemFileOf(TfSoub& window, const tItemSort& sort, int& records) {
    records = window.RecordCount;
    if (!window.DataFile.IsOpen()) return tItemSortResult::Failed;
    // On refusal nothing has been changed yet, and records already holds the window's count for
    // the caller.
    if (!LockExclusiveForRewrite(window.DataFilePath)) return tItemSortResult::Refused;
    tItemSortResult result = tItemSortResult::Failed;
    try {
        int64_t size = window.DataFile.Size();
        int total = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
        if (sort.Started) sort.Started(total);
        tSortLayout layout;
        std::vector<uint8_t> block, sortRecord;
        tSrtRecord srt;
        int32_t status = 0;
        int written = 0;
        tReplacementFile out;
        int error = 0;
        srt.SortInput = [&] {
            block.resize(static_cast<std::size_t>(kReadBlockRecords) * kStockItemSize);
            for (int first = 0; first < total; first += kReadBlockRecords) {
                int count = std::min(kReadBlockRecords, total - first);
                std::size_t got = 0;
                int e = window.DataFile.ReadAt(block.data(), static_cast<std::size_t>(count) * kStockItemSize,
                                               static_cast<int64_t>(first) * kStockItemSize, got);
                // A short read without an error code is turned into an error, as otherwise stale
                // bytes in the block would be sorted in as items.
                if (e == 0 && got != static_cast<std::size_t>(count) * kStockItemSize) e = kErrReadPastEnd;
                if (e) throw tIoError(e, "read " + window.DataFilePath);
                for (int i = 0; i < count; ++i) {
                    tStockItem item = StockItemFromBytes(block.data() + static_cast<std::size_t>(i) * kStockItemSize);
                    if (sort.LeaveOut && sort.LeaveOut(first + i + 1, item)) continue;
                    bool keep = true;
                    std::string key = sort.Prepare(item, keep);
                    if (!keep) continue;
                    // The key area has the length found with the probe item, so Prepare must
                    // return keys of that same length. A shorter one would leave the end of the
                    // previous key in the reused buffer.
                    std::memcpy(sortRecord.data(), key.data(), std::min<std::size_t>(key.size(), kMaxKey));
                    PutBigEndian(sortRecord.data() + layout.KeyLength, static_cast<uint32_t>(first + i));
                    std::memcpy(sortRecord.data() + layout.KeyLength + 4, &item, kStockItemSize);
                    srt.SortPut(sortRecord.data());
                }
            }
        };
        srt.SortLess = [&](const void* a, const void* b) {
            return std::memcmp(a, b, static_cast<std::size_t>(layout.KeyLength) + 4) < 0;
        };
        srt.SortOutput = [&] {
            error = out.Create(window.DataFilePath);
            while (!srt.SortDone()) {
                srt.SortGet(sortRecord.data());
                // After a write error the remaining records are still fetched, so the sort runs to
                // its end, and the first error is kept for the message.
                if (error == 0) error = out.Append(sortRecord.data() + layout.KeyLength + 4, kStockItemSize);
                ++written;
            }
        };
        // The key length is that of the first key; a probe item gives it before the sort runs.
        tStockItem probe = BlankStockItem(false);
        bool keepProbe = true;
        layout.KeyLength = static_cast<int>(std::min<std::size_t>(sort.Prepare(probe, keepProbe).size(), kMaxKey));
        sortRecord.assign(static_cast<std::size_t>(layout.Size()), 0);
        status = srt.RunSort(layout.Size());
        // The old file is replaced only here, after the sort and every write succeeded. In all
        // other cases the replacement is discarded.
        if (status == 0 && error == 0) error = out.Commit();
        if (status != 0 || error != 0) {
            out.Discard();
            Messages().ShowMessage(sort.FailureText + FormatPicD("###", status != 0 ? status : error));
        } else {
            records = written;
            result = tItemSortResult::Sorted;
        }
    } catch (const tIoError& e) {
        // A failed read in SortInput arrives here before any commit, so the result stays Failed
        // and the locks below are still exchanged.
        Messages().ShowMessage(sort.FailureText + FormatPicD("###", e.Code));
    }
    // The exclusive lock goes back to the window's shared one; the window sees the new file.
    UnlockFile(window.DataFilePath);
    LockFile(window.DataFilePath, "");
    window.ReopenDataFile();
    return result;
}
