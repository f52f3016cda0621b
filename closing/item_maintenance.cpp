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
#include "stock/item_lookup.h"

#include <fcntl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kItemFile = "sk03.dta";
constexpr const char* kReport = "RuseneSK";
constexpr int32_t kRowsPerBlock = 32768;

// Nothing on stock and no value worth keeping, either way of zero.
bool WithoutStock(const tStockItem& item) {
    return std::fabs(double(item.Quantity)) < 0.0001 && std::fabs(double(item.Value)) < 0.1;
}

// The rows of sk01r.dta by number, read in large blocks: headers name their rows in rising order,
// so each block is read once.
class tRowBlocks {
public:
    tRowBlocks() {
        int error = File.Open(DataPath(kDocRowFile), O_RDONLY);
        if (error == kErrFileMissing) return;
        if (error != 0) throw tIoError(error, kDocRowFile);
        Count = static_cast<int32_t>(std::max<int64_t>(File.Size(), 0) / static_cast<int64_t>(sizeof(tDocRow)));
    }
    int32_t Count = 0;

    tDocRow Row(int32_t n) {
        if (n < First || n >= First + Loaded) Load(n);
        tDocRow row;
        std::memcpy(static_cast<void*>(&row), Block.data() + static_cast<std::size_t>(n - First) * sizeof row, sizeof row);
        return row;
    }

private:
    void Load(int32_t n) {
        int32_t count = std::min(kRowsPerBlock, Count - n + 1);
        Block.resize(static_cast<std::size_t>(count) * sizeof(tDocRow));
        std::size_t got = 0;
        int64_t at = static_cast<int64_t>(n - 1) * static_cast<int64_t>(sizeof(tDocRow));
        if (int error = File.ReadAt(Block.data(), Block.size(), at, got)) throw tIoError(error, kDocRowFile);
        if (got != Block.size()) throw tIoError(kErrReadPastEnd, kDocRowFile);
        First = n;
        Loaded = count;
    }

    tHostFile File;
    std::string Block;
    int32_t First = 0, Loaded = 0;
};

// "SKXXX\<YYMMDD-hhmmss>\sk03.DTA" under the current folder, with the bytes of sk03.dta.
bool BackUpItems() {
    MainFormControls().ShowProgress("Kopíruji sklad do složky SKXXX"_cp, 1);
    std::string target = "SKXXX\\" + TimeStamp() + "\\sk03.DTA";
    MakeDirPath(target);
    bool copied = CopyFile(DataPath(kItemFile), target) == 0 && FileLength(target) == FileLength(DataPath(kItemFile));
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
    tFileLock store(DataPath(kStoreLock), "W");
    if (!BackUpItems()) return false;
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
    std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile);
    if (headers.empty()) return;
    tRowBlocks rows;
    for (const tDocHeader& header : headers) {
        int32_t last = std::min<int32_t>(header.FirstRow + header.RowCount, rows.Count);
        for (int32_t n = std::max<int32_t>(header.FirstRow + 1, 1); n <= last; ++n) {
            tDocRow row = rows.Row(n);
            std::string key = row.Warehouse.Get() + row.ItemNo.Get();
            if (marked.find(key) == marked.end()) continue;
            found(key);
            marked.erase(key);
            if (marked.empty()) return;
        }
    }
}

void DeleteStockItems() {
    if (!LockHolder(DataPath(kStoreLock)).empty()) {
        tWaitWindowShown wait("Teď nemůžete rušit položky, se skladem se pracuje"_cp);
        TheClock().SleepMs(2000);
        return;
    }
    if (DeleteUnderStoreLock()) ShowReport(kReport);
}
