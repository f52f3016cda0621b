#pragma once
// The plans that the evaluation makes for itself, in the layouts of pl01h.dta / pl01r.dta: the
// plan of the receipts chosen for an evaluation (=plhpr.wrk / =plrpr.wrk) and the finished
// products on stock (=plhod.wrk / =plrod.wrk). They lie in the workstation's start folder, have
// one header with its rows from the first record on, and are never sorted; they are read
// through the pairs' reader like the plan files.
#include "production/header_row_pairs.h"
#include "production/plan_records.h"

#include <string>
#include <vector>

const tPair& ReceiptPlanPair();
const tPair& NettingPlanPair();

// Both files rewritten: the rows, then one header (the plan, a name of 20 blanks, the row
// count, address 0); without rows the header only when headerWhenEmpty. A count above what the
// header holds is cut to it.
void WriteWorkPlan(const tPair& pair, const std::string& plan, const std::vector<tPlanRow>& rows, bool headerWhenEmpty);

class tPairReader;
// The rows of a header of a plan pair; a header whose rows do not lie inside the row file has
// none, and the protocol says so.
std::vector<tPlanRow> PlanRowsOf(const tPairReader& plans, const tPlanHeader& header);
