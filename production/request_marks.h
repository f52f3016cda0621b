#pragma once
// The planned and produced marks of the production requests. Both change fields of requests
// already in skpnv.dta and nothing else, so they write each changed request in place: under a
// shared lock on the file for the whole pass (no sort of the register replaces it meanwhile,
// and the registers open elsewhere stay open) and the file's write lock around the writes (an
// edit or a deletion saved meanwhile is read again and kept). A request another workstation
// appends during the pass is left as it came.
#include <string>

// The requests of the plans just built (=skpnv.vyb, in selection-key order) get their plan
// number and the planned mark; =skpnv.vyb is deleted afterwards. Nothing without it.
void MarkRequestsPlanned();
// At start-up: the marks of a run cut off after its new plans were merged into the plan files,
// made from the list of planned requests it left (the same marks a second time). A list whose
// plans are not on file waits for their merge.
void FinishPlannedRequestMarks();
// The requests of the plan in PLNORM, or of every plan of the composite plan in PLSLOZ (data
// folder keys), get the production date (YYMMDD) and the produced mark. Shows nothing, and a
// second run with the same date changes nothing: the posting runs it in its tail, also from a
// recovery at start-up.
void MarkRequestsProduced(const std::string& date);
