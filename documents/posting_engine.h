#pragma once
// What the posting (posting.cpp) and the recovery at document entry (entry_recovery.cpp) share:
// the marker, the work files, the preparation of a journal and its completion, and the rules of
// a row and of the warehouse state that the posting into a past closing's work copies and its
// counters (past_closing_posting.cpp, past_closing_files.cpp) follow too. Not for other
// callers: they go through documents/posting.h, documents/entry_recovery.h and
// documents/past_closing_posting.h.
#include "documents/posting.h"
#include "documents/posting_journal.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"

#include <stdexcept>
#include <string>
#include <vector>

inline constexpr const char* kItemFile = "sk03.dta";
inline constexpr const char* kMonitorFile = "skmon.dta";

void PostingHook(tPostingPoint point, int row);

// Record n (from 1) of an open data file; a short read is an error.
template <typename T>
void ReadRecordAt(const tHostFile& file, int32_t n, T& record) {
    std::size_t got = 0;
    if (int error = file.ReadAt(&record, sizeof record, static_cast<int64_t>(n - 1) * sizeof record, got))
        throw tIoError(error, file.HostPath());
    if (got != sizeof record) throw tIoError(kErrReadPastEnd, file.HostPath());
}

template <typename T>
void WriteRecordAt(const tHostFile& file, int32_t n, const T& record) {
    if (int error = file.WriteAt(&record, sizeof record, static_cast<int64_t>(n - 1) * sizeof record))
        throw tIoError(error, file.HostPath());
}

std::string PostingLockPath();  // "ZAPIS P-V" in the data folder
std::string PostingMarker();    // PV-ZAPIS of the data folder's master.job
// Written, read back and synced; a marker that is not there afterwards is told and raised as
// tPostingStopped, before the caller writes anything under it.
void SetPostingMarker(const std::string& value);

// The document's work files of the user.
bool ReadHeaderWork(const std::string& user, tDocHeader& header);
void WriteHeaderWork(const std::string& user, const tDocHeader& header);
std::vector<tEditRow> ReadEditRows(const std::string& user);  // 99 rows; free rows past the file's end
std::vector<tEditRow> ReadEditRowsAt(const std::string& path);
void DeleteWorkFiles(const std::string& user);
// Marks the edit row (from 1) posted: its item number becomes "000000000", the rest stays.
void BlankEditRow(const std::string& user, int editRow);
void BlankEditRowAt(const std::string& path, int editRow);
void BlankEditRowIn(const tHostFile& rows, int editRow);

// Edit rows (from 1) that a posting or discard takes: rows with an item, zero rows only in a
// revaluation or in a warehouse whose account is "000000" (the document's own warehouse).
std::vector<int> RowsToTake(const tDocHeader& header, const std::vector<tEditRow>& rows);
// The item's stock fields as a posted row leaves them (the row's kind; the date is the
// document's).
tStockImage ApplyRow(const tDocRow& row, tStockImage image, const std::string& date, bool averagePrices);
// The posted row of one of the document's edit rows, under the header's sequence seq.
tDocRow PostedRow(const tDocHeader& header, const tEditRow& edit, uint16_t seq);
// The row's quantity on the counter its class names ("1".."4"; " " none).
void AddToClass(std::array<double, 4>& classes, const tEditRow& row);
// The state with the eight counters set as the user gave them (F5 of the register).
tWarehouseState WithCounters(tWarehouseState state, const std::array<double, 4>& receipt,
                             const std::array<double, 4>& issue);
// The document added to a state: counts, its series' number and date, the accounting flag, and
// its rows' quantities per counter class on the receipt or issue counters. A past closing's
// copy also takes the number of a "150" and is flagged "U " after any document outside
// cash-book mode (the open period only when the document has a debit account).
tWarehouseState AddDocument(tWarehouseState state, const tDocHeader& header, const std::array<double, 4>& classes,
                            bool pastClosing);

// sk03.dta and sk01r.dta, open with shared locks as the record windows hold them, for one
// posting, discard or recovery.
struct tStockFiles {
    tRecFile Items;
    tRecFile Rows;
    tStockFiles();
};

// A crash that stops the completion of a journal (an item is neither as the journal left it nor
// as it found it), or a marker that cannot be written: told already. Marker, journal and work
// files stay for a later attempt.
class tPostingStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Steps before any write: the rows to post from firstRow + alreadyPosted + 1 on (edit rows
// whose item, quantity and sequence show them posted must be blanked by the caller), each item
// located once, the images before and after, sk02.dta after. postedBefore: the edit rows an
// earlier run posted, whose counter quantities sk02.dta has not got yet. False, after the
// message, when an item is missing.
bool BuildJournal(tStockFiles& files, const tDocHeader& header, const std::vector<tEditRow>& editRows,
                  const tWarehouseState& state, int32_t firstRow, uint16_t alreadyPosted, tJournal& journal,
                  const std::vector<tEditRow>& postedBefore = {});

// Writes what the journal says is not yet on disk, then clears the marker, lets the posting
// lock go and deletes the work files and the journal. recovering: the journal is an earlier
// run's, and every write is checked against what that run may have done.
tPostResult CompleteJournal(const std::string& user, tStockFiles& files, tJournal& journal,
                            tUnskippableLock& postingLock, bool recovering);

// DiscardDocument for a caller that holds the posting lock already; lets it go at the end.
tDiscardOutcome DiscardUnderLock(const std::string& user, const tDocHeader& header, tUnskippableLock& postingLock);

// The program's I/O error as the user sees it when a posting ends on it.
void ShowPostingError(const std::exception& error);
