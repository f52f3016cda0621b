#pragma once
// The continuity check "Kontrola návaznosti na minulou uzávěrku" (report "SK41" + NNN): each
// item's opening state, computed backwards from its closing state and the period's movements,
// against its final state in the closing before. Items that do not follow on are printed with
// their movements and the difference.
#include <string>

// closing: "dta" the open period (entries =sk04.wrk over the snapshot sk03.uzv), else the past
// closing NNN (skn3.NNN). =sk04.wrk must be built for the same closing.
void CheckClosingContinuity(const std::string& closing);

// Each closing from gClosingRangeFrom (or the selected one alone) up to gSelectedClosingNo, its
// entries built first. A range across 999 -> 001 checks nothing.
void RunClosingContinuityCheck();
