/*
 * Finds the number of the record with a given key in a file whose leading part is sorted and whose
 * later records were appended. Find bisects over the first keys of 64-record blocks, bisects
 * inside the one block that can hold the key, goes through the tail, and after a miss may read the
 * whole file. Samples, tail keys and the measured order belong to one file state, so Changed has
 * to run before Find. Record numbers start at 1 and 0 means not found, while block and tail
 * positions start at 0.
 */
#include "stock/item_search.h"

#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "stock/stock_item.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {
// Seconds and nanoseconds are folded into one count, so 2 s and 5 ns become 2000000005 and two
// states compare with a plain ==.
tItemKeySearch::tFileState StateOf(const struct stat& st) {
    return {static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, st.st_ino, st.st_dev};
}

// A short read counts as an error too, so callers may use the whole buffer without checking a
// length.
void ReadExactly(const tHostFile& file, void* buffer, std::size_t size, int64_t offset) {
    std::size_t got = 0;
    int error = file.ReadAt(buffer, size, offset, got);
    if (error == 0 && got != size) error = kErrReadPastEnd;
    if (error) throw tIoError(error, "read " + file.HostPath());
}

// Negative when the record's key sorts before key. The comparison runs over the full fixed length,
// so key must hold kStockKeyLength characters and needs no terminator.
int CompareKey(const uint8_t* record, const char* key) {
    char own[kStockKeyLength];
    CopyStockKey(record, own);
    return std::memcmp(own, key, kStockKeyLength);
}

constexpr int kReadBlockRecords = 4096;

// The records 1..total in blocks, each record with its number; take returns true to stop.
template <class Take>
void ForEachRecord(const tHostFile& file, int total, std::vector<uint8_t>& block, Take take) {
    // With a total of 10000 the blocks hold 4096, 4096 and 1808 records; a total of 0 reads
    // nothing.
    for (int first = 0; first < total; first += kReadBlockRecords) {
        int count = std::min(kReadBlockRecords, total - first);
        block.resize(static_cast<std::size_t>(count) * kStockItemSize);
        ReadExactly(file, block.data(), block.size(), static_cast<int64_t>(first) * kStockItemSize);
        for (int i = 0; i < count; ++i)
            if (take(block.data() + static_cast<std::size_t>(i) * kStockItemSize, first + i + 1)) return;
    }
}

// The leading records in key order, counted as they pass.
class tOrderedPrefix {
public:
    void Take(const uint8_t* record) {
        if (Broken) return;
        char key[kStockKeyLength];
        CopyStockKey(record, key);
        // Only a strictly smaller key breaks the order. Keys 10, 20, 20, 15, 30 give a Count of 3,
        // and the 30 is no longer looked at.
        Broken = Count > 0 && std::memcmp(key, Last, kStockKeyLength) < 0;
        if (Broken) return;
        std::memcpy(Last, key, kStockKeyLength);
        ++Count;
    }
    int Count = 0;
    bool Broken = false;

private:
    char Last[kStockKeyLength] = {};
};
}  // namespace

int OrderedItemRecords(const tHostFile& file, int total) {
    tOrderedPrefix ordered;
    std::vector<uint8_t> block;
    ForEachRecord(file, total, block, [&](const uint8_t* at, int) {
        ordered.Take(at);
        // Stops the reading at the first record out of order, as the count cannot grow after it.
        return ordered.Broken;
    });
    return ordered.Count;
}

tItemKeySearch::tFileState FileStateOf(const tHostFile& file) {
    struct stat st {};
    // On failure the default state is returned, whose Size of -1 no real file has.
    if (!file.IsOpen() || ::fstat(file.Descriptor(), &st) != 0) return {};
    return StateOf(st);
}

tItemKeySearch::tFileState PathStateOf(const std::string& hostPath) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0) return {};
    return StateOf(st);
}

void tItemKeySearch::Reset() {
    State = {};
    Samples.clear();
    Known.clear();
    TailKeys.clear();
    TailFirst = -1;
    Ordered = -1;
}

bool tItemKeySearch::Changed(const tHostFile& file) {
    tFileState now = FileStateOf(file);
    if (now == State) return false;
    Reset();
    // Set after Reset, which clears State as well.
    State = now;
    return true;
}

void tItemKeySearch::Sample(const tHostFile& file, int block, char* key) {
    std::size_t b = static_cast<std::size_t>(block);
    if (!Known[b]) {
        uint8_t head[16];
        // Only the head of the block's first record is read, so a probe stays small. Block 3
        // starts at record index 192.
        ReadExactly(file, head, sizeof head, static_cast<int64_t>(block) * kBlockRecords * kStockItemSize);
        CopyStockKey(head, &Samples[b * kStockKeyLength]);
        Known[b] = 1;
    }
    std::memcpy(key, &Samples[b * kStockKeyLength], kStockKeyLength);
}

int tItemKeySearch::Find(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record) {
    // A whole-file pass may have found a shorter ordered part than the caller counts. With sorted
    // 500 and Ordered 420, the records from index 420 on are searched as tail.
    if (Ordered >= 0) sorted = std::min(sorted, Ordered);
    // Rounded up so that a partly filled last block counts: 130 sorted records make 3 blocks.
    int blocks = (sorted + kBlockRecords - 1) / kBlockRecords;
    if (static_cast<int>(Known.size()) != blocks) {
        Samples.assign(static_cast<std::size_t>(blocks) * kStockKeyLength, 0);
        Known.assign(static_cast<std::size_t>(blocks), 0);
    }
    // The last block whose first key is not above the key holds it, if the sorted part does.
    int lo = 0, hi = blocks - 1, found = -1;
    char sample[kStockKeyLength];
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        Sample(file, mid, sample);
        // With first keys 10, 40, 70 and key 55, block 1 is noted, block 2 is too high, and block
        // 1 is searched.
        if (std::memcmp(sample, key, kStockKeyLength) <= 0) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found >= 0) {
        if (int n = SearchBlock(file, found, key, sorted, record)) return n;
    }
    if (int n = SearchTail(file, key, sorted, total, record)) return n;
    // Once Ordered is known, the two searches have covered every record on a measured order, so
    // the miss is final.
    return Ordered < 0 ? ScanWhole(file, key, total, record) : 0;
}

// One pass over the file: the key's record, and how far the file stands in key order, kept for
// this file state once its last change has settled.
int tItemKeySearch::ScanWhole(const tHostFile& file, const char* key, int total, uint8_t* record) {
    tOrderedPrefix ordered;
    int found = 0;
    ForEachRecord(file, total, Block, [&](const uint8_t* at, int n) {
        ordered.Take(at);
        if (found == 0 && CompareKey(at, key) == 0) {
            std::memcpy(record, at, kStockItemSize);
            found = n;
        }
        // The pass goes on after a hit, because the order count still needs the later records.
        return false;
    });
    // Before the change has settled, another write could leave the same time stamp, and a kept
    // count would outlive its file contents.
    if (ChangeSettled(State.MtimeNs)) Ordered = ordered.Count;
    return found;
}

int tItemKeySearch::SearchBlock(const tHostFile& file, int block, const char* key, int sorted, uint8_t* record) {
    int first = block * kBlockRecords;
    // The last block may be short: with 130 sorted records, block 2 starts at index 128 and holds
    // 2.
    int count = std::min(kBlockRecords, sorted - first);
    Block.resize(static_cast<std::size_t>(count) * kStockItemSize);
    ReadExactly(file, Block.data(), Block.size(), static_cast<int64_t>(first) * kStockItemSize);
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        const uint8_t* at = Block.data() + static_cast<std::size_t>(mid) * kStockItemSize;
        int c = CompareKey(at, key);
        if (c == 0) {
            std::memcpy(record, at, kStockItemSize);
            return first + mid + 1;
        }
        if (c < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return 0;
}

int tItemKeySearch::SearchTail(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record) {
    if (total <= sorted) return 0;
    // The kept keys serve only a tail with the same start and the same length.
    if (TailFirst == sorted && static_cast<int>(TailKeys.size()) == (total - sorted) * kStockKeyLength) {
        if (int n = SearchKeptTail(file, key, sorted, total, record); n >= 0) return n;
    }
    // Cleared before the read, so an exception on the way leaves no half-filled keys marked as
    // valid.
    TailFirst = -1;
    bool keep = ChangeSettled(State.MtimeNs);
    Block.resize(static_cast<std::size_t>(total - sorted) * kStockItemSize);
    ReadExactly(file, Block.data(), Block.size(), static_cast<int64_t>(sorted) * kStockItemSize);
    if (keep) TailKeys.resize(static_cast<std::size_t>(total - sorted) * kStockKeyLength);
    int found = 0;
    for (int i = 0; i < total - sorted; ++i) {
        const uint8_t* at = Block.data() + static_cast<std::size_t>(i) * kStockItemSize;
        if (keep) CopyStockKey(at, &TailKeys[static_cast<std::size_t>(i) * kStockKeyLength]);
        // The first match wins, yet the loop runs on to collect the remaining keys.
        if (found == 0 && CompareKey(at, key) == 0) {
            std::memcpy(record, at, kStockItemSize);
            found = sorted + i + 1;
        }
    }
    if (keep) TailFirst = sorted;
    return found;
}

// The record number from the kept keys, 0 when they do not hold the key, -1 when the record
// on file no longer has its key: the file changed within its time stamp, and is read again.
int tItemKeySearch::SearchKeptTail(const tHostFile& file, const char* key, int sorted, int total, uint8_t* record) {
    for (int i = 0; i < total - sorted; ++i) {
        if (std::memcmp(&TailKeys[static_cast<std::size_t>(i) * kStockKeyLength], key, kStockKeyLength) != 0)
            continue;
        uint8_t there[kStockItemSize];
        ReadExactly(file, there, sizeof there, static_cast<int64_t>(sorted + i) * kStockItemSize);
        if (CompareKey(there, key) != 0) return -1;
        std::memcpy(record, there, sizeof there);
        return sorted + i + 1;
    }
    return 0;
}
