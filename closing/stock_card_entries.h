#pragma once
// The stock-card entries of one period, =sk04.wrk: one tStockCardEntry per row of every
// document that takes part in the closing, and one per item with a quantity or a value, in
// item order and, within an item, the item entry first and then its rows in posting order (at
// average prices) or by date, movement kind and document number. The turnover summary and the
// stock cards read the file from front to back and take the balances from the period's item
// file.
//
// The file is replaced whole when the sort ends well, without waiting for the disk: every
// caller builds it afresh before reading it, so after a crash of the system nothing reads what
// was left of it. A sort error or a header whose rows lie
// outside the row file is told to the user, clears gPeriodDataReady and leaves no =sk04.wrk.
#include <string>

// source: " " the open period (sk01h/sk01r, items sk03.uzv); "V" the open period's documents
// over the item selection in sk03.uzv; " NNN" past closing NNN (skn1h.NNN, skn1r.NNN,
// skn3.NNN); "VNNN" closing NNN's documents over the selection in sk03.uzv. False when no
// entry was written or the build failed (gPeriodDataReady is then false).
bool BuildStockCardEntries(const std::string& source);
