#pragma once
// The central office's items: every branch file SKC3.NNN of the data folder joined into
// =sk04c.wrk, sorted by warehouse + item number, its three sort indexes =sk04c.wr1..3 (name,
// nomenclature, designation) and the branches' reservations SKREZ3.NNN joined into =skrezc.wrk.
//
// The central overviews rebuild everything whenever =sk04c.wrk is missing or empty, so it is
// removed first and put in place last, after the indexes and the reservations: a run cut off
// at any point leaves it missing, never beside indexes of another item file.
#include <string>

// The value of a central item: x rounded to four decimals, halves away from zero
// (12.345678 gives 12.3457).
double RoundCentralValue(double x);

// Builds the central files; a branch file whose size is not a whole number of items is refused
// by name and nothing is built. The outcome is told by messages.
void CombineCentralStock();
// The temporaries a run killed before a rename left beside its files. They lie in the start
// folder, this workstation's own: removed by every run first, and at start-up.
void RemoveCentralStockLeftovers();
