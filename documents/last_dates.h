#pragma once
// The last receipt and last issue of an item ("Posl.příj.", "Posl.výd." of sk03.dta) and of the
// warehouse state (sk02.dta) are the latest dates among the receipts and issues that stand:
// what the closing before the open period carried into it (the item's record in that closing's
// archive skn3.NNN, the state's in sk02.NNN) and the period's documents that stand. A posting
// moves them on to a later document's date; what takes a document out of what stands or moves
// its date (a header's date corrected, a storno, an exclusion from the closing, the toolbox's
// rebuild) sets them again from what stands, for the items it concerns, so that a year typed
// wrong and put right, or a receipt cancelled, does not stay the item's last for good.
//
// A document stands while it is neither stornoed (indicator character 3 "S") nor excluded from
// the closing (character 1 "V" or "X"). Of its rows, a receipt's or an issue's counts when its
// quantity is not negative: a storno's counter-rows and returns take goods back and are no
// receipt or issue of their item. Dates compare as dates whatever order the documents came in,
// a two-digit year in the 2000s as the date reader reads it. Without the archive of the closing
// before (the first period, or an archive deleted) nothing is carried.
#include "documents/document_records.h"

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

bool DocumentStands(const tDocHeader& header);
// The movement a posted row makes for its item's last dates: '1' a receipt, '2' an issue, 0
// none (another kind, a negative quantity). The document's standing is the caller's to judge.
char LastDateMovement(const std::string& movementKind, double quantity);
char LastDateMovement(char kindClass, double quantity);

// An item's or the state's two dates, DDMMYY as the records hold them ("" or blanks for none).
struct tLastDates {
    std::string Receipt, Issue;
    // Moves the date of the movement ('1', '2') on to date when that is later; others pass.
    void Take(char movement, const std::string& date);
};

// The files a period's last dates live in and come from, as DataPath takes their names.
struct tPeriodFiles {
    std::string Items, Headers, Rows, State;
    std::string CarriedItems, CarriedState;  // the closing before's archive; '' when there is none
    bool OpenPeriod = true;                  // sk03.dta, which a crashed posting's journal may own
};
// The open period, carried from the closing before the one sk02.dta names.
tPeriodFiles OpenPeriodFiles();
// A past closing's work copies (documents/past_closing_files.h), carried from the closing before
// the one they were copied from.
tPeriodFiles PastClosingFiles();
// The closing before NNN: "001" follows "999".
std::string ClosingBefore(const std::string& closingNo);

// What stands for the items of keys (warehouse + item number, 14 characters) and for the state:
// each file read once.
struct tStandingDates {
    std::map<std::string, tLastDates> Items;  // every key asked, with blanks for none
    tLastDates State;                         // "000000" for none, as the state is created
};
tStandingDates ReadStandingDates(const tPeriodFiles& files, const std::set<std::string>& keys);
// The same from the period's headers and rows as the caller holds them (the carried ones read).
tStandingDates StandingDatesOf(const tPeriodFiles& files, const std::set<std::string>& keys,
                               std::span<const tDocHeader> headers, std::span<const tDocRow> rows);

// The state's dates an archive's state record (sk02.NNN) carries; "000000" without one.
tLastDates CarriedStateDates(const std::string& carriedState);
// The state file's two dates written where they differ, nothing else of it, under its lock.
void WriteStateLastDates(const std::string& stateFile, const tLastDates& dates);

// The stock keys of the documents' rows that can move a last date (receipts and issues), their
// rows file read once.
std::set<std::string> DocumentItems(const tPeriodFiles& files, const std::vector<tDocHeader>& documents);

// The items of the documents and the state set from what stands now, under the posting lock, so
// that no posting runs between the reading and the writing. Only the two dates of each item are
// written, and only where they differ. In the open period nothing is written while a crashed
// posting waits for its completion (PV-ZAPIS): its journal knows the items as it left them.
void SetLastDatesOfDocuments(const tPeriodFiles& files, const std::vector<tDocHeader>& documents);
// The same for a caller that holds the posting lock already (a posting into a past closing).
void SetLastDatesUnderPostingLock(const tPeriodFiles& files, const std::set<std::string>& keys);
