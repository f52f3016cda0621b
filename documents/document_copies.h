#pragma once
// Copies of a posted document: the duplicate, the duplicate with the opposite direction, the
// receipt "150" of a transfer issue into its receiving warehouse and the storno. A copy is
// prepared as the user's work files skh<user>.dta and skr<user>.dta with its rows registered
// as pending movements, exactly as if the user had typed them, so that the document loop and
// the posting of the documents core finish it like any other document.
//
// The preparation holds "skmon.dta" from its check to its last registered row, so no other
// workstation can register a movement on the same items in between; it never waits for
// another lock meanwhile. A refused preparation writes nothing: no work file, slot, item
// change nor storno mark.
#include "documents/document_records.h"
#include "documents/numbering.h"

#include <array>
#include <functional>
#include <string>

enum class tCopyKind {
    Duplicate,      // F6
    Receipt150,     // F6 on a transfer issue "250": the receipt into its receiving warehouse
    OppositeKind,   // F7: a receipt becomes "200", an issue "100"
    Storno,         // F8
};

struct tPreparedCopy {
    bool Prepared = false;
    tDocHeader Header = NewDocHeader();  // as written into skh<user>.dta
    tNumberSnapshot Snapshot;            // the series as read for the number
    std::array<double, 4> Counters{};    // P1..P4 (a receipt) or V1..V4 with the copy's rows
};

// Prepares the copy of header record sourceRecNo of sk01h.dta for gUserCode. Refusals are
// shown to the user; a revaluation is not copied (nothing shown).
// In a past closing (policy) the source is a header of =skM1h.wrk, the copy goes to =skhM.wrk
// and =skrM.wrk with the items of fSKM, and nothing is registered: no other workstation enters
// rows there. A storno of an issue at average prices then takes an empty item's price as it is.
tPreparedCopy PrepareDocumentCopy(int32_t sourceRecNo, tCopyKind kind, tDocumentPolicy policy = {});

// Tests of the race with another workstation: runs after the checks of a storno, just before
// its mark is written on the source. An empty function removes it.
void SetStornoMarkHook(std::function<void()> hook);

// Changes one character of a posted header in place: the record is read again under the
// file's write lock, change gets its indicator and returns false to leave it, and only the
// indicator goes back. A flag set from an older read would undo another workstation's
// correction or the accounting link's "U" meanwhile. False when the record was not written.
bool ChangeHeaderIndicator(const std::string& headerFile, int32_t recNo,
                           const std::function<bool(std::string& indicator)>& change);
