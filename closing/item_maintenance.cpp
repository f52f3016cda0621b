#include "closing/item_maintenance.h"

#include "documents/document_records.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "stock/item_lookup.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kItemMaintenanceStoreLock = "SKxxx.DTA";
constexpr const char* kItemFile = "sk03.dta";
constexpr const char* kReport = "RuseneSK";
constexpr std::size_t kBlockBytes = 256 * 1024;  // a block stays in the cache while it is walked

// Nothing on stock and no value worth keeping, either way of zero.
bool WithoutStock(const tStockItem& item) {
    return std::fabs(double(item.Quantity)) < 0.0001 && std::fabs(double(item.Value)) < 0.1;
}

// The records of a data file by number, read in blocks into one buffer:
// headers are walked in order and name their rows in rising order, so each block is read once.
class tRecordBlocks {
public:
    tRecordBlocks(const char* file, std::size_t recordSize) : Name(file), Size(recordSize) {
        int error = File.Open(DataPath(file), O_RDONLY);
        if (error == kErrFileMissing) return;
        if (error != 0) throw tIoError(error, file);
        Count = static_cast<int32_t>(std::max<int64_t>(File.Size(), 0) / static_cast<int64_t>(recordSize));
    }
    int32_t Count = 0;

    // The bytes of record n, valid until the next call.
    const char* Bytes(int32_t n) {
        if (n < First || n >= First + Loaded) Load(n);
        return Block.data() + static_cast<std::size_t>(n - First) * Size;
    }

private:
    void Load(int32_t n) {
        int32_t count = std::min(static_cast<int32_t>(kBlockBytes / Size), Count - n + 1);
        Block.resize(static_cast<std::size_t>(count) * Size);
        std::size_t got = 0;
        int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(Size);
        if (int error = File.ReadAt(Block.data(), Block.size(), at, got)) throw tIoError(error, Name);
        if (got != Block.size()) throw tIoError(kErrReadPastEnd, Name);
        First = n;
        Loaded = count;
    }

    std::string Name;
    std::size_t Size;
    tHostFile File;
    std::string Block;
    int32_t First = 0, Loaded = 0;
};

// A bit per hash of the marked keys, some 64 bits per key (a small table stays in the cache):
// a million rows are mostly told apart from them without a look into the map.
class tKeyFilter {
public:
    explicit tKeyFilter(const tMarkedItems& marked) {
        while ((std::size_t{1} << BitsLog2) < 64 * marked.size() && BitsLog2 < 30) ++BitsLog2;
        Bits.assign((std::size_t{1} << BitsLog2) / 64, 0);
        for (const auto& [key, records] : marked)
            if (key.size() == kStockKeyLength) Set(Hash(key.data()));
    }
    bool MayHold(const char* key) const {
        uint64_t h = Hash(key);
        return (Bits[h / 64] >> (h % 64)) & 1;
    }

private:
    uint64_t Hash(const char* key) const {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, key, 8);
        std::memcpy(&b, key + kStockKeyLength - 8, 8);
        // The high bits of a product depend on every bit of the key.
        return ((a ^ (b * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull) >> (64 - BitsLog2);
    }
    void Set(uint64_t h) { Bits[h / 64] |= uint64_t{1} << (h % 64); }
    int BitsLog2 = 16;
    std::vector<uint64_t> Bits;
};

// "SKXXX\<YYMMDD-hhmmss>\sk03.DTA" under the current folder, with the bytes of sk03.dta. The
// deleted items live on only there: the copy and its folders' names are on the disk before the
// sort can drop them from sk03.dta.
bool BackUpItems() {
    MainFormControls().ShowProgress("Kopíruji sklad do složky SKXXX"_cp, 1);
    std::string target = "SKXXX\\" + TimeStamp() + "\\sk03.DTA";
    bool copied = MakeDurableDirPath(target) == 0 && CopyFile(DataPath(kItemFile), target) == 0 &&
                  FileLength(target) == FileLength(DataPath(kItemFile));
    MainFormControls().HideProgress();
    if (!copied) ShowWarning("Chyba při kopírování Skladových položek"_cp);
    return copied;
}

// "Budou rušeny ..." answered yes: every item without stock is marked.
void PremarkItemsWithoutStock(TfSK3& items) {
    if (!AskYesNo(10, 10, "Budou rušeny označené položky, chcete předznačit ty s nulovým stavem"_cp)) return;
    for (int n = 1; n <= items.RecordCount; ++n) {
        items.LoadRecord(n);
        if (!WithoutStock(items.Item) || items.IsMarked(n)) continue;
        items.MarkRecord(n);
        ++items.MarkedCount;
    }
}

tMarkedItems MarkedItems(TfSK3& items) {
    tMarkedItems marked;
    for (int n = 1; n <= items.RecordCount; ++n) {
        if (!items.IsMarked(n)) continue;
        items.LoadRecord(n);
        marked[StockKey(&items.Item)].push_back(n);
    }
    return marked;
}

// The marked items found in the documents lose their marks, each with its protocol line.
void KeepItemsInDocuments(TfSK3& items) {
    tWaitWindowShown wait("Teď hledám, zda nejsou položky v dokladech"_cp);
    tMarkedItems marked = MarkedItems(items);
    FindItemsInDocuments(marked, [&](const std::string& key) {
        for (int n : marked.at(key)) {
            items.UnmarkRecord(n);
            --items.MarkedCount;
        }
        PrintLine(key.substr(0, 5) + " " + key.substr(5) + " nezrušena, je obsažena v dokladech"_cp);
    });
}

// The marked items without stock left out of sk03.dta by its sort; the test of the stock is
// made again on the bytes the sort reads under its exclusive lock.
void DeleteMarkedItems(TfSK3& items) {
    tWaitWindowShown wait("Teď ruším označené položky"_cp);
    items.SortItemFile([&items](int record, const tStockItem& item) { return items.IsMarked(record) && WithoutStock(item); });
}

// The item lookup on sk03.dta from its open to its close.
class tItemsShown {
public:
    tItemsShown() : Items(fSK3()) { Items.OpenItemFile(kItemFile); }
    ~tItemsShown() { Items.CloseList(); }
    tItemsShown(const tItemsShown&) = delete;
    tItemsShown& operator=(const tItemsShown&) = delete;
    TfSK3& Items;
};

// Steps from the backup to the sort, alone in the warehouses; false when nothing was done.
bool DeleteUnderStoreLock() {
    tFileLock store(DataPath(kItemMaintenanceStoreLock), "W");
    // An item is kept while a document names it: a torn document file would hide some. The
    // sort writes the item file back as whole records: a torn one would lose its tail.
    if (!WholeDocumentFiles(kDocHeaderFile) || !WholeRecordFile(DataPath(kItemFile), kStockItemSize) || !BackUpItems())
        return false;
    OpenReport(kReport, 80);
    PrintLine("Protokol o rušení skladových položek"_cp);
    PrintLine("------------------------------------");
    try {
        tItemsShown shown;
        PremarkItemsWithoutStock(shown.Items);
        shown.Items.ShowModal();
        KeepItemsInDocuments(shown.Items);
        DeleteMarkedItems(shown.Items);
    } catch (const tIoError& error) {
        ShowWarning("Chyba "_cp + std::to_string(error.Code) + " " + error.what());
    }
    CloseReport();
    return true;
}

}  // namespace

void FindItemsInDocuments(tMarkedItems& marked, const std::function<void(const std::string& key)>& found) {
    if (marked.empty()) return;
    tRecordBlocks headers(kDocHeaderFile, sizeof(tDocHeader));
    if (headers.Count == 0) return;
    tKeyFilter filter(marked);
    tRecordBlocks rows(kDocRowFile, sizeof(tDocRow));
    std::string key(kStockKeyLength, ' ');
    for (int32_t h = 1; h <= headers.Count; ++h) {
        tDocHeader header;
        std::memcpy(static_cast<void*>(&header), headers.Bytes(h), sizeof header);
        int32_t last = std::min<int32_t>(header.FirstRow + header.RowCount, rows.Count);
        for (int32_t n = std::max<int32_t>(header.FirstRow + 1, 1); n <= last; ++n) {
            const char* row = rows.Bytes(n);
            std::memcpy(key.data(), row + offsetof(tDocRow, Warehouse) + 1, 5);
            std::memcpy(key.data() + 5, row + offsetof(tDocRow, ItemNo) + 1, 9);
            if (!filter.MayHold(key.data()) || marked.find(key) == marked.end()) continue;
            found(key);
            marked.erase(key);
            if (marked.empty()) return;
        }
    }
}

void DeleteStockItems() {
    if (!LockHolder(DataPath(kItemMaintenanceStoreLock)).empty()) {
        tWaitWindowShown wait("Teď nemůžete rušit položky, se skladem se pracuje"_cp);
        TheClock().SleepMs(2000);
        return;
    }
    if (DeleteUnderStoreLock()) ShowReport(kReport);
}
