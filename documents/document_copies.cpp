/*
 * Turns a posted document into a new, unposted one in the user's work files: a storno, a
 * duplicate, a document of the opposite kind or a "150" receipt in another warehouse. A
 * preparation reads the source header and rows, checks the rows against the items, and only then
 * starts to write: the storno mark, created items, movement slots and finally the work files. The
 * current items are handled under the monitor file's lock, which is held from before the check
 * until the end, while a past closing uses its own files and neither the lock nor the slots.
 * Refusals come back as a result with Prepared false, and read or write failures as tIoError.
 */
#include "documents/document_copies.h"

#include "documents/past_closing_files.h"
#include "documents/past_closing_items.h"
#include "framework/data_file.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_register.h"

#include <fcntl.h>

#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr const char* kMonitorFile = "skmon.dta";

std::function<void()> gStornoMarkHook;

// Rounds an amount to two places by way of Currency, so comparisons such as R(x) < 0.01 treat a
// remainder of 0.004 as nothing.
double R(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

// Records count from 1, so record 3 starts at twice the record size. A short read is an error too,
// so a caller never goes on with a half-filled record.
template <typename T>
void ReadAt(const tHostFile& file, int64_t recNo, T& record) {
    std::size_t got = 0;
    if (int error = file.ReadAt(&record, sizeof record, (recNo - 1) * static_cast<int64_t>(sizeof record), got))
        throw tIoError(error, file.HostPath());
    if (got != sizeof record) throw tIoError(kErrReadPastEnd, file.HostPath());
}

template <typename T>
void WriteAt(const tHostFile& file, int64_t recNo, const T& record) {
    if (int error = file.WriteAt(&record, sizeof record, (recNo - 1) * static_cast<int64_t>(sizeof record)))
        throw tIoError(error, file.HostPath());
}

void OpenOrThrow(tHostFile& file, const std::string& path, int flags) {
    if (int error = file.Open(path, flags)) throw tIoError(error, path);
}

std::vector<tDocRow> SourceRows(const tDocHeader& header, const tHeaderAt& at, const std::string& rowFile) {
    std::vector<tDocRow> rows;
    tRowRange range = HeaderRows(header, RecordsIn(rowFile, sizeof(tDocRow)), at);
    // A header without rows returns before the rows file is opened, so that file need not exist
    // for it.
    if (range.Last < range.First) return rows;
    tHostFile file;
    OpenOrThrow(file, DataPath(rowFile), O_RDONLY);
    for (int32_t n = range.First; n <= range.Last; ++n) {
        tDocRow row;
        ReadAt(file, n, row);
        rows.push_back(row);
    }
    return rows;
}

// Only a group of exactly three characters ending in 1 to 4 has a counter: "AB3" gives "3", which
// Run adds to Counters[2]. Anything else gives a blank, which Run skips.
std::string CounterClass(const std::string& group) {
    return group.size() == 3 && group[2] >= '1' && group[2] <= '4' ? group.substr(2) : " ";
}

std::string SlotConflictText(const std::string& item, const tMovementSlot& slot) {
    char kind = slot.Kind.Get().empty() ? ' ' : slot.Kind.Get()[0];
    const char* what = kind == '1'   ? " probíhá příjem - uživatel: "_utf8
                       : kind == '2' ? " probíhá výdej - uživatel: "_utf8
                                     : " probíhá přecenění - uživatel: "_utf8;
    std::string user = slot.User.Get();
    return "Na položce "_cp + item + Utf8ToCp1250(what) + user + " " + UserName(user);
}

// One preparation: the source, the copy's header and the items it reads and writes.
class tCopyPreparation {
public:
    tCopyPreparation(int32_t sourceRecNo, tCopyKind kind, tDocumentPolicy policy)
        : SourceRecNo(sourceRecNo), Kind(kind), Past(policy.PastClosing) {}

    tPreparedCopy Run();

private:
    int32_t SourceRecNo;
    tCopyKind Kind;
    bool Past;  // a past closing's work copies
    tDocHeader Source = NewDocHeader(), Head = NewDocHeader();
    std::vector<tDocRow> Rows;
    std::string IssueWarehouse;  // "150": where the items missing in the receiving one are
    // The choice depends on Past, which must stay declared above this member, since members are
    // initialised in order of declaration.
    TfSK& Items = Past ? fSKM() : fSK();
    std::map<std::string, int> RecNos;  // item key -> record number, as found

    bool Storno() const { return Kind == tCopyKind::Storno; }
    std::string HeaderFile() const { return Past ? kPastHeadersFile : kDocHeaderFile; }
    bool Receipt() const { return KindClass(Head.MovementKind.Get()) == '1'; }
    std::string KeyIn(const std::string& warehouse, const tDocRow& row) const {
        return warehouse + row.ItemNo.Get();
    }
    std::optional<tStockItem> FindItem(const std::string& key, int* recNo = nullptr);
    std::string CheckRows(const std::vector<tMovementSlot>& slots);
    std::string CheckRow(const tDocRow& row, const std::vector<tMovementSlot>& slots);
    void MarkSourceStornoed();
    tStockItem ItemForRow(const tDocRow& row, int& recNo);
    tEditRow EditRowFor(const tDocRow& row);
    void WriteItemPrice(int recNo, double price);
    tMovementSlot SlotOf(int row, const tEditRow& edit) const;
};

// The check and the rows look up the same items: each is searched once (a search scans the
// item file's unsorted tail), its record read anew every time.
std::optional<tStockItem> tCopyPreparation::FindItem(const std::string& key, int* recNo) {
    auto known = RecNos.find(key);
    int n = known != RecNos.end() ? known->second : Items.FindItemRecord(key);
    // Only hits are remembered. An item missing at first may be created by ItemForRow, and a later
    // row with the same number must then find it.
    if (n > 0) RecNos[key] = n;
    if (recNo) *recNo = n;
    if (n < 1) return std::nullopt;
    tStockItem item;
    ReadAt(Items.DataFile, n, item);
    // The record is compared with the key after reading, so a remembered number whose record now
    // holds another item counts as not found.
    if (StockKey(&item) != key) return std::nullopt;
    return item;
}

// The first refusal of the rows, or ''.
std::string tCopyPreparation::CheckRows(const std::vector<tMovementSlot>& slots) {
    int slotsNeeded = 0;
    for (const tDocRow& row : Rows) {
        std::string refusal = CheckRow(row, slots);
        if (!refusal.empty()) return refusal;
        // Run registers a slot for just these rows, so rows of zero quantity do not count towards
        // the space needed.
        if (IsNonZero(row.Quantity)) ++slotsNeeded;
    }
    // A full table is not waited for: the lock is held, so nobody could free a slot meanwhile.
    if (!Past && slotsNeeded > FreeMovementSlots(slots)) return "Přetečení skladové kontrolní tabulky"_cp;
    return {};
}

std::string tCopyPreparation::CheckRow(const tDocRow& row, const std::vector<tMovementSlot>& slots) {
    std::string number = row.ItemNo.Get();
    std::optional<tStockItem> item = FindItem(KeyIn(Head.Warehouse.Get(), row));
    if (!item) {
        // The receiving warehouse gets the item from the issuing one, which must have it.
        if (Kind == tCopyKind::Receipt150 && FindItem(KeyIn(IssueWarehouse, row))) return {};
        return "Položka "_cp + number + " nenalezena"_cp;
    }
    // Pending quantities show that somebody is entering a movement on the item. The slots then
    // tell who and of which kind; the user's own slots do not block the copy.
    if (!Past && (IsNonZero(item->PendingReceipt) || IsNonZero(item->PendingIssue))) {
        tMovementSlot own = SlotOf(0, EmptyEditRow());
        own.ItemNo.Set(number);
        for (const tMovementSlot& slot : slots)
            if (slot.User.Get() != own.User.Get() && SlotsConflict(slot, own)) return SlotConflictText(number, slot);
    }
    // Without average prices stock may go below zero, so the checks below apply only with them.
    if (!gAveragePrices) return {};
    // A storno turns the sign: with 7 on stock, the storno of a receipt of 10 gives 7 - 10 = -3
    // and is refused, while the storno of an issue of 10 gives 7 + 10 = 17 and passes.
    double quantity = Storno() ? -static_cast<double>(row.Quantity) : static_cast<double>(row.Quantity);
    std::string unit = item->Unit.Get();
    if (Receipt() && item->Quantity + quantity < 0)
        return "Na položce "_cp + number + " příjem do mínusu "_cp + FormatPic("#######.##-", item->Quantity + quantity) +
               " " + unit;
    if (!Receipt() && item->Quantity - quantity < 0)
        return "Na položce "_cp + number + " výdej do mínusu"_cp + FormatPic("#######.##-", item->Quantity - quantity) +
               " " + unit;
    return {};
}

// The mark is durable before the storno can be posted: a power cut after the storno's journal
// must not bring the source back unmarked, open to a second storno without a warning.
void tCopyPreparation::MarkSourceStornoed() {
    // Called before the header is touched, so a hook that throws leaves the source unmarked.
    if (gStornoMarkHook) gStornoMarkHook();
    bool already = false;
    // Returning false from the change leaves the file unwritten, so a source already marked is
    // neither rewritten nor synced. It only brings the warning below, and the preparation goes on.
    bool marked = ChangeHeaderIndicator(HeaderFile(), SourceRecNo, [&](std::string& indicator) {
        already = indicator[2] == 'S';
        indicator[2] = 'S';
        return !already;
    });
    if (marked) {
        if (int error = SyncHostFile(MapHostPath(DataPath(HeaderFile())))) throw tIoError(error, DataPath(HeaderFile()));
    }
    if (already)
        Messages().ShowWarning(Past ? "Doklad už byl stornován"_cp
                                    : "Doklad už byl stornován nebo byl proveden pouze pokus o storno"_cp);
}

// The row's item in the copy's warehouse; a "150" receipt creates the one the receiving
// warehouse lacks from the issuing warehouse's, with nothing on stock and nothing pending:
// pending quantities copied from the other warehouse would stand for rows nobody enters here.
tStockItem tCopyPreparation::ItemForRow(const tDocRow& row, int& recNo) {
    std::string key = KeyIn(Head.Warehouse.Get(), row);
    if (std::optional<tStockItem> item = FindItem(key, &recNo)) return *item;
    // Dereferenced without a test: CheckRow has refused every row whose item is in neither
    // warehouse, so ItemForRow must not be called before CheckRows has passed.
    tStockItem item = *FindItem(KeyIn(IssueWarehouse, row));
    item.Warehouse = Head.Warehouse;
    item.Quantity = item.Value = 0.0;
    item.PendingReceipt = item.PendingIssue = 0.0;
    item.LastReceipt.Set("      ");
    item.LastIssue.Set("      ");
    Items.Item = item;
    Items.AppendRecord();
    // Searched for after the append, because EditRowFor needs the new record's number when it has
    // to write a price.
    recNo = Items.FindItemRecord(key);
    return item;
}

void tCopyPreparation::WriteItemPrice(int recNo, double price) {
    // The record is read again under the lock, so only the price changes and quantities written
    // since the earlier read are kept.
    tRecordWriteLock lock(Items.DataFilePath);
    tStockItem item;
    ReadAt(Items.DataFile, recNo, item);
    item.Price = price;
    WriteAt(Items.DataFile, recNo, item);
}

// Works out quantity, price, amount and deviation of one copied row. Three things choose the path:
// storno or not, average or fixed prices, receipt or issue. A storno keeps the source's movement
// kind and negates the quantity, so for it Receipt() still means that the source was a receipt.
tEditRow tCopyPreparation::EditRowFor(const tDocRow& row) {
    int recNo = 0;
    tStockItem item = ItemForRow(row, recNo);
    tEditRow edit = EmptyEditRow();
    edit.ItemNo = row.ItemNo;
    edit.Unit = item.Unit;
    edit.Name.Set(item.Name1.Get());
    edit.Counter.Set(CounterClass(item.Group.Get()));
    const double rowQuantity = row.Quantity, rowPrice = row.Price, rowAmount = row.Amount;
    const double itemQuantity = item.Quantity, itemValue = item.Value;
    double itemPrice = item.Price;
    double quantity = Storno() ? -rowQuantity : rowQuantity;
    double price = itemPrice, amount = 0, deviation = 0;
    // The copy that empties the item takes out exactly its stock, byte for byte, so that no
    // remainder of rounding stays on an item with nothing on it.
    auto takeAll = [&](double sign) {
        quantity = sign * itemQuantity;
        amount = sign * itemValue;
        price = itemPrice;
    };
    // The new average price after the row; the storno's stays unrounded, as the posting
    // computes it, the duplicate's is rounded as a typed price would be.
    auto averageOf = [&](double total, double stock, bool rounded) {
        if ((amount == 0 && quantity == 0) || R(stock) == 0) return itemPrice;
        double average = std::fabs(total / stock);
        if (rounded) average = R(average);
        return average == 0 ? itemPrice : average;
    };
    if (Storno()) {
        // An empty item has no stock whose price could be used, so goods coming back from an issue
        // bring the row's price with them, and the item record gets it at once. An issue of 4 at
        // 12.50 returns as -4 for -50.00.
        if (!Past && !Receipt() && gAveragePrices && itemQuantity == 0 && !IsNonZero(item.PendingIssue)) {
            itemPrice = price = rowPrice;
            WriteItemPrice(recNo, rowPrice);
        }
        amount = -R(rowQuantity * itemPrice);
        if (Receipt() && !gAveragePrices) {
            // With fixed prices the amount stays at the item's price and the difference goes to
            // the deviation. Reversing 10 bought at 5.00 with an item price of 4.80 gives an
            // amount of -48.00 and a deviation of -50.00 + 48.00 = -2.00.
            price = rowPrice;
            deviation = R(quantity * price) - amount;
        } else if (Receipt()) {
            if (R(itemQuantity + quantity) < 0.01) {
                takeAll(-1);
            } else {
                // The receipt's own amount is taken back, not one computed from today's price.
                // Stock of 30 worth 330.00 less a receipt of 10 for 100.00 leaves 230.00 / 20 =
                // 11.50.
                amount = -rowAmount;
                price = averageOf(amount + itemValue, itemQuantity + quantity, false);
            }
        } else if (gAveragePrices) {
            if (R(itemQuantity - quantity) < 0.01) takeAll(1);
        }
    } else if (gAveragePrices) {
        // A duplicated receipt keeps the source's amount and moves the average: 10 on stock worth
        // 100.00 plus 5 for 60.00 gives 160.00 / 15, rounded to 10.67. An issue is valued anew at
        // the item's present price.
        amount = rowAmount;
        if (Receipt()) {
            if (R(itemQuantity + quantity) < 0.01) {
                takeAll(-1);
            } else {
                price = averageOf(amount + itemValue, itemQuantity + quantity, true);
            }
        } else if (R(itemQuantity - quantity) < 0.01) {
            takeAll(1);
        } else {
            amount = R(quantity * itemPrice);
        }
    } else {
        // Fixed prices again split a receipt into amount and deviation: 10 at 5.00 with an item
        // price of 4.80 gives 48.00 and 2.00. An issue has no deviation.
        amount = R(rowQuantity * itemPrice);
        if (Receipt()) {
            price = rowPrice;
            deviation = R(quantity * price) - amount;
        }
    }
    edit.Quantity = quantity;
    edit.Price = price;
    edit.Amount = amount;
    edit.PriceDeviation = deviation;
    return edit;
}

tMovementSlot tCopyPreparation::SlotOf(int row, const tEditRow& edit) const {
    tMovementSlot slot;
    // The code is padded or cut to two characters, the form in which CheckRow compares users.
    slot.User.Set((gUserCode + "  ").substr(0, 2));
    slot.Row = row;
    slot.Warehouse = Head.Warehouse;
    slot.ItemNo = edit.ItemNo;
    slot.Kind = Head.MovementKind;
    slot.Quantity = edit.Quantity;
    return slot;
}

tPreparedCopy tCopyPreparation::Run() {
    tPreparedCopy result;
    {
        tHostFile headers;
        OpenOrThrow(headers, DataPath(HeaderFile()), O_RDONLY);
        ReadAt(headers, SourceRecNo, Source);
    }
    // Documents of movement class 3 are not copied; the caller gets Prepared false without a
    // message.
    if (KindClass(Source.MovementKind.Get()) == '3') return result;
    Head = Source;
    if (Kind == tCopyKind::Receipt150) {
        // The source's issuing warehouse is remembered before Head takes the cost centre as its
        // receiving warehouse, because ItemForRow copies missing items from there.
        IssueWarehouse = Source.Warehouse.Get();
        Head.Warehouse = Source.CostCentre;
        Head.MovementKind.Set("150");
    } else if (Kind == tCopyKind::OppositeKind) {
        Head.MovementKind.Set(KindClass(Source.MovementKind.Get()) == '1' ? "200" : "100");
    }
    // The rows are found through Source, whose FirstRow still points into the posted rows; Head's
    // is cleared further down.
    Rows = SourceRows(Source, {HeaderFile(), SourceRecNo}, Past ? kPastRowsFile : kDocRowFile);

    std::optional<tFileLock> monitor;
    if (Past) {
        SetUpPastClosingItems(Items);
    } else {
        monitor.emplace(DataPath(kMonitorFile), "W");
        Items.OpenItemRegister();
    }
    // Declared after the lock and so destroyed before it: the items are closed while the lock is
    // still held, also when an error is thrown.
    struct tCloseItems {
        TfSK& Items;
        ~tCloseItems() { Items.CloseList(); }
    } closeItems{Items};
    if (std::string refusal = CheckRows(Past ? std::vector<tMovementSlot>() : Items.ReadMovementSlots());
        !refusal.empty()) {
        Messages().ShowWarning(refusal);
        return result;
    }

    // The state is read before the first write, so a failure here leaves the source unmarked and
    // no item created.
    tWarehouseState state{};
    if (!(Past ? ReadPastState(state) : ReadWarehouseState(state))) return result;
    result.Snapshot = SnapshotOf(state);
    if (Storno()) {
        MarkSourceStornoed();
        std::string text = Receipt() ? "STORNO PŘÍJ. "_cp : "STORNO  VÝD. "_cp;
        // The prefix fills 13 of the 20 characters, which leaves room for 7 of the source's
        // document number.
        Head.Text.Set((text + Source.DocNo.Get() + " ").substr(0, 20));
    }
    Head.Amount = Head.PriceDeviation = 0.0;
    // A "150" receipt keeps the number of the issue it comes from. The others take the next one of
    // their own series, chosen by the new movement kind; the state itself is not written back
    // here.
    if (Kind != tCopyKind::Receipt150)
        Head.DocNo.Set(ZeroFilledNumber(NextDocumentNumber(Receipt() ? state.LastReceiptNo.Get() : state.LastIssueNo.Get())));
    // Cleared so that marks on the source, such as an earlier S, do not pass to the copy.
    Head.Indicator.Set("   ");
    for (int i = 0; i < 4; ++i)
        result.Counters[static_cast<std::size_t>(i)] = Receipt() ? state.ReceiptCounter[i] : state.IssueCounter[i];

    std::vector<tEditRow> edits;
    std::vector<tMovementSlot> slots;
    double amount = 0, deviation = 0;
    for (const tDocRow& row : Rows) {
        tEditRow edit = EditRowFor(row);
        std::string counter = edit.Counter.Get();
        // Classes 1 to 4 map to elements 0 to 3. A storno's quantity is negative and so lowers the
        // counter.
        if (counter != " ") result.Counters[static_cast<std::size_t>(counter[0] - '1')] += edit.Quantity;
        amount += edit.Amount;
        deviation += edit.PriceDeviation;
        edits.push_back(edit);
        // Taken after the push, so the size is the row's number counted from 1.
        if (IsNonZero(edit.Quantity)) slots.push_back(SlotOf(static_cast<int>(edits.size()), edit));
    }
    if (!Past) Items.RegisterMovementSlots(slots);
    // Padded with empty rows only now, since the slot numbers above rely on the size, and so the
    // rows work file always holds kEditRows rows.
    edits.resize(kEditRows, EmptyEditRow());
    Head.Amount = amount;
    Head.PriceDeviation = deviation;
    Head.FirstRow = 0;
    Head.Seq = 0;
    Head.OutsideDocNo.Set("          ");

    tHostFile header, rows;
    OpenOrThrow(header, DataPath(Past ? kPastHeaderWork : HeaderWorkFile(gUserCode)), O_RDWR | O_CREAT | O_TRUNC);
    WriteAt(header, 1, Head);
    OpenOrThrow(rows, DataPath(Past ? kPastRowsWork : RowsWorkFile(gUserCode)), O_RDWR | O_CREAT | O_TRUNC);
    if (int error = rows.WriteAt(edits.data(), edits.size() * sizeof(tEditRow), 0)) throw tIoError(error, rows.HostPath());
    // Set last, after both work files are written; an error before this point leaves the function
    // as an exception and no result is returned.
    result.Prepared = true;
    result.Header = Head;
    return result;
}

}  // namespace

void SetStornoMarkHook(std::function<void()> hook) { gStornoMarkHook = std::move(hook); }

// Each call builds its own preparation, so remembered item record numbers never outlive one copy.
tPreparedCopy PrepareDocumentCopy(int32_t sourceRecNo, tCopyKind kind, tDocumentPolicy policy) {
    return tCopyPreparation(sourceRecNo, kind, policy).Run();
}

// Reads, changes and writes the header under one record lock, so two workstations cannot overwrite
// each other's marks. False means that the change declined and nothing was written; failures
// throw.
bool ChangeHeaderIndicator(const std::string& headerFile, int32_t recNo,
                           const std::function<bool(std::string& indicator)>& change) {
    std::string path = DataPath(headerFile);
    tRecordWriteLock lock(path);
    tHostFile file;
    OpenOrThrow(file, path, O_RDWR);
    tDocHeader header;
    ReadAt(file, recNo, header);
    // Padded to three characters, so the change may index positions 0 to 2 even when the stored
    // indicator is shorter.
    std::string indicator = (header.Indicator.Get() + "   ").substr(0, 3);
    if (!change(indicator)) return false;
    header.Indicator.Set(indicator);
    WriteAt(file, recNo, header);
    return true;
}
