#pragma once
// Document numbers: a 2-character prefix and a 4-character sequence. Receipts and issues are
// numbered in two series kept in sk02.dta (its last receipt and last issue numbers); a
// revaluation's number is typed and never changed. Several workstations start documents from
// the same series, so each keeps the series as it read them (the snapshot) and the number is
// checked against sk02.dta before posting, and once more under the posting lock.
#include "documents/document_records.h"

#include <string>

// The next number of a series: the last number's prefix and its sequence + 1, right-aligned in
// four places with leading blanks ("PR0041" gives "PR  42"; after 9999 comes "1000", the first
// four characters of 10000).
std::string NextDocumentNumber(const std::string& lastNo);
// Every blank of a number becomes "0" ("PR  42" gives "PR0042").
std::string ZeroFilledNumber(const std::string& number);

// The series as a workstation read them when its document was started.
struct tNumberSnapshot {
    std::string LastReceiptNo;
    std::string LastIssueNo;
};
tNumberSnapshot SnapshotOf(const tWarehouseState& state);

// Renumbers the header when its series moved since the snapshot, or when the series has
// already reached its number (a parked document whose number another workstation posted; a
// number is never posted twice in one series): a receipt ("1..", kind "150" too, though its own
// number, taken from an issue, is never "reached") by the receipt series, an issue by the issue
// series, each with its message; the new number's blanks become "0" and the snapshot takes the
// series' new last number. True when the number was changed.
bool RenumberDocument(const tWarehouseState& state, tDocHeader& header, tNumberSnapshot& snapshot);
// The same against sk02.dta as it is now; false (nothing changed) when it cannot be read.
bool CheckDocumentNumber(tDocHeader& header, tNumberSnapshot& snapshot);
