#pragma once
// What the posting (posting.cpp) and the recovery at document entry (entry_recovery.cpp) share:
// the marker, the work files, the preparation of a journal and its completion. Not for other
// callers: they go through documents/posting.h and documents/entry_recovery.h.
#include "documents/posting.h"
#include "documents/posting_journal.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"

#include <stdexcept>
#include <string>
#include <vector>

inline constexpr const char* kItemFile = "sk03.dta";
inline constexpr const char* kMonitorFile = "skmon.dta";

void PostingHook(tPostingPoint point, int row);

std::string PostingLockPath();  // "ZAPIS P-V" in the data folder
std::string PostingMarker();    // PV-ZAPIS of the data folder's master.job
void SetPostingMarker(const std::string& value);  // written and synced

// The document's work files of the user.
bool ReadHeaderWork(const std::string& user, tDocHeader& header);
void WriteHeaderWork(const std::string& user, const tDocHeader& header);
std::vector<tEditRow> ReadEditRows(const std::string& user);  // 99 rows; free rows past the file's end
void DeleteWorkFiles(const std::string& user);
// Marks the edit row (from 1) posted: its item number becomes "000000000", the rest stays.
void BlankEditRow(const std::string& user, int editRow);

// sk03.dta and sk01r.dta, open with shared locks as the record windows hold them, for one
// posting, discard or recovery.
struct tStockFiles {
    tRecFile Items;
    tRecFile Rows;
    tStockFiles();
};

// A crash that stops the completion of a journal: an item is neither as the journal left it
// nor as it found it. Marker, journal and work files stay for a later attempt.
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
