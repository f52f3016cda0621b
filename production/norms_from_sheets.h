#pragma once
// The consumption norms made from the material sheets of the season in force (master.job key
// SKLETNOR of the data folder: set for summer). rm01h.dta and rm01r.dta are replaced whole: one
// norm per sheet of the season that has rows, one norm row per sheet row, its quantity per 100
// products the sheet's consumption per product with the material's loss added. Deleted sheets
// make no norm.
//
// The new pair is staged and put in place as one step with the norms' file switch, so a run
// that fails or is killed halfway leaves the old norms whole. The norms come out in sheet
// order; the caller holds "W" on RMxxx.DTA and sorts them afterwards (SortNorms). Until then
// the counter of appended norms covers the whole header file, so that a look-up scans it all.
void NormsFromMaterialSheets();
