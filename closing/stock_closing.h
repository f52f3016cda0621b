#pragma once
// The month-end closing "Uzávěrka skladů": the guards against unfinished postings and parked
// documents, the continuity check with the previous closing, the confirmation, then under the
// whole-store lock SKxxx.DTA and "ZAPIS P-V" (both exclusive, to the end) the chain: snapshot,
// stock-card entries, turnover summary, stock cards, archive listing, archiving. SKUZ "A" in
// the data folder's master.job marks the chain from the snapshot on, so that the reports of the
// open period refuse while it runs or after it was cut off.
//
// Each step's outcome is tested: a failure before the archiving ends the run with "Uzávěrka
// skladů nebyla provedena", SKUZ cleared and the data folder as it was.
#include <functional>

// printArchiveListing: the archive listing SK15 of the open period's documents.
void RunStockClosing(const std::function<void()>& printArchiveListing);

// Installs the check that every taker of SKxxx.DTA runs (runtime/locks.h): a closing that a
// crash cut off after its commit is finished before anyone works under the lock.
void InstallClosingRecovery();
// At start-up: a closing a crash cut off is finished (or its temporaries removed) under the
// whole-store lock. Nothing is locked when nothing is left.
void RecoverInterruptedClosing();
