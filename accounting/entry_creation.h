#pragma once
// "Vytvoření účetních předpisů": the posted documents not yet accounted become entries at the
// end of the batch SKuc.dta, each such document's header is marked "U" (and keeps its text in
// upper case without accents), the accounting-pending flag of sk02.dta is cleared and SKUP
// holds the last entry's number.
//
// The caller holds the whole-store lock SKxxx.DTA "W". The run then holds the batch
// exclusively, "ZAPIS P-V" (postings take it before sk01h.dta, in the same order) and
// sk01h.dta "W", and writes through one switch: the batch with the new entries, and the list
// of the headers to mark, which the switch's tail patches into sk01h.dta in place, only the
// flag and the text of each, by record number after checking the number and sequence. The
// whole sk01h.dta is never replaced: that would drop a document posted between a crash and its
// recovery. A crash thus leaves the documents unaccounted with the old batch, or accounted
// with their entries in it; never one without the other.
#include <string>

void CreateAccountingEntries();

// The steps of the run and of its tail at which a test can stop it (tSwitchPoint::RunStep).
enum tCreationStep {
    kCreationLocked = 100,
    kCreationStaged,
    kCreationHeadersPatched,
    kCreationHeadersSynced,
    kCreationPendingCleared,
};

inline constexpr const char* kCreationSwitch = "UC";

// Installs the check that every taker of SKxxx.DTA runs (runtime/locks.h): a creation that a
// crash cut off after its commit is finished before anyone works under the store lock.
void InstallCreationRecovery();
// At start-up: the same, under the store lock; nothing is locked when nothing is left.
void RecoverInterruptedCreation();
