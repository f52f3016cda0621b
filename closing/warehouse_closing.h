#pragma once
// The archiving of the open period at the end of the month-end closing: the period's documents
// go to the archive of closing NNN (skn1h.NNN, skn1r.NNN), the snapshot sk03.uzv becomes
// skn3.NNN, the state record sk02.NNN; the documents excluded from the closing stay in the open
// period (or are taken back in), every item gets its moved flag anew, and sk02.dta opens the
// next closing.
//
// Nothing of the data folder is changed in place: every output is staged and the whole set is
// put in place through one file switch ("UZ", runtime/file_switch.h) whose tail sets SKCUZ to
// the next number and clears SKUZ. A crash before its commit leaves the period as it was; one
// after it is finished by the next workstation that takes the whole-store lock.
#include <string>

class tIoError;

inline constexpr const char* kClosingSwitch = "UZ";

// The steps of the closing at which a test can stop it (through the file switch's hook, as
// tSwitchPoint::RunStep): after the guards, with the locks taken, with SKUZ set, after each
// report, and after each staged file (kClosingStagedFile + its number from 0, in the order
// skn1h.NNN, skn1r.NNN, skn3.NNN, sk02.NNN, sk01h.dta, sk01r.dta, sk03.dta, sk02.dta).
enum tClosingStep : int {
    kClosingGuarded = 1,
    kClosingLocked,
    kClosingMarked,
    kClosingEntriesBuilt,
    kClosingSummaryPrinted,
    kClosingCardsPrinted,
    kClosingListingPrinted,
    kClosingStagedFile = 10,
};

// "Chybné číslo uzávěrky NNN -> uzávěrku nelze provést" unless the state record's number (its
// blanks read as "0") lies in 001-999 and, when given, equals closingKey. The number is left in
// closingNo. The caller holds "ZAPIS P-V".
bool ClosingNumberValid(std::string& closingNo, const std::string* closingKey = nullptr);

// The archiving of the closing SKCUZ names. The caller holds SKxxx.DTA and "ZAPIS P-V"
// exclusively and has made sk03.uzv. True when the switch committed (gSelectedClosingNo is then
// the next number); false after telling the user why, with the data folder as it was.
bool RunWarehouseClosing();

// A closing switch left by a crash, finished under the locks the caller holds (SKxxx.DTA and
// "ZAPIS P-V" exclusively): committed, its renames and tail are completed, the protocol gets
// "Dokončení uzávěrky NNN po havárii" and the open closing is read again; not committed, its
// temporaries are removed.
bool CompleteInterruptedClosing();  // true when a committed closing was finished

// The action the closing's tail names, registered before any switch or recovery runs.
void RegisterClosingActions();

// The next closing number after NNN: "999" is followed by "001".
std::string NextClosingNumber(const std::string& closingNo);

