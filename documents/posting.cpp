#include "documents/posting.h"

#include "documents/last_dates.h"
#include "documents/posting_engine.h"
#include "framework/data_file.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_register.h"
#include "stock/item_search.h"
#include "stock/warehouse_codes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace {

tPostingHook gHook;

void Sync(const tHostFile& file) {
    if (int error = file.Sync()) throw tIoError(error, file.HostPath());
}

void SyncPath(const std::string& path) {
    tHostFile file;
    if (int error = file.Open(path, O_RDONLY)) throw tIoError(error, path);
    Sync(file);
}

std::string KeyOf(const tDocRow& row) { return row.Warehouse.Get() + row.ItemNo.Get(); }

// ---- Finding the items ----

// Record numbers of the keys in the item file (0 = absent), and the items when asked for: a
// binary search of the sorted part for each, then one read of the appended tail for all that
// were not found there.
std::vector<int32_t> LocateItems(const tHostFile& file, std::vector<std::string> keys,
                                 std::vector<tStockItem>* items = nullptr) {
    for (std::string& key : keys) key.resize(kStockKeyLength, ' ');
    int64_t size = file.Size();
    int total = size < 0 ? 0 : static_cast<int>(size / kStockItemSize);
    int sorted = std::clamp(total - ReadAppendCounter(AppendCounterKey(kItemFile)), 0, total);
    std::vector<int32_t> found(keys.size(), 0);
    std::vector<tStockItem> sortedItems(keys.size());
    tItemKeySearch search;
    bool missing = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        found[i] = search.Find(file, keys[i].data(), sorted, sorted, reinterpret_cast<uint8_t*>(&sortedItems[i]));
        missing = missing || found[i] == 0;
    }
    if (items) *items = sortedItems;
    if (!missing || total == sorted) return found;
    std::vector<char> tail(static_cast<std::size_t>(total - sorted) * kStockItemSize);
    std::size_t got = 0;
    if (int error = file.ReadAt(tail.data(), tail.size(), static_cast<int64_t>(sorted) * kStockItemSize, got))
        throw tIoError(error, file.HostPath());
    int records = static_cast<int>(got / kStockItemSize);
    char key[kStockKeyLength];
    for (int r = 0; r < records; ++r) {
        const char* record = tail.data() + static_cast<std::size_t>(r) * kStockItemSize;
        CopyStockKey(record, key);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (found[i] != 0 || std::memcmp(key, keys[i].data(), kStockKeyLength) != 0) continue;
            found[i] = sorted + r + 1;
            if (items) std::memcpy(&(*items)[i], record, kStockItemSize);
        }
    }
    return found;
}

void ShowMissingItem(const std::string& warehouse, const std::string& item) {
    Messages().ShowWarning("Závažná chyba při zápisu do skladů položka: "_cp + warehouse + "/" + item);
}

}  // namespace

// ---- What a row does to its item ----

// The item's last receipt and issue dates are the latest ones: a back-dated document leaves
// them, or the slow-moving list and the stock-taking's items to count would take an item
// received yesterday for one untouched since the back date. A row that takes goods back is no
// receipt or issue (documents/last_dates.h).

tStockImage ApplyRow(const tDocRow& row, tStockImage image, const std::string& date, bool averagePrices) {
    double quantity = row.Quantity, amount = row.Amount;
    bool moves = LastDateMovement(row.MovementKind.Get(), quantity) != 0;
    switch (KindClass(row.MovementKind.Get())) {
    case '1':
        image.Quantity = image.Quantity + quantity;
        image.Value = image.Value + amount;
        if (averagePrices) image.Price = row.Price;
        if (moves && LaterDate6(date, image.LastReceipt.Get())) image.LastReceipt.Set(date);
        break;
    case '2':
        image.Quantity = image.Quantity - quantity;
        image.Value = image.Value - amount;
        if (moves && LaterDate6(date, image.LastIssue.Get())) image.LastIssue.Set(date);
        break;
    case '3':
        image.Value = image.Value - amount;
        image.Price = row.Price;
        break;
    default: break;
    }
    return image;
}

tDocRow PostedRow(const tDocHeader& header, const tEditRow& edit, uint16_t seq) {
    tDocRow row;
    row.HeaderSeq = seq;
    row.Warehouse = header.Warehouse;
    row.MovementKind = header.MovementKind;
    row.ItemNo = edit.ItemNo;
    row.Quantity = edit.Quantity;
    row.Price = edit.Price;
    row.Amount = edit.Amount;
    return row;
}

namespace {

void TakeBackPending(tStockItem& item, char kind, double quantity) {
    switch (kind) {
    case '1': item.PendingReceipt = item.PendingReceipt - quantity; break;
    case '2': item.PendingIssue = item.PendingIssue - quantity; break;
    case '3': item.PendingReceipt = item.PendingIssue = 0.0; break;
    default: break;
    }
}

// The item as the posted row leaves it: stock fields from the journal, the row's quantity off
// its pending field (both pending fields 0 for a revaluation), moved.
void PostIntoItem(tStockItem& item, const tJournalRow& row) {
    PutStockImage(item, row.After);
    TakeBackPending(item, KindClass(row.Row.MovementKind.Get()), row.Row.Quantity);
    item.MovedFlag.Set("A");
}

// Frees the monitor slot of the user's edit row; the caller holds "skmon.dta" (monitorPath).
void ReleaseSlot(const std::string& monitorPath, const tHostFile& monitorFile, const std::string& user, int editRow,
                 const tDocRow& row) {
    TfSK& monitor = fSK();
    monitor.OwnSlot.User.Set((user + "  ").substr(0, 2));
    monitor.OwnSlot.Row = editRow;
    monitor.OwnSlot.Warehouse = row.Warehouse;
    monitor.OwnSlot.ItemNo = row.ItemNo;
    monitor.OwnSlot.Kind = row.MovementKind;
    monitor.OwnSlot.Quantity = row.Quantity;
    monitor.UpdateMovementMonitor(2, monitorPath, monitorFile);
}

// The locks of one row's item: the monitor's, which no waiting window lets the user skip, and
// the item file's record write lock. Nearly always both are free, and are then taken and given
// back in one update of the share table each; otherwise one after the other.
class tRowLocks {
public:
    tRowLocks(const std::string& monitorPath, const std::string& itemsPath)
        : Names{monitorPath, AppendLockName(itemsPath)}, Together(LockFilesAtOnce(Names)) {
        if (Together) return;
        Monitor.emplace(monitorPath);
        ItemLock.emplace(itemsPath);
    }
    ~tRowLocks() {
        if (Together) UnlockFiles(Names);
    }
    tRowLocks(const tRowLocks&) = delete;
    tRowLocks& operator=(const tRowLocks&) = delete;

private:
    std::vector<std::string> Names;
    bool Together;
    std::optional<tUnskippableLock> Monitor;
    std::optional<tRecordWriteLock> ItemLock;  // released before the monitor's
};

// The item of a journal row under the locks: read by its number, found again by its key when
// a re-sort moved it (the journal row then takes the new number).
int32_t ReadItemOfRow(const tHostFile& items, tJournalRow& row, tStockItem& item) {
    if (row.ItemRecNo > 0) {
        std::size_t got = 0;
        if (int error = items.ReadAt(&item, sizeof item, static_cast<int64_t>(row.ItemRecNo - 1) * kStockItemSize, got))
            throw tIoError(error, items.HostPath());
        if (got == sizeof item && StockKey(&item) == KeyOf(row.Row)) return row.ItemRecNo;
    }
    int32_t n = LocateItems(items, {KeyOf(row.Row)}).at(0);
    if (n < 1) return 0;
    ReadRecordAt(items, n, item);
    row.ItemRecNo = n;
    return n;
}

// ---- The warehouse state ----

// The document's quantities per counter class, as its journal added them to the state.
std::array<double, 4> ClassQuantities(const tWarehouseState& before, const tWarehouseState& after) {
    std::array<double, 4> delta{};
    for (int i = 0; i < 4; ++i)
        delta[static_cast<std::size_t>(i)] = after.ReceiptCounter[i] - before.ReceiptCounter[i] +
                                             after.IssueCounter[i] - before.IssueCounter[i];
    return delta;
}

}  // namespace

tWarehouseState AddDocument(tWarehouseState state, const tDocHeader& header, const std::array<double, 4>& classes,
                            bool pastClosing) {
    std::string kind = header.MovementKind.Get();
    if (header.RowCount > 0) {
        state.RowCount += header.RowCount;
        state.DocCount += 1;
    }
    // The numbers are the series' last ones, for the next document's number; the dates the
    // latest, as the items' are.
    if (KindClass(kind) == '1') {
        if (kind != "150" || pastClosing) state.LastReceiptNo = header.DocNo;
        if (LaterDate6(header.DocDate.Get(), state.LastReceiptDate.Get())) state.LastReceiptDate = header.DocDate;
        for (int i = 0; i < 4; ++i) state.ReceiptCounter[i] = state.ReceiptCounter[i] + classes[static_cast<std::size_t>(i)];
    } else if (KindClass(kind) == '2') {
        state.LastIssueNo = header.DocNo;
        if (LaterDate6(header.DocDate.Get(), state.LastIssueDate.Get())) state.LastIssueDate = header.DocDate;
        for (int i = 0; i < 4; ++i) state.IssueCounter[i] = state.IssueCounter[i] + classes[static_cast<std::size_t>(i)];
    }
    if (!gCashBookMode && (pastClosing || header.DebitAccount.Get() != "      ")) state.AccountingPending.Set("U ");
    return state;
}

namespace {

void WriteWarehouseState(const tWarehouseState& state) {
    std::string path = DataPath(kWarehouseStateFile);
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, path);
    WriteRecordAt(file, 1, state);
    Sync(file);
}

}  // namespace

void AddToClass(std::array<double, 4>& classes, const tEditRow& row) {
    std::string counter = row.Counter.Get();
    if (counter.size() == 1 && counter[0] >= '1' && counter[0] <= '4')
        classes[static_cast<std::size_t>(counter[0] - '1')] += row.Quantity;
}

tWarehouseState WithCounters(tWarehouseState state, const std::array<double, 4>& receipt,
                             const std::array<double, 4>& issue) {
    for (int i = 0; i < 4; ++i) {
        state.ReceiptCounter[i] = receipt[static_cast<std::size_t>(i)];
        state.IssueCounter[i] = issue[static_cast<std::size_t>(i)];
    }
    return state;
}

namespace {

bool SameState(const tWarehouseState& a, const tWarehouseState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether a row of the journal takes goods back: the document's items and the state then have
// their last dates from what stands.
bool TakesGoodsBack(const tJournal& journal) {
    for (const tJournalRow& row : journal.Rows) {
        std::string kind = row.Row.MovementKind.Get();
        if ((KindClass(kind) == '1' || KindClass(kind) == '2') && LastDateMovement(kind, row.Row.Quantity) == 0) return true;
    }
    return false;
}

// sk02.dta brought to the journal's after image. When it is at neither image (the counts were
// off, or someone stored counters meanwhile) the counts are taken from the files and the
// document's counter quantities added once; the journal keeps the result, so a crash here
// cannot add them twice.
void CompleteState(const std::string& user, tJournal& journal) {
    tFileLock lock(DataPath(kWarehouseStateFile), "W");
    tWarehouseState now;
    if (!ReadWarehouseState(now)) throw tIoError(kErrReadPastEnd, kWarehouseStateFile);
    if (SameState(now, journal.Head.StateAfter)) return;
    if (!SameState(now, journal.Head.StateBefore)) {
        tWarehouseState rebuilt =
            AddDocument(now, journal.Head.Header, ClassQuantities(journal.Head.StateBefore, journal.Head.StateAfter), false);
        // Dates the journal set from what stands are the ones to keep: moving on from now's
        // would bring back the date a storno took away.
        if (TakesGoodsBack(journal)) {
            rebuilt.LastReceiptDate = journal.Head.StateAfter.LastReceiptDate;
            rebuilt.LastIssueDate = journal.Head.StateAfter.LastIssueDate;
        }
        rebuilt.RowCount = RecordsIn(kDocRowFile, sizeof(tDocRow));
        rebuilt.DocCount = RecordsIn(kDocHeaderFile, sizeof(tDocHeader));
        journal.Head.StateAfter = rebuilt;
        journal.Head.StateRebuilt = 'R';
        RewriteJournalHead(user, journal.Head);
    }
    WriteWarehouseState(journal.Head.StateAfter);
}

// ---- The steps of one row and of the end ----

// The posted header of a journal: its sequence, number and first row index.
bool SameHeader(const tDocHeader& a, const tDocHeader& b) {
    return a.Seq == b.Seq && a.DocNo.Get() == b.DocNo.Get() && a.FirstRow == b.FirstRow;
}

class tCompletion {
public:
    tCompletion(const std::string& user, tStockFiles& files, tJournal& journal, bool recovering)
        : User(user), Files(files), Journal(journal), Recovering(recovering), MonitorPath(DataPath(kMonitorFile)) {
        EditRows.Open(DataPath(RowsWorkFile(user)), O_RDWR);  // gone with a posting completed before
    }

    void PostRow(std::size_t index);
    void SyncRows();
    int32_t AppendHeader();

private:
    const std::string& User;
    tStockFiles& Files;
    tJournal& Journal;
    bool Recovering;
    // Named and opened once for all the rows: under the posting's lock nothing moves them (the
    // monitor file is removed only by the clearing of pending quantities, which takes that lock).
    std::string MonitorPath;
    tHostFile MonitorFile;  // at the first row
    tHostFile EditRows;

    bool ItemNeedsWrite(std::size_t index, const tStockItem& item, int32_t itemRecNoBefore);
    std::vector<std::size_t> RowsOfItem(std::size_t index) const;
    std::size_t RowsWritten(const std::vector<std::size_t>& chain, const tStockImage& now) const;
};

// Whether the row's item must still be written. A fresh posting finds the item as the journal
// expects, or (a bulk change of the register meanwhile) rewrites the journal row first. A
// recovery judges the item by the whole chain of the journal's images of it, from before its
// first row to after its last: an item on several rows may show the image after a later row,
// and what reached the disk of sk01r.dta tells nothing of what reached it of sk03.dta.
bool tCompletion::ItemNeedsWrite(std::size_t index, const tStockItem& item, int32_t itemRecNoBefore) {
    tJournalRow& row = Journal.Rows[index];
    tStockImage now = StockImageOf(item);
    if (!Recovering) {
        if (!SameImage(now, row.Before)) {
            row.Before = now;
            row.After = ApplyRow(row.Row, now, Journal.Head.Header.DocDate.Get(),
                                 Journal.Head.StateBefore.Valuation.Get() == "A");
            RewriteJournalRow(User, index, row);
        } else if (row.ItemRecNo != itemRecNoBefore) {
            RewriteJournalRow(User, index, row);
        }
        return true;
    }
    std::vector<std::size_t> chain = RowsOfItem(index);
    std::size_t place = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), index) - chain.begin());
    return place >= RowsWritten(chain, now);
}

// The journal rows of the row's item, in their order.
std::vector<std::size_t> tCompletion::RowsOfItem(std::size_t index) const {
    std::string key = KeyOf(Journal.Rows[index].Row);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < Journal.Rows.size(); ++i)
        if (KeyOf(Journal.Rows[i].Row) == key) chain.push_back(i);
    return chain;
}

// How many rows of the chain the item's stock fields show written: they are those after the
// last of them. Of two equal images the later counts, so that a row and its reversal are never
// written twice (their pending quantities wait for the next clearing instead). A row that leaves
// the stock fields as they were is told by nothing but its pending quantity, which it leaves as
// it was too (or sets to 0): it counts as not written, as writing it again changes nothing. An
// item at no image of the chain was changed by someone else: told, and the completion stops.
std::size_t tCompletion::RowsWritten(const std::vector<std::size_t>& chain, const tStockImage& now) const {
    auto unchanging = [&](std::size_t k) {
        return SameImage(Journal.Rows[chain[k]].Before, Journal.Rows[chain[k]].After);
    };
    for (std::size_t k = chain.size(); k-- > 0;) {
        const tJournalRow& row = Journal.Rows[chain[k]];
        if (SameImage(now, row.After)) {
            std::size_t written = k + 1;
            while (written > 0 && unchanging(written - 1)) --written;
            return written;
        }
        if (SameImage(now, row.Before)) return k;
    }
    const tDocRow& row = Journal.Rows[chain.front()].Row;
    ShowMissingItem(row.Warehouse.Get(), row.ItemNo.Get());
    throw tPostingStopped("item " + KeyOf(row));
}

void tCompletion::PostRow(std::size_t index) {
    tJournalRow& row = Journal.Rows[index];
    {
        tRowLocks locks(MonitorPath, Files.Items.Path);
        tStockItem item;
        int32_t itemRecNoBefore = row.ItemRecNo;
        int32_t n = ReadItemOfRow(Files.Items.File, row, item);
        if (n < 1) {
            ShowMissingItem(row.Row.Warehouse.Get(), row.Row.ItemNo.Get());
            throw tPostingStopped("item " + KeyOf(row.Row));
        }
        PostingHook(tPostingPoint::BeforeItemWrite, row.EditRow);
        if (ItemNeedsWrite(index, item, itemRecNoBefore)) {
            PostIntoItem(item, row);
            WriteRecordAt(Files.Items.File, n, item);
            PostingHook(tPostingPoint::ItemWritten, row.EditRow);
        }
        if (!MonitorFile.IsOpen()) MonitorFile = OpenMonitorFile(MonitorPath);
        ReleaseSlot(MonitorPath, MonitorFile, User, row.EditRow, row.Row);
        PostingHook(tPostingPoint::SlotReleased, row.EditRow);
    }
    // A recovery writes it again whether it is there or not: the same bytes at the same record.
    WriteRecordAt(Files.Rows.File, row.RowRecNo, row.Row);
    PostingHook(tPostingPoint::RowAppended, row.EditRow);
    if (EditRows.IsOpen()) BlankEditRowIn(EditRows, row.EditRow);
    PostingHook(tPostingPoint::RowBlanked, row.EditRow);
}

// What the rows wrote, made durable before anything that counts on it: the items and the rows
// before the header that names them, the released slots before the journal is marked done. A
// done journal is not completed again, and a slot that came back would take its quantity off
// the item once more when the user's next document registers the row.
void tCompletion::SyncRows() {
    Sync(Files.Items.File);
    Sync(Files.Rows.File);
    if (MonitorFile.IsOpen()) Sync(MonitorFile);
}

// The header's record number. A recovery finds it already there when the last header is it.
int32_t tCompletion::AppendHeader() {
    const tDocHeader& header = Journal.Head.Header;
    tRecFile headers;
    OpenRecFile(headers, kDocHeaderFile, "i", sizeof(tDocHeader));
    if (!headers.IsOpen()) throw tIoError(kErrFileMissing, kDocHeaderFile);
    tRecordWriteLock lock(headers.Path);
    int32_t count = static_cast<int32_t>(headers.File.Size() / static_cast<int64_t>(sizeof(tDocHeader)));
    if (Recovering && count > 0) {
        tDocHeader last;
        ReadRecordAt(headers.File, count, last);
        if (SameHeader(last, header)) return count;
    }
    WriteRecordAt(headers.File, count + 1, header);
    Sync(headers.File);
    CloseRecFile(headers);
    return count + 1;
}

int32_t HeaderRecordOf(const tDocHeader& header) {
    int32_t count = RecordsIn(kDocHeaderFile, sizeof(tDocHeader));
    if (count < 1) return 0;
    std::string path = DataPath(kDocHeaderFile);
    tHostFile file;
    if (file.Open(path, O_RDONLY) != 0) return 0;
    for (int32_t n = count; n >= 1; --n) {
        tDocHeader there;
        ReadRecordAt(file, n, there);
        if (SameHeader(there, header)) return n;
    }
    return 0;
}

bool StoppedByCrash(const std::string& user) {
    std::string marker = PostingMarker();
    if (marker.size() < 3 || marker[0] != 'A') return false;
    std::string holder = marker.substr(1, 2);
    if (holder == user) {
        Messages().ShowWarning("Minulý zápis P-V skončil havárií -> spusťte Příjem-výdej a dokončete zápis"_cp);
        return true;
    }
    ShowParkedForCrash(holder);
    return true;
}

}  // namespace

std::vector<int> RowsToTake(const tDocHeader& header, const std::vector<tEditRow>& rows) {
    std::vector<int> taken;
    bool revaluation = KindClass(header.MovementKind.Get()) == '3';
    int accountKnown = -1;  // looked up at the first zero row
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const tEditRow& row = rows[static_cast<std::size_t>(i)];
        if (IsFreeRow(row)) continue;
        if (IsZeroRow(row) && !revaluation) {
            if (accountKnown < 0) accountKnown = LookupWarehouse(header.Warehouse.Get()).Account == "000000";
            if (!accountKnown) continue;
        }
        taken.push_back(i + 1);
    }
    return taken;
}

namespace {

std::vector<std::string> KeysOf(const tDocHeader& header, const std::vector<tEditRow>& rows,
                                const std::vector<int>& taken) {
    std::vector<std::string> keys;
    for (int n : taken) keys.push_back(header.Warehouse.Get() + rows[static_cast<std::size_t>(n - 1)].ItemNo.Get());
    return keys;
}

// The posted row of an edit row, with where its item is.
tJournalRow JournalRowOf(const tDocHeader& header, const tEditRow& edit, int editRow, int32_t itemRecNo) {
    tJournalRow row{};
    row.EditRow = static_cast<uint8_t>(editRow);
    row.ItemRecNo = itemRecNo;
    row.Row = PostedRow(header, edit, 0);
    return row;
}

// The first missing item is told; true when all are there.
bool AllFound(const std::vector<int32_t>& found, const std::vector<std::string>& keys) {
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i] > 0) continue;
        ShowMissingItem(keys[i].substr(0, 5), keys[i].substr(5));
        return false;
    }
    return true;
}

}  // namespace

// ---- Shared with the recovery ----

void PostingHook(tPostingPoint point, int row) {
    if (gHook) gHook(point, row);
}

void SetPostingHook(tPostingHook hook) { gHook = std::move(hook); }

void ShowParkedForCrash(const std::string& holder) {
    Messages().ShowWarning("Zápis dokladu uživatelem "_cp + holder + " " + UserName(holder) + " skončil právě havárií"_cp);
    Messages().ShowWarning("Váš doklad dočasně ukládám a končím práci"_cp);
    Messages().ShowWarning("Až bude příčina havárie odstraněna budete moci pokračovat"_cp);
}

std::string PostingLockPath() { return DataPath("ZAPIS P-V"); }

std::string PostingMarker() { return GetJobParamIn(DataPath(""), "PV-ZAPIS"); }

void SetPostingMarker(const std::string& value) {
    // Read back: a master.job this workstation may not write, or one without a free slot, would
    // let the posting run unmarked, and a second workstation post over what a crash left.
    if (SetJobParamIn(DataPath(""), "PV-ZAPIS", value) != 0 || PostingMarker() != value) {
        Messages().ShowWarning("Značku PV-ZAPIS nelze zapsat do master.job"_cp);
        throw tPostingStopped("PV-ZAPIS");
    }
    SyncPath(DataPath("master.job"));
}

bool ReadHeaderWork(const std::string& user, tDocHeader& header) {
    std::string bytes;
    if (ReadWholeFile(DataPath(HeaderWorkFile(user)), bytes) != 0 || bytes.size() < sizeof header) return false;
    std::memcpy(&header, bytes.data(), sizeof header);
    return true;
}

void WriteHeaderWork(const std::string& user, const tDocHeader& header) {
    std::string path = DataPath(HeaderWorkFile(user));
    tHostFile file;
    if (int error = file.Open(path, O_RDWR | O_CREAT)) throw tIoError(error, path);
    WriteRecordAt(file, 1, header);
}

std::vector<tEditRow> ReadEditRows(const std::string& user) { return ReadEditRowsAt(DataPath(RowsWorkFile(user))); }

std::vector<tEditRow> ReadEditRowsAt(const std::string& path) {
    std::vector<tEditRow> rows(kEditRows, EmptyEditRow());
    std::string bytes;
    if (ReadWholeFile(path, bytes) != 0) return rows;
    std::size_t whole = std::min<std::size_t>(bytes.size() / sizeof(tEditRow), kEditRows);
    if (whole > 0) std::memcpy(rows.data(), bytes.data(), whole * sizeof(tEditRow));
    return rows;
}

void BlankEditRow(const std::string& user, int editRow) { BlankEditRowAt(DataPath(RowsWorkFile(user)), editRow); }

void BlankEditRowAt(const std::string& path, int editRow) {
    tHostFile file;
    if (file.Open(path, O_RDWR) != 0) return;  // gone with a posting completed before
    BlankEditRowIn(file, editRow);
}

void BlankEditRowIn(const tHostFile& file, int editRow) {
    CStr<9> free(kNoItem);
    if (int error = file.WriteAt(&free, sizeof free, static_cast<int64_t>(editRow - 1) * sizeof(tEditRow)))
        throw tIoError(error, file.HostPath());
}

void DeleteWorkFiles(const std::string& user) {
    DeleteFiles(DataPath(RowsWorkFile(user)));
    DeleteFiles(DataPath(HeaderWorkFile(user)));
}

namespace {

// A document whose rows take goods back (a storno's, a return) leaves the last dates of its
// items and of the state to what stands: the storno's source is marked stornoed by now, and its
// date must not stay the item's last. The document's own receipts and issues stand with it.
// Nothing when no row takes goods back: a posting then only moves the dates on.
std::optional<tStandingDates> DatesAfterTakingBack(const tDocHeader& header, const std::vector<tEditRow>& editRows,
                                                   const std::vector<int>& taken, const std::vector<std::string>& keys) {
    std::string kind = header.MovementKind.Get(), date = header.DocDate.Get();
    char documentClass = KindClass(kind);
    if (documentClass != '1' && documentClass != '2') return std::nullopt;
    std::set<std::string> takenBack;
    for (std::size_t k = 0; k < taken.size(); ++k)
        if (LastDateMovement(kind, editRows[static_cast<std::size_t>(taken[k] - 1)].Quantity) == 0) takenBack.insert(keys[k]);
    if (takenBack.empty()) return std::nullopt;
    tStandingDates standing = ReadStandingDates(OpenPeriodFiles(), takenBack);
    for (std::size_t k = 0; k < taken.size(); ++k) {
        char movement = LastDateMovement(kind, editRows[static_cast<std::size_t>(taken[k] - 1)].Quantity);
        if (movement == 0) continue;
        standing.State.Take(movement, date);
        if (auto item = standing.Items.find(keys[k]); item != standing.Items.end()) item->second.Take(movement, date);
    }
    return standing;
}

}  // namespace

tStockFiles::tStockFiles() {
    OpenRecFile(Items, kItemFile, "i", kStockItemSize);
    if (!Items.IsOpen()) throw tIoError(kErrFileMissing, kItemFile);
    OpenRecFile(Rows, kDocRowFile, "i", sizeof(tDocRow));
    if (!Rows.IsOpen()) throw tIoError(kErrFileMissing, kDocRowFile);
}

bool BuildJournal(tStockFiles& files, const tDocHeader& header, const std::vector<tEditRow>& editRows,
                  const tWarehouseState& state, int32_t firstRow, uint16_t alreadyPosted, tJournal& journal,
                  const std::vector<tEditRow>& postedBefore) {
    std::vector<int> taken = RowsToTake(header, editRows);
    std::vector<std::string> keys = KeysOf(header, editRows, taken);
    for (std::string& key : keys) key.resize(kStockKeyLength, ' ');
    std::vector<tStockItem> items;
    std::vector<int32_t> found = LocateItems(files.Items.File, keys, &items);
    if (!AllFound(found, keys)) return false;
    uint16_t seq = NextHeaderSequence(kDocHeaderFile);
    std::string date = header.DocDate.Get();
    bool averagePrices = state.Valuation.Get() == "A";
    bool counted = KindClass(header.MovementKind.Get()) == '1' || KindClass(header.MovementKind.Get()) == '2';
    std::array<double, 4> classes{};
    std::optional<tStandingDates> standing = DatesAfterTakingBack(header, editRows, taken, keys);
    std::map<int32_t, tStockImage> latest;  // an item on several rows goes on from its last image
    journal = {};
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const tEditRow& edit = editRows[static_cast<std::size_t>(taken[k] - 1)];
        tJournalRow row = JournalRowOf(header, edit, taken[k], found[k]);
        row.RowRecNo = firstRow + alreadyPosted + static_cast<int32_t>(k) + 1;
        row.Row.HeaderSeq = seq;
        auto known = latest.find(found[k]);
        if (known == latest.end()) known = latest.emplace(found[k], StockImageOf(items[k])).first;
        row.Before = known->second;
        row.After = ApplyRow(row.Row, row.Before, date, averagePrices);
        if (standing && standing->Items.contains(keys[k])) {
            row.After.LastReceipt.Set(standing->Items[keys[k]].Receipt);
            row.After.LastIssue.Set(standing->Items[keys[k]].Issue);
        }
        known->second = row.After;
        if (counted) AddToClass(classes, edit);
        journal.Rows.push_back(row);
    }
    if (counted)
        for (const tEditRow& edit : postedBefore) AddToClass(classes, edit);
    journal.Head.Header = header;
    journal.Head.Header.Seq = seq;
    journal.Head.Header.FirstRow = firstRow;
    journal.Head.Header.RowCount = static_cast<uint16_t>(alreadyPosted + taken.size());
    journal.Head.StateBefore = state;
    journal.Head.StateAfter = AddDocument(state, journal.Head.Header, classes, false);
    if (standing) {
        journal.Head.StateAfter.LastReceiptDate.Set(standing->State.Receipt);
        journal.Head.StateAfter.LastIssueDate.Set(standing->State.Issue);
    }
    journal.Head.Done = ' ';
    journal.Head.StateRebuilt = ' ';
    return true;
}

tPostResult CompleteJournal(const std::string& user, tStockFiles& files, tJournal& journal,
                            tUnskippableLock& postingLock, bool recovering) {
    tPostResult result;
    result.Header = journal.Head.Header;
    if (journal.Head.Done != 'D') {
        tCompletion completion(user, files, journal, recovering);
        for (std::size_t i = 0; i < journal.Rows.size(); ++i) completion.PostRow(i);
        completion.SyncRows();
        if (journal.Head.Header.RowCount > 0) {
            result.HeaderRecNo = completion.AppendHeader();
            PostingHook(tPostingPoint::HeaderAppended, 0);
        }
        CompleteState(user, journal);
        PostingHook(tPostingPoint::StateWritten, 0);
        journal.Head.Done = 'D';
        RewriteJournalHead(user, journal.Head);
        PostingHook(tPostingPoint::JournalDone, 0);
    } else if (journal.Head.Header.RowCount > 0) {
        result.HeaderRecNo = HeaderRecordOf(journal.Head.Header);
    }
    CloseRecFile(files.Items);
    CloseRecFile(files.Rows);
    // Only this posting's own marker: after its journal was done, another workstation may
    // have posted, and crashed, meanwhile.
    if (PostingMarker() == "A" + user) SetPostingMarker("");
    PostingHook(tPostingPoint::MarkerCleared, 0);
    postingLock.Release();
    PostingHook(tPostingPoint::Unlocked, 0);
    DeleteWorkFiles(user);
    PostingHook(tPostingPoint::WorkFilesDeleted, 0);
    DeleteJournal(user);
    // The unlinks made durable, so that a power cut cannot bring back a finished posting's work
    // files and journal. A failed sync is no failure of the posting: at worst the done journal
    // comes back, and its completion deletes them again.
    SyncHostFolder(MapHostPath(DataPath("")));
    result.Outcome = tPostOutcome::Posted;
    return result;
}

void ShowPostingError(const std::exception& error) {
    const auto* io = dynamic_cast<const tIoError*>(&error);
    if (io && io->Code == kErrLockViolation) return Messages().ShowWarning(LostLockErrorText(io->what()));
    std::string code = io ? IntToStrW(io->Code, 3) + " " : std::string();
    Messages().ShowWarning("Chyba "_cp + code + "při zápisu dokladu: "_cp + error.what());
}

// ---- The operations ----

tPostResult PostDocument(tNumberSnapshot& snapshot) {
    const std::string user = gUserCode;
    tPostResult result;
    try {
        tUnskippableLock posting(PostingLockPath());
        PostingHook(tPostingPoint::Locked, 0);
        if (StoppedByCrash(user)) {
            result.Outcome = tPostOutcome::Parked;
            return result;
        }
        tWarehouseState state;
        tDocHeader header;
        if (!ReadWarehouseState(state)) return result;
        if (!ReadHeaderWork(user, header)) throw tIoError(kErrFileMissing, HeaderWorkFile(user));
        result.Header = header;
        // Once more under the lock: two workstations that passed the check at the same moment
        // would post one number twice.
        if (RenumberDocument(state, header, snapshot)) {
            WriteHeaderWork(user, header);
            result.Header = header;
            result.Outcome = tPostOutcome::Renumbered;
            return result;
        }
        tStockFiles files;
        tJournal journal;
        if (!BuildJournal(files, header, ReadEditRows(user), state, RecordsIn(kDocRowFile, sizeof(tDocRow)), 0,
                          journal)) {
            result.Outcome = tPostOutcome::MissingItem;
            return result;
        }
        SetPostingMarker("A" + user);
        PostingHook(tPostingPoint::MarkerSet, 0);
        WriteJournal(user, journal);
        PostingHook(tPostingPoint::JournalWritten, 0);
        return CompleteJournal(user, files, journal, posting, false);
    } catch (const tIoError& error) {
        ShowPostingError(error);
    } catch (const tPostingStopped&) {
        // The message named the item or the marker; marker, journal and work files stay.
    }
    result.Outcome = tPostOutcome::Failed;
    return result;
}

tDiscardOutcome DiscardUnderLock(const std::string& user, const tDocHeader& header, tUnskippableLock& postingLock) {
    std::vector<tEditRow> rows = ReadEditRows(user);
    std::vector<int> taken = RowsToTake(header, rows);
    std::vector<std::string> keys = KeysOf(header, rows, taken);
    tStockFiles files;
    std::vector<int32_t> found = LocateItems(files.Items.File, keys);
    if (!AllFound(found, keys)) return tDiscardOutcome::MissingItem;
    SetPostingMarker("N" + user);
    PostingHook(tPostingPoint::MarkerSet, 0);
    char kind = KindClass(header.MovementKind.Get());
    const std::string monitorPath = DataPath(kMonitorFile);
    tHostFile monitorFile = OpenMonitorFile(monitorPath);
    for (std::size_t k = 0; k < taken.size(); ++k) {
        const tEditRow& edit = rows[static_cast<std::size_t>(taken[k] - 1)];
        tJournalRow row = JournalRowOf(header, edit, taken[k], found[k]);
        {
            // The slot goes for good before its quantity leaves the item: a discard cut short
            // is not repeated, and a slot that a power cut brought back would be taken off its
            // item once more by the row's next registration.
            tRowLocks locks(monitorPath, files.Items.Path);
            ReleaseSlot(monitorPath, monitorFile, user, taken[k], row.Row);
            Sync(monitorFile);
            PostingHook(tPostingPoint::SlotReleased, taken[k]);
            tStockItem item;
            if (int32_t n = ReadItemOfRow(files.Items.File, row, item); n > 0) {
                PostingHook(tPostingPoint::BeforeItemWrite, taken[k]);
                TakeBackPending(item, kind, edit.Quantity);
                WriteRecordAt(files.Items.File, n, item);
                PostingHook(tPostingPoint::ItemWritten, taken[k]);
            }
        }
        BlankEditRow(user, taken[k]);
        PostingHook(tPostingPoint::RowBlanked, taken[k]);
    }
    if (!taken.empty()) Sync(files.Items.File);
    CloseRecFile(files.Items);
    CloseRecFile(files.Rows);
    // The rows go for good while the marker stands: a discarded document that a power cut
    // brought back would be posted, its quantities taken off the items once more.
    DeleteFiles(DataPath(RowsWorkFile(user)));
    if (int error = SyncHostFolder(MapHostPath(DataPath("")))) throw tIoError(error, DataPath(""));
    PostingHook(tPostingPoint::WorkFilesDeleted, 0);
    SetPostingMarker("");
    PostingHook(tPostingPoint::MarkerCleared, 0);
    postingLock.Release();
    PostingHook(tPostingPoint::Unlocked, 0);
    return tDiscardOutcome::Discarded;
}

tDiscardOutcome DiscardDocument() {
    const std::string user = gUserCode;
    try {
        tUnskippableLock posting(PostingLockPath());
        PostingHook(tPostingPoint::Locked, 0);
        // A crashed posting's marker must stay for its recovery and for the others to see.
        if (StoppedByCrash(user)) return tDiscardOutcome::Parked;
        tDocHeader header;
        if (!ReadHeaderWork(user, header)) throw tIoError(kErrFileMissing, HeaderWorkFile(user));
        return DiscardUnderLock(user, header, posting);
    } catch (const tIoError& error) {
        ShowPostingError(error);
    } catch (const tPostingStopped&) {
        // The message named the marker.
    }
    return tDiscardOutcome::Failed;
}

bool StoreCounters(const std::array<double, 4>& receipt, const std::array<double, 4>& issue) {
    tUnskippableLock posting(PostingLockPath());
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return false;
    tFileLock lock(DataPath(kWarehouseStateFile), "W");
    WriteWarehouseState(WithCounters(state, receipt, issue));
    return true;
}
