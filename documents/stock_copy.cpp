#include "documents/stock_copy.h"

#include "documents/issue_line.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"

#include <algorithm>
#include <cstring>

namespace {

tItemKeyIndex::tKey KeyOfBytes(const char* warehouse, std::size_t warehouseLen, const char* itemNo, std::size_t itemNoLen) {
    char bytes[16];
    std::memset(bytes, ' ', kStockKeyLength);
    std::memset(bytes + kStockKeyLength, 0, sizeof bytes - kStockKeyLength);
    std::memcpy(bytes, warehouse, std::min<std::size_t>(warehouseLen, 5));
    std::memcpy(bytes + 5, itemNo, std::min<std::size_t>(itemNoLen, 9));
    return Key16At(bytes);
}

}  // namespace

bool tStockCopy::Make() {
    Close();
    if (!WholeRecordFile(DataPath("sk03.dta"), kStockItemSize)) return false;
    std::string copy = DataPath(kStockCopyFile);
    DeleteFiles(copy);
    bool made = AppendFile(DataPath("sk03.dta"), copy) == 0;
    if (made) made = Open(kStockCopyFile, "u");
    if (!made) ShowWarning("Chyba při kopírování Skladových položek"_cp);
    return made;
}

bool tStockCopy::OpenItems() { return Open("sk03.dta", "i"); }

bool tStockCopy::Open(const std::string& name, const std::string& mode) {
    Close();
    OpenRecFile(File, name, mode, kStockItemSize);
    if (!HasWholeRecords(File)) return false;
    IndexFile();
    return true;
}

void tStockCopy::IndexFile() {
    Index.Reserve(static_cast<std::size_t>(File.RecCount));
    tStockItem item;
    for (int32_t n = 1; !RecEof(File); ++n) {
        ScanRec(File, &item);
        Index.Add(item, n);
    }
    Index.Sort();
}

int32_t tStockCopy::Find(const std::string& warehouse, const std::string& itemNo) const {
    return Index.Find(warehouse, itemNo);
}

tItemKeyIndex::tKey tItemKeyIndex::KeyOf(const char* warehouse, std::size_t warehouseLen, const char* itemNo,
                                         std::size_t itemNoLen) {
    return KeyOfBytes(warehouse, warehouseLen, itemNo, itemNoLen);
}

tItemKeyIndex::tKey tItemKeyIndex::KeyOf(const std::string& warehouse, const std::string& itemNo) {
    return KeyOfBytes(warehouse.data(), warehouse.size(), itemNo.data(), itemNo.size());
}

void tItemKeyIndex::Add(const tStockItem& item, int32_t recNo) {
    auto warehouse = item.Warehouse;
    auto itemNo = item.ItemNo;
    Add(KeyOfBytes(warehouse.Data, warehouse.Len, itemNo.Data, itemNo.Len), recNo);
}

void tItemKeyIndex::Add(const tKey& key, int32_t recNo) {
    if (Entries.size() == SortedPrefix && (Entries.empty() || !(key < Entries.back().Key))) ++SortedPrefix;
    Entries.push_back({key, recNo});
}

// An item file is sorted but for the items appended since: only those are sorted, then merged
// (both steps keep equal keys in the order they were added).
void tItemKeyIndex::Sort() {
    auto less = [](const tEntry& a, const tEntry& b) { return a.Key < b.Key; };
    auto tail = Entries.begin() + static_cast<std::ptrdiff_t>(SortedPrefix);
    std::stable_sort(tail, Entries.end(), less);
    std::inplace_merge(Entries.begin(), tail, Entries.end(), less);
    SortedPrefix = Entries.size();
}

// Look-ups mostly come in key order (the reports read lines sorted by warehouse and item): a key
// within a few entries after or before where the last one ended is bisected there, in a few
// comparisons; any other is bisected in the whole index, at the cost of a plain bisection (the
// back-out of a closing looks up the rows of its documents in no order at all).
int32_t tItemKeyIndex::Find(const std::string& warehouse, const std::string& itemNo) const {
    return Find(KeyOf(warehouse, itemNo));
}

int32_t tItemKeyIndex::Find(const tKey& key) const {
    constexpr std::size_t kNear = 8;
    auto less = [](const tEntry& e, const tKey& k) { return e.Key < k; };
    // The first entry not less than the key lies in [lo, hi].
    std::size_t n = Entries.size(), lo = 0, hi = n, from = std::min(Hint, n);
    if (from < n && less(Entries[from], key)) {
        lo = from + 1;
        if (from + kNear < n && !less(Entries[from + kNear], key)) hi = from + kNear;
    } else {
        hi = from;
        if (from >= kNear && less(Entries[from - kNear], key)) lo = from - kNear + 1;
    }
    auto begin = Entries.begin();
    auto at = std::lower_bound(begin + static_cast<std::ptrdiff_t>(lo), begin + static_cast<std::ptrdiff_t>(hi), key, less);
    Hint = static_cast<std::size_t>(at - begin);
    return at != Entries.end() && at->Key == key ? at->RecNo : 0;
}

tStockItem tStockCopy::Read(int32_t recNo) {
    tStockItem item;
    SeekRec(File, recNo);
    // The file is held under a lock that keeps other writers out (shared when read-only,
    // exclusive for an update). The reports look their items up in key order, which is mostly
    // the file's: until the copy is written through, a read a little ahead of the last comes
    // from one block read for the records that follow (a write drops the block).
    bool forward = recNo > LastRead && recNo - LastRead <= kForwardReach;
    if (!WrittenTo && forward) {
        ScanRec(File, &item);
    } else {
        ReadRec(File, &item);
    }
    LastRead = recNo;
    return item;
}

void tStockCopy::Write(int32_t recNo, const tStockItem& item) {
    WrittenTo = true;
    SeekRec(File, recNo);
    WriteRec(File, &item);
}

void tStockCopy::ReadRun(int32_t recNo, std::vector<tStockItem>& items) {
    SeekRec(File, recNo);
    for (tStockItem& item : items) ScanRec(File, &item);
    LastRead = recNo + static_cast<int32_t>(items.size()) - 1;
}

void tStockCopy::WriteRun(int32_t recNo, const std::vector<tStockItem>& items) {
    WrittenTo = true;
    SeekRec(File, recNo);
    WriteRecs(File, items.data(), static_cast<int32_t>(items.size()));
}

void tStockCopy::Close() {
    if (File.IsOpen()) CloseRecFile(File);
    LastRead = 0;
    WrittenTo = false;
    Index.Clear();
}
