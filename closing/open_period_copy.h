#pragma once
// The copy of the open period under its own closing number (sk03.dta -> skn3.NNN, sk01h.dta ->
// skn1h.NNN, sk01r.dta -> skn1r.NNN, sk02.dta -> sk02.NNN), made before the list of closings
// opens, so that the list shows the open period as its last row and the reports of the chosen
// closing read it like any archive.
//
// The four copies are one file switch (runtime/file_switch.h, kOpenPeriodCopySwitch): four
// temporaries beside the targets, one commit. A posting holds "ZAPIS P-V" from its first row to
// its header and state, so the copy is taken under that lock: a copy never holds headers of one
// moment with rows of another, and a reader of skn*.NNN never sees two of the four files from
// different copies.
#include <string>

inline constexpr const char* kOpenPeriodCopySwitch = "KO";

// Copies the open period gCurrentClosingNo (nothing when it is not a closing number). The copy
// takes "SKxxx.DTA" shared unless storeLockHeld (the caller holds it, in any mode), then
// "ZAPIS P-V" exclusively for the copy itself. False after showing why a file could not be
// copied; the archive files are then as they were.
bool CopyOpenPeriod(bool storeLockHeld = false);

// A copy that a crash cut off: finished when it was committed, its temporaries removed when not.
// Waits for "ZAPIS P-V" when something is left; nothing is locked when nothing is.
void RecoverOpenPeriodCopy();
// The same for a caller that holds "ZAPIS P-V" already (the month-end closing, before it
// writes the real archive of the same number).
void RecoverOpenPeriodCopyUnderPostingLock();
