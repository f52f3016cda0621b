#pragma once
// "Vytvoření účetních předpisů": the posted documents not yet accounted become entries at the
// end of the batch SKuc.dta, each such document's header is marked "U" (and keeps its text in
// upper case without accents), the accounting-pending flag of sk02.dta is cleared and SKUP
// holds the last entry's number.
//
// The caller holds the whole-store lock SKxxx.DTA "W". The run then holds the batch
// exclusively, "ZAPIS P-V" (postings take it before sk01h.dta, in the same order) and
// sk01h.dta "W", and writes through one switch: the new entries, which the switch's tail
// appends to the batch at its length as the run read it (accounting/entry_append.h: a second
// run of the tail finds them there), and the list of the headers to mark, which the tail
// patches into sk01h.dta in place meanwhile, only the flag and the text of each, by record
// number after checking the number and sequence. Neither file is copied whole: the batch's
// earlier entries stay where they are, and a new sk01h.dta would drop a document posted between
// a crash and its recovery. A crash thus leaves the documents unaccounted with the old batch, or
// accounted with their entries in it; never one without the other. A finish that meets another
// open period (a closing came between) marks nothing and leaves the pending flag: that period's
// documents are not the run's.
#include <string>

void CreateAccountingEntries();

// The steps of the run and of its tail at which a test can stop it (tSwitchPoint::RunStep).
enum tCreationStep {
    kCreationLocked = 100,
    kCreationStaged,
    kCreationHeadersPatched,
    kCreationHeadersSynced,
    kCreationPendingCleared,
    kCreationEntriesAppended,
    kCreationEntriesSynced,
};

inline constexpr const char* kCreationSwitch = "UC";

// Installs the check that every taker of SKxxx.DTA runs (runtime/locks.h): a creation that a
// crash cut off after its commit is finished before anyone works under the store lock.
void InstallCreationRecovery();
// At start-up: the same, under the store lock; nothing is locked when nothing is left.
void RecoverInterruptedCreation();
