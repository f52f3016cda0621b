#include "documents/stock_copy.h"

#include "documents/issue_line.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"

#include <algorithm>
#include <cstring>

namespace {

std::array<char, kStockKeyLength> KeyOf(const std::string& warehouse, const std::string& itemNo) {
    std::array<char, kStockKeyLength> key;
    key.fill(' ');
    std::memcpy(key.data(), warehouse.data(), std::min<std::size_t>(warehouse.size(), 5));
    std::memcpy(key.data() + 5, itemNo.data(), std::min<std::size_t>(itemNo.size(), 9));
    return key;
}

}  // namespace

bool tStockCopy::Make() {
    Close();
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
    if (!File.IsOpen()) return false;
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

void tItemKeyIndex::Add(const tStockItem& item, int32_t recNo) {
    Entries.push_back({KeyOf(item.Warehouse.Get(), item.ItemNo.Get()), recNo});
}

void tItemKeyIndex::Sort() {
    std::stable_sort(Entries.begin(), Entries.end(), [](const tEntry& a, const tEntry& b) { return a.Key < b.Key; });
}

int32_t tItemKeyIndex::Find(const std::string& warehouse, const std::string& itemNo) const {
    std::array<char, kStockKeyLength> key = KeyOf(warehouse, itemNo);
    auto at = std::lower_bound(Entries.begin(), Entries.end(), key,
                               [](const tEntry& e, const std::array<char, kStockKeyLength>& k) { return e.Key < k; });
    return at != Entries.end() && at->Key == key ? at->RecNo : 0;
}

tStockItem tStockCopy::Read(int32_t recNo) {
    tStockItem item;
    SeekRec(File, recNo);
    ReadRec(File, &item);
    return item;
}

void tStockCopy::Write(int32_t recNo, const tStockItem& item) {
    SeekRec(File, recNo);
    WriteRec(File, &item);
}

void tStockCopy::Close() {
    if (File.IsOpen()) CloseRecFile(File);
    Index.Clear();
}
