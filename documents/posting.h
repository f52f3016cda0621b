#pragma once
// Posting a document into stock, the only writer of posted headers and rows during normal
// work. The document is this user's (gUserCode) header work file skh<user>.dta and its 99 edit
// rows in skr<user>.dta. A posting runs alone in the data folder under the lock "ZAPIS P-V",
// shows itself to every workstation in the master.job marker PV-ZAPIS ("A" + user), and writes
// a journal before it touches stock, so that a crash at any point is completed by the user's
// next document entry (documents/entry_recovery.h) with no movement lost or doubled.
//
// Locks, always in this order: SKxxx.DTA (shared, the caller's) -> "ZAPIS P-V" -> "skmon.dta"
// -> the item file's tRecordWriteLock -> sk02.dta. The rows editors of other workstations take
// "skmon.dta" for every row they register, so they wait while an item of theirs is written.
#include "documents/document_records.h"
#include "documents/numbering.h"

#include <array>
#include <functional>

enum class tPostOutcome {
    Posted,       // in stock; the result names the appended header
    Renumbered,   // the series moved meanwhile: skh<user>.dta holds the new number, nothing else
                  // was written; the caller shows the header again and posts once more
    Parked,       // another workstation's posting crashed: the document stays in the work files
    MissingItem,  // a row's item is not in sk03.dta: nothing was written
    Failed,       // the error was shown; what was begun is completed at the next entry
};

struct tPostResult {
    tPostOutcome Outcome = tPostOutcome::Failed;
    int32_t HeaderRecNo = 0;  // the header's record in sk01h.dta; 0 when no row was posted
    tDocHeader Header = NewDocHeader();
};

// Posts the document: renumbers it first when its series moved since the snapshot (the
// snapshot then takes the new series). The work files are gone when it returns Posted; with
// any other outcome they stay.
tPostResult PostDocument(tNumberSnapshot& snapshot);

// Another workstation's posting (user holder) crashed: the user's document is parked, with
// the three messages that say so.
void ShowParkedForCrash(const std::string& holder);

enum class tDiscardOutcome { Discarded, Parked, MissingItem, Failed };
// Takes the document's pending quantities back off its items, frees its monitor slots and
// blanks its rows; deletes skr<user>.dta (the header work file is the caller's).
tDiscardOutcome DiscardDocument();

// The register's F5: the eight counters typed by the user stored in sk02.dta, under the
// posting lock so that no posting's counters are lost. False after a message when sk02.dta
// cannot be read.
bool StoreCounters(const std::array<double, 4>& receipt, const std::array<double, 4>& issue);

// The points of a posting at which a test can stop it (block, end the process or raise the
// program's I/O error). row is the edit row for the per-row points, else 0.
enum class tPostingPoint {
    Locked,
    MarkerSet,
    JournalWritten,
    BeforeItemWrite,
    ItemWritten,
    SlotReleased,
    RowAppended,
    RowBlanked,
    HeaderAppended,
    StateWritten,
    JournalDone,
    MarkerCleared,
    Unlocked,
    WorkFilesDeleted,
    ClearingScanned,
};
using tPostingHook = std::function<void(tPostingPoint point, int row)>;
void SetPostingHook(tPostingHook hook);  // an empty function removes it
