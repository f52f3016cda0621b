#pragma once
// The turnover summary "OBRATOVÁ SOUPISKA": for every item of the chosen warehouses its
// opening state, receipts, price deviation, issues, revaluation and closing state, with totals
// per warehouse, a grand total and a recapitulation by warehouse account. It reads the period's
// stock-card entries =sk04.wrk and takes each closing state from the period's item file,
// computing the opening state backwards; report SK41 for a period, SK41V for a date interval
// within it (see turnover_outputs.h for what the interval writes beside the report).
#include <cstdint>
#include <string>

// mode: '' the open period (items sk03.uzv), "  NNN" past closing NNN (skn3.NNN), "UZ" the open
// period inside the month-end closing (not shown), "VY" an interval of the open period, "VYNNN"
// an interval of closing NNN.
void PrintTurnoverSummary(const std::string& mode);
// The same with the entries summed and the lines laid out on so many threads beside the
// caller's (0: on the caller's alone), a thread summing about rangeEntries entries at a time.
void PrintTurnoverSummaryOn(const std::string& mode, int threads, int32_t rangeEntries);
