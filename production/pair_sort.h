#pragma once
// The sorts of the production pairs (production/header_row_pairs.h). Each rewrites its pair in
// key order with the row blocks one after another in the order of their headers, only the
// latest block of a header kept, and drops the deleted headers; the order file of the header
// file goes, and the pair's flag and counter are emptied. The new header and row files are
// staged and put in place as one step (runtime/file_switch.h), so a crash leaves the old
// pair or the new one, never sorted headers over old rows; the next sort or reader of the pair
// finishes or removes what it left.
//
// Headers of equal keys come out in the order the merge sort gives them: the reverse of the
// order they were read (the header file, then the new plans). A header whose rows do not lie
// inside the row file keeps its place with no rows, and the protocol says so.
//
// A sort that fails says "Třízení skončilo chybou" with the error and changes nothing. So does
// one whose files another workstation holds at the moment of the replacement ("Se souborem se
// pracuje"). Either way the pair keeps its tail and flag, and the next run sorts it again.
//
// The callers hold the pair's lock from before the sort to its end, so that no register writes
// the pair meanwhile: "W" on RMxxx.DTA for the norms and both kinds of plans, "W" on ml01h.dta
// for the material sheets.

// rm01h.dta / rm01r.dta, by warehouse and product.
void SortNorms();
// pl01h.dta / pl01r.dta, by plan number, with the plans of =plhl.wrk / =plra.wrk merged in:
// those replace every stored plan whose number lies in PLOD .. PLDO (master.job of the start
// folder when it has one) and are taken as they are, deleted mark or not. The new plans' rows
// are read from =plra.wrk, so a failed sort leaves pl01r.dta as it was. After the sort both
// work files are deleted and PLOD and PLDO emptied; a crash before that merges the same plans
// over the same range again, with the same result.
void AppendAndSortPlans();
// The steps at which a test stops AppendAndSortPlans (tSwitchPoint::RunStep of
// runtime/file_switch.h): the pair replaced, the new plans' work files not yet deleted; their
// headers deleted, their rows not yet.
inline constexpr int kNewPlansMerged = 1;
inline constexpr int kNewPlanHeadersRemoved = 2;
// The rows of new plans whose headers are gone: a removal of both that a crash cut off, finished
// (by every run of AppendAndSortPlans, and at start-up). They lie in the start folder, this
// workstation's own.
void FinishNewPlanRemoval();
// plsh.dta / plsr.dta, by composite plan number.
void SortCompositePlans();
// ml01h.dta / ml01r.dta, by recipe type, warehouse and product; of headers of one key only the
// first in sorted order is kept.
void SortMaterialSheets();
