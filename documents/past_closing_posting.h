#pragma once
// Posting a document into the work copies of a past closing (documents/past_closing_files.h):
// the header of =skhM.wrk and the edit rows of =skrM.wrk go into =skM3.wrk (items),
// =skM1r.wrk (rows), =skM1h.wrk (header) and =skM2.wrk (state). Nothing of the open period is
// touched: no pending quantity, no monitor slot, no PV-ZAPIS. A posting that is cut off leaves
// only the current folder's copies half written, and the next entry into a past closing copies
// them afresh from the archive; the open period's crash marker would instead make the next
// document entry take this user's parked open-period document for a crashed posting.
//
// The posting runs under "ZAPIS P-V" like any posting; the caller holds "SKxxx.DTA" exclusively
// for the whole stay in the past closing. Every row's item is found before anything is written,
// so a document is posted whole or not at all.
#include "documents/document_records.h"

#include <cstdint>

enum class tPastPostOutcome {
    Posted,       // the header, rows, items and state are written
    MissingItem,  // "Položka … nenalezena": nothing written, the document is discarded
    Refused,      // a kind a past closing does not take: nothing written
    Failed,       // an I/O error was shown
};

struct tPastPostResult {
    tPastPostOutcome Outcome = tPastPostOutcome::Failed;
    int32_t HeaderRecNo = 0;  // the header's record in =skM1h.wrk; 0 when nothing was appended
    tDocHeader Header = NewDocHeader();
};

// "Zápis dokladu". The new header follows the last header of =skM1h.wrk: its first row index is
// the last header's index + its row count, its sequence the last + 1 (index 0 and sequence 1 in
// an empty closing). =skrM.wrk is gone afterwards, whatever the outcome.
tPastPostResult PostIntoPastClosing();
// "Nezapsat doklad": nothing was registered while the rows were typed, so nothing is taken back;
// =skrM.wrk is deleted.
void DiscardPastClosingDocument();
