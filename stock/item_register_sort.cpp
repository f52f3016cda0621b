// The register's re-sort of sk03.dta and its four sort indexes.
#include "stock/item_register.h"

#include "framework/data_file.h"
#include "framework/merge_sort.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/czech_text.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/codecs.h"
#include "runtime/protocol.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
constexpr int kIndexKey = 25;
constexpr int kIndexRecord = kIndexKey + 4;
constexpr int kReadBlock = 4096;

// gProtocolOn as it was, whatever way the sort ends.
class tProtocolState {
public:
    tProtocolState() : Saved(gProtocolOn) {}
    ~tProtocolState() { gProtocolOn = Saved; }
    void Write(const std::string& line) {
        gProtocolOn = true;
        WriteProtocol(line);
        gProtocolOn = false;
    }

private:
    bool Saved;
};

std::string Pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// The 25-character key of index k (1 name, 2 nomenclature, 3 designation, 4 bar code).
std::string IndexKey(const tStockItem& item, int k) {
    std::string warehouse = Padded(item.Warehouse);
    switch (k) {
    case 1: return CzechSortKey(Padded(item.Name1)) + warehouse;
    case 2: return Pad(Padded(item.Nomenclature) + warehouse, kIndexKey);
    case 3: return Pad(Padded(item.Designation) + warehouse, kIndexKey);
    default: return Pad(BarCodeSortForm(Padded(item.BarCode)), kIndexKey);
    }
}

void ItemRegisterSortPutBigEndian(uint8_t* at, uint32_t n) {
    at[0] = static_cast<uint8_t>(n >> 24);
    at[1] = static_cast<uint8_t>(n >> 16);
    at[2] = static_cast<uint8_t>(n >> 8);
    at[3] = static_cast<uint8_t>(n);
}

uint32_t GetBigEndian(const uint8_t* at) {
    return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
           (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

// The keys of the indexes whose key sets are given room (all four for a rebuild), read in one
// pass over the file.
int ReadIndexKeys(const tHostFile& file, int records, std::vector<std::vector<uint8_t>>& keys) {
    std::vector<uint8_t> block(static_cast<std::size_t>(kReadBlock) * kStockItemSize);
    for (int first = 0; first < records; first += kReadBlock) {
        int count = std::min(kReadBlock, records - first);
        std::size_t got = 0;
        int error = file.ReadAt(block.data(), static_cast<std::size_t>(count) * kStockItemSize,
                                static_cast<int64_t>(first) * kStockItemSize, got);
        if (error == 0 && got != static_cast<std::size_t>(count) * kStockItemSize) error = kErrReadPastEnd;
        if (error) return error;
        for (int i = 0; i < count; ++i) {
            tStockItem item = StockItemFromBytes(block.data() + static_cast<std::size_t>(i) * kStockItemSize);
            for (int k = 1; k <= 4; ++k) {
                if (keys[static_cast<std::size_t>(k - 1)].empty()) continue;
                uint8_t* at = keys[static_cast<std::size_t>(k - 1)].data() +
                              static_cast<std::size_t>(first + i) * kIndexRecord;
                std::memcpy(at, IndexKey(item, k).data(), kIndexKey);
                ItemRegisterSortPutBigEndian(at + kIndexKey, static_cast<uint32_t>(first + i + 1));
            }
        }
    }
    return 0;
}

// The entries of one index from its key set: entry k = (record at position k, position of
// record k); nullopt when the sort failed (its status in status).
std::optional<std::vector<tSortIndexEntry>> SortedEntries(const std::vector<uint8_t>& keys, int records, int& status) {
    std::vector<int32_t> order;
    order.reserve(static_cast<std::size_t>(records));
    tSrtRecord srt;
    srt.SortInput = [&] {
        for (int i = 0; i < records; ++i) srt.SortPut(keys.data() + static_cast<std::size_t>(i) * kIndexRecord);
    };
    srt.SortLess = [](const void* a, const void* b) { return std::memcmp(a, b, kIndexRecord) < 0; };
    srt.SortOutput = [&] {
        uint8_t rec[kIndexRecord];
        while (!srt.SortDone()) {
            srt.SortGet(rec);
            order.push_back(static_cast<int32_t>(GetBigEndian(rec + kIndexKey)));
        }
    };
    if ((status = srt.RunSort(kIndexRecord)) != 0) return std::nullopt;
    std::vector<int32_t> position(static_cast<std::size_t>(records) + 1, 0);
    for (int k = 0; k < records; ++k) position[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k + 1;
    std::vector<tSortIndexEntry> entries(static_cast<std::size_t>(records));
    for (int k = 0; k < records; ++k)
        entries[static_cast<std::size_t>(k)] = {order[static_cast<std::size_t>(k)], position[static_cast<std::size_t>(k) + 1]};
    return entries;
}

// Sorts one key set and writes the index file of the records of data, stamped as whole; 0 or
// the error code.
int WriteIndex(const std::vector<uint8_t>& keys, int records, const std::string& path, const tHostFile& data) {
    int status = 0;
    std::optional<std::vector<tSortIndexEntry>> entries = SortedEntries(keys, records, status);
    if (!entries) return status;
    std::vector<uint8_t> bytes(entries->size() * 8);
    for (std::size_t k = 0; k < entries->size(); ++k) {
        PutLe<int32_t>(bytes.data() + k * 8, (*entries)[k].Record);
        PutLe<int32_t>(bytes.data() + k * 8 + 4, (*entries)[k].Second);
    }
    tReplacementFile out;
    if (int error = out.Create(path)) return error;
    if (int error = out.Append(bytes.data(), bytes.size())) return error;
    if (int error = out.Flush()) return error;
    StampSortIndex(out.File(), data, records);
    return out.Commit();
}

// The item of record n (from 1) of the file; false when it cannot be read whole.
bool ReadItem(const tHostFile& file, int n, tStockItem& item) {
    std::size_t got = 0;
    return file.ReadAt(&item, sizeof item, static_cast<int64_t>(n - 1) * kStockItemSize, got) == 0 &&
           got == sizeof item;
}

// The records appended after the end of the window's index k, placed into its order by their
// keys for the window alone: a binary search of the index for each, whose entries name exactly
// the records before them, so that only the appended records are read whole. Equal keys keep
// file order, as in the rebuild. False when a record cannot be read.
bool MergeAppendedItems(TfSoub& window, const tHostFile& file, int k) {
    tSortIndexFile& index = window.SortIndexFiles[static_cast<std::size_t>(k)];
    int base = window.SortIndexState[static_cast<std::size_t>(k)];
    int records = window.RecordCount;
    std::vector<uint8_t> appended(static_cast<std::size_t>(records - base) * kStockItemSize);
    std::size_t got = 0;
    if (file.ReadAt(appended.data(), appended.size(), static_cast<int64_t>(base) * kStockItemSize, got) != 0 ||
        got != appended.size())
        return false;
    bool read = true;
    // The first steps of every search probe the same entries.
    std::unordered_map<int, std::string> probed;
    auto keyAt = [&](int position) {
        auto known = probed.find(position);
        if (known != probed.end()) return known->second;
        tStockItem item;
        if (!ReadItem(file, index.Entry(position).Record, item)) read = false;
        return probed[position] = read ? IndexKey(item, k) : std::string();
    };
    std::vector<std::pair<std::string, tMergedRecord>> placed;
    for (int r = base + 1; read && r <= records; ++r) {
        tStockItem item = StockItemFromBytes(appended.data() + static_cast<std::size_t>(r - base - 1) * kStockItemSize);
        std::string key = IndexKey(item, k);
        int lo = 0, hi = base;  // the entries whose keys are not above the key: 0 .. lo
        while (read && lo < hi) {
            int mid = lo + (hi - lo) / 2;
            if (keyAt(mid + 1) <= key) lo = mid + 1;
            else hi = mid;
        }
        placed.push_back({key, {lo, r}});
    }
    if (!read) return false;
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.second.After != b.second.After ? a.second.After < b.second.After : a.first < b.first;
    });
    std::vector<tMergedRecord> merged;
    for (const auto& [key, record] : placed) merged.push_back(record);
    index.MergeRecords(std::move(merged));
    window.SortIndexState[static_cast<std::size_t>(k)] = records;
    return true;
}
}  // namespace

bool TfSK::BuildSortIndexes() {
    std::vector<std::vector<uint8_t>> keys(4);
    int records = RecordCount;
    for (auto& set : keys) set.resize(static_cast<std::size_t>(records) * kIndexRecord);
    int error = ReadIndexKeys(DataFile, records, keys);
    for (int k = 1; error == 0 && k <= 4; ++k) {
        std::string path = SortIndexPath(k);
        error = WriteIndex(keys[static_cast<std::size_t>(k - 1)], records, path, DataFile);
    }
    if (error) Messages().ShowMessage("Havárie - chyba "_cp + std::to_string(error) + " při třízení"_cp);
    return error == 0;
}

bool TfSK::SortItemFile() {
    if (!DataFile.IsOpen()) return false;
    std::string folder = DataPath("");
    bool counterSet = !CounterKey.empty() && !GetJobParamIn(folder, CounterKey).empty();
    bool due = counterSet || NeedsSort || UnsortedCount > 0;
    // A file found out of order is sorted too, but not by a user banned from changing it.
    if (!due && (UpdateBanned() || ItemFileInKeyOrder(DataFile))) return false;
    // A cut-off closing left transient "Z" marks: sorting now would drop live items.
    if (ClosingUnfinished()) {
        NeedsSort = true;
        return false;
    }
    tProtocolState protocol;
    tItemSort sort;
    sort.FailureText = "Třízení skončilo chybou "_cp;
    sort.Started = [&](int records) {
        protocol.Write("Trizeni " + gCurrentItemFile + "       pocet: " + IntToStrW(records, 6));
        RemoveSortIndexes(*this);
    };
    sort.Prepare = [](tStockItem& item, bool& keep) {
        std::string flag = item.MovedFlag.Get();
        keep = !(flag == "Z" && std::fabs(static_cast<double>(item.Quantity)) < 0.009);
        if (flag != "P") item.Value = RoundCurr2(Currency::FromDouble(item.Value)).ToDouble();
        return StockKey(&item);
    };
    int records = 0;
    CloseSortIndexes();
    tItemSortResult result = SortItemFileOf(*this, sort, records);
    if (result == tItemSortResult::Refused) {
        NeedsSort = true;  // remembered in SKSAHN by CloseList
        return false;
    }
    if (result == tItemSortResult::Failed) {
        NeedsSort = false;
        Close();
        return false;
    }
    NeedsSort = false;
    UnsortedCount = 0;
    SortedCount = RecordCount = records;
    // The counter and the mark go once the indexes are in place: a run cut off before that
    // leaves them, and the next leave sorts and builds again.
    if (!BuildSortIndexes()) return true;
    if (!CounterKey.empty()) ClearAppendCounter(CounterKey);
    SetJobParamIn(folder, "SKSAHN", "");
    protocol.Write("Trizeni " + gCurrentItemFile + " OK    pocet: " + IntToStrW(records, 6));
    return true;
}

// Index k of the file's records made from the file: its one key set read and sorted.
std::optional<std::vector<tSortIndexEntry>> ItemIndexFromFile(const tHostFile& file, int records, int k) {
    std::vector<std::vector<uint8_t>> keys(4);
    keys[static_cast<std::size_t>(k - 1)].resize(static_cast<std::size_t>(records) * kIndexRecord);
    int status = ReadIndexKeys(file, records, keys);
    if (status != 0) return std::nullopt;
    return SortedEntries(keys[static_cast<std::size_t>(k - 1)], records, status);
}

bool UseItemIndexFromFile(TfSoub& window, const tHostFile& file, int k) {
    const tSortIndexFile& index = window.SortIndexFiles[static_cast<std::size_t>(k)];
    int indexed = window.SortIndexState[static_cast<std::size_t>(k)];
    if (indexed == window.RecordCount) return window.RecordCount > 0;
    if (window.RecordCount < 1) return false;
    // Short of what others appended since its sort: those records merged into its order, while
    // they are few enough that their searches cost less than a sort of the whole file.
    int appended = window.RecordCount - indexed;
    bool few = appended <= 256 || static_cast<int64_t>(appended) * 64 <= indexed;
    if (indexed > 0 && appended > 0 && few && index.IsFileAlone() && index.NamesFirstRecords() &&
        MergeAppendedItems(window, file, k))
        return true;
    std::optional<std::vector<tSortIndexEntry>> entries = ItemIndexFromFile(file, window.RecordCount, k);
    if (!entries) return false;
    window.SortIndexFiles[static_cast<std::size_t>(k)].OpenPrivate(std::move(*entries));
    window.SortIndexState[static_cast<std::size_t>(k)] = window.RecordCount;
    return true;
}

void TfSK::RebuildUnfitIndexes() {
    OpenSortIndexes();
    if (!DataFile.IsOpen() || LookupOnly || !EditMode) return;  // the user's own leave only
    int64_t size = DataFile.Size();
    RecordCount = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
    if (RecordCount < 1) return;
    for (std::size_t k = 1; k <= 4; ++k) {
        // Open is fit or short of the records appended since: the sort that takes those in
        // builds it again.
        if (SortIndexState[k] > 0) continue;
        CloseSortIndexes();
        BuildSortIndexes();
        return;
    }
    // Those the opening had to read whole (written by another program, or appended to by a
    // workstation killed before its stamp) are stamped, so that the next openings need not.
    for (std::size_t k = 1; k <= 4; ++k) SortIndexFiles[k].StampChecked();
}
