/*
 * Works out the last receipt and last issue date of stock items and of the warehouse state, and
 * writes them back where they differ. The dates start from the archives of the closing before and
 * are then raised by the documents that stand, so a document that no longer stands can let a date
 * move back. SetLastDatesOfDocuments takes the posting lock and collects the item keys;
 * SetLastDatesUnderPostingLock expects that lock to be held, computes everything first, then
 * writes the item file and after it the state.
 */
#include "documents/last_dates.h"

#include "documents/past_closing_files.h"
#include "documents/posting_engine.h"
#include "framework/data_file.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "runtime/whole_file.h"
#include "stock/item_search.h"
#include "stock/stock_item.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>

namespace {

// No date is six blanks in an item but six zeros in the state. The writers compare dates as text,
// so swapping the two would make unchanged records differ.
const std::string kNoItemDate(6, ' ');
const std::string kNoStateDate = "000000";

// Padded or cut to the key length, as StandingDatesOf does with the keys it is given; a lookup in
// its map succeeds only when both agree exactly.
std::string KeyOf(const CStr<5>& warehouse, const CStr<9>& itemNo) {
    std::string key = warehouse.Get() + itemNo.Get();
    key.resize(kStockKeyLength, ' ');
    return key;
}

// A headers or rows file whole, a torn last record left out as every reader of them leaves it;
// a missing file holds none.
template <class tRecord>
std::vector<tRecord> ReadRecords(const std::string& name) {
    std::vector<tRecord> records;
    std::string path = DataPath(name);
    if (FileLength(path) <= 0) return records;
    std::size_t size = 0;
    int error = ReadWholeRecords(path, records, size);
    if (error != 0 && error != kErrRecordLength) throw tIoError(error, path);
    return records;
}

std::vector<tDocRow> ReadRows(const std::string& name) { return ReadRecords<tDocRow>(name); }

// The rows of a header that lie in the rows file.
template <class tVisit>
void ForEachRow(const tDocHeader& header, std::span<const tDocRow> rows, tVisit visit) {
    // Row numbers count from 1 and Last is included: rows 4 to 6 are rows[3] to rows[5]. A Last
    // below First visits nothing.
    tRowRange range = HeaderRowRange(header, static_cast<int32_t>(rows.size()));
    for (int32_t n = range.First; n <= range.Last; ++n) visit(rows[static_cast<std::size_t>(n - 1)]);
}

// False for a file that cannot be read or is shorter than one state record; state is then
// untouched. The callers differ in their answer: go without archives, write nothing, or throw.
bool ReadStateFile(const std::string& name, tWarehouseState& state) {
    std::string bytes;
    if (ReadWholeFile(DataPath(name), bytes) != 0 || bytes.size() < sizeof state) return false;
    std::memcpy(static_cast<void*>(&state), bytes.data(), sizeof state);
    return true;
}

// The closing before's records of the keys: its archive is a copy of an item file, sorted but
// for the items appended since its last sort, which a miss finds by reading it whole.
void Carry(const std::string& archive, tStandingDates& standing) {
    if (archive.empty()) return;
    tHostFile file;
    if (int error = file.Open(DataPath(archive), O_RDONLY)) throw tIoError(error, DataPath(archive));
    int total = static_cast<int>(std::max<int64_t>(file.Size(), 0) / kStockItemSize);
    tItemKeySearch search;
    for (auto& [key, dates] : standing.Items) {
        tStockItem item;
        // A key the archive lacks keeps the blank dates it was seeded with.
        if (search.Find(file, key.data(), total, total, reinterpret_cast<uint8_t*>(&item)) == 0) continue;
        dates.Receipt = item.LastReceipt.Get();
        dates.Issue = item.LastIssue.Get();
    }
}

// The item file's records of the keys: its sorted part as its append counter tells, the rest
// found by the search's look at the whole file.
std::map<std::string, int32_t> LocateKeys(const tHostFile& file, const std::string& name,
                                          const std::map<std::string, tLastDates>& keys) {
    int total = static_cast<int>(std::max<int64_t>(file.Size(), 0) / kStockItemSize);
    // With 1000 records and an append counter of 12 the first 988 count as sorted; a counter above
    // 1000 gives 0. A name beginning with "=" is taken as sorted throughout.
    int sorted = name.starts_with('=') ? total : std::clamp(total - ReadAppendCounter(AppendCounterKey(name)), 0, total);
    tItemKeySearch search;
    std::map<std::string, int32_t> found;
    for (const auto& [key, dates] : keys) {
        tStockItem item;
        // Find gives a record number from 1, or 0 for a miss; a missed key stays out of the map,
        // so nothing is written for it.
        if (int n = search.Find(file, key.data(), sorted, total, reinterpret_cast<uint8_t*>(&item))) found[key] = n;
    }
    return found;
}

// The two dates of each item written where they differ; nothing else of the record, so a field
// another workstation changed meanwhile stays as it wrote it.
void WriteItemDates(const tPeriodFiles& files, const tStandingDates& standing) {
    if (standing.Items.empty() || FileLength(DataPath(files.Items)) <= 0) return;
    std::string path = DataPath(files.Items);
    tRecordWriteLock lock(path);
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, path);
    bool written = false;
    for (const auto& [key, n] : LocateKeys(file, files.Items, standing.Items)) {
        tStockItem item;
        ReadRecordAt(file, n, item);
        const tLastDates& dates = standing.Items.at(key);
        if (item.LastReceipt.Get() == dates.Receipt && item.LastIssue.Get() == dates.Issue) continue;
        item.LastReceipt.Set(dates.Receipt);
        item.LastIssue.Set(dates.Issue);
        // The span from LastReceipt up to MinQuantity must hold the two dates and nothing else; a
        // field placed between them would be written back with the value read here.
        constexpr std::size_t kFrom = offsetof(tStockItem, LastReceipt);
        constexpr std::size_t kSize = offsetof(tStockItem, MinQuantity) - kFrom;
        int64_t at = static_cast<int64_t>(n - 1) * kStockItemSize + static_cast<int64_t>(kFrom);
        if (int error = file.WriteAt(reinterpret_cast<const char*>(&item) + kFrom, kSize, at)) throw tIoError(error, path);
        written = true;
    }
    if (written)
        if (int error = file.Sync()) throw tIoError(error, path);
}

}  // namespace

// The state is read under the lock because its whole record is written back; a copy read earlier
// could undo another change. A state that cannot be read is left alone without an error.
void WriteStateLastDates(const std::string& stateFile, const tLastDates& dates) {
    std::string path = DataPath(stateFile);
    tFileLock lock(path, "W");
    tWarehouseState state;
    if (!ReadStateFile(stateFile, state)) return;
    if (state.LastReceiptDate.Get() == dates.Receipt && state.LastIssueDate.Get() == dates.Issue) return;
    state.LastReceiptDate.Set(dates.Receipt);
    state.LastIssueDate.Set(dates.Issue);
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, path);
    WriteRecordAt(file, 1, state);
    if (int error = file.Sync()) throw tIoError(error, path);
}

tLastDates CarriedStateDates(const std::string& carriedState) {
    if (carriedState.empty() || FileLength(DataPath(carriedState)) <= 0) return {kNoStateDate, kNoStateDate};
    // An archive that is there but cannot be read carries what nobody knows: nothing is guessed.
    tWarehouseState carried;
    if (!ReadStateFile(carriedState, carried)) throw tIoError(kErrReadPastEnd, DataPath(carriedState));
    return {carried.LastReceiptDate.Get(), carried.LastIssueDate.Get()};
}

bool DocumentStands(const tDocHeader& header) {
    std::string flags = header.Indicator.Get();
    // Padding makes the third position readable. "V" and "  S" do not stand, while "S" alone does,
    // since that letter counts only in third place.
    flags.resize(3, ' ');
    return flags[0] != 'V' && flags[0] != 'X' && flags[2] != 'S';
}

char LastDateMovement(const std::string& movementKind, double quantity) {
    return LastDateMovement(KindClass(movementKind), quantity);
}

// Class '2' with quantity 5 or 0 gives '2'; with -5 it gives 0, as does any class other than '1'
// and '2'. A negative row therefore sets no date.
char LastDateMovement(char kindClass, double quantity) {
    return (kindClass == '1' || kindClass == '2') && quantity >= 0 ? kindClass : 0;
}

// A movement of 0 changes nothing. Only a later date replaces the one held, so documents can be
// taken in any order.
void tLastDates::Take(char movement, const std::string& date) {
    std::string* last = movement == '1' ? &Receipt : movement == '2' ? &Issue : nullptr;
    if (last && LaterDate6(date, *last)) *last = date;
}

// "124" gives "123"; "001" wraps round to "999".
std::string ClosingBefore(const std::string& closingNo) {
    int before = StrToInt0(closingNo) - 1;
    return FormatPic("@@@", before < 1 ? 999 : before);
}

namespace {

// The archive names come from the state's own closing number: closing 124 looks for skn3.123 and
// sk02.123. Each is tested separately, and a missing or empty one leaves its name blank, which
// later means starting without dates.
tPeriodFiles CarriedFrom(tPeriodFiles files, const std::string& stateFile) {
    tWarehouseState state;
    if (!ReadStateFile(stateFile, state)) return files;
    std::string before = ClosingBefore(state.ClosingNo.Get());
    if (FileLength(DataPath("skn3." + before)) > 0) files.CarriedItems = "skn3." + before;
    if (FileLength(DataPath("sk02." + before)) > 0) files.CarriedState = "sk02." + before;
    return files;
}

}  // namespace

tPeriodFiles OpenPeriodFiles() {
    return CarriedFrom({kItemFile, kDocHeaderFile, kDocRowFile, kWarehouseStateFile, "", "", true}, kWarehouseStateFile);
}

tPeriodFiles PastClosingFiles() {
    return CarriedFrom({kPastItemsFile, kPastHeadersFile, kPastRowsFile, kPastStateFile, "", "", false}, kPastStateFile);
}

tStandingDates ReadStandingDates(const tPeriodFiles& files, const std::set<std::string>& keys) {
    std::vector<tDocHeader> headers = ReadRecords<tDocHeader>(files.Headers);
    std::vector<tDocRow> rows = ReadRows(files.Rows);
    return StandingDatesOf(files, keys, headers, rows);
}

tStandingDates StandingDatesOf(const tPeriodFiles& files, const std::set<std::string>& keys,
                               std::span<const tDocHeader> headers, std::span<const tDocRow> rows) {
    tStandingDates standing;
    // The keys must be in the map before Carry runs, since it fills only entries already there.
    for (std::string key : keys) {
        key.resize(kStockKeyLength, ' ');
        standing.Items[key] = {kNoItemDate, kNoItemDate};
    }
    Carry(files.CarriedItems, standing);
    standing.State = CarriedStateDates(files.CarriedState);
    for (const tDocHeader& header : headers) {
        if (!DocumentStands(header)) continue;
        std::string kind = header.MovementKind.Get(), date = header.DocDate.Get();
        // Stays 0 unless some row counts, so a receipt with only negative rows does not move the
        // state's date.
        char documentMovement = 0;
        ForEachRow(header, rows, [&](const tDocRow& row) {
            char movement = LastDateMovement(kind, row.Quantity);
            if (movement == 0) return;
            documentMovement = movement;
            // Without keys the rows are still walked, because the state's date depends on them.
            if (standing.Items.empty()) return;
            auto item = standing.Items.find(KeyOf(header.Warehouse, row.ItemNo));
            if (item != standing.Items.end()) item->second.Take(movement, date);
        });
        standing.State.Take(documentMovement, date);
    }
    return standing;
}

// Documents that do not stand give their items too: those are the items whose dates may have to
// move back. The rows file is read at most once, and not at all when no document is a receipt or
// an issue.
std::set<std::string> DocumentItems(const tPeriodFiles& files, const std::vector<tDocHeader>& documents) {
    std::set<std::string> keys;
    std::vector<tDocRow> rows;
    bool read = false;
    for (const tDocHeader& header : documents) {
        char movement = KindClass(header.MovementKind.Get());
        if (movement != '1' && movement != '2') continue;
        if (!read) rows = ReadRows(files.Rows);
        read = true;
        ForEachRow(header, rows, [&](const tDocRow& row) { keys.insert(KeyOf(header.Warehouse, row.ItemNo)); });
    }
    return keys;
}

void SetLastDatesOfDocuments(const tPeriodFiles& files, const std::vector<tDocHeader>& documents) {
    bool moving = false;
    for (const tDocHeader& header : documents) {
        char movement = KindClass(header.MovementKind.Get());
        moving = moving || movement == '1' || movement == '2';
    }
    if (!moving) return;
    // Locked before DocumentItems reads the rows, so the keys and the dates are worked out under
    // one hold of the lock.
    tUnskippableLock posting(PostingLockPath());
    SetLastDatesUnderPostingLock(files, DocumentItems(files, documents));
}

void SetLastDatesUnderPostingLock(const tPeriodFiles& files, const std::set<std::string>& keys) {
    // In the open period a posting marker that is set ends the call with nothing written; a past
    // closing does not look at it.
    if (files.OpenPeriod && !PostingMarker().empty()) return;
    tStandingDates standing = ReadStandingDates(files, keys);
    // Both writes use dates computed afresh from the documents, so a run that failed between them
    // can be repeated.
    WriteItemDates(files, standing);
    WriteStateLastDates(files.State, standing.State);
}
