#pragma once
// The receipts that actual production was recorded by, picked in the document register and
// made into a plan: =plhpr.wrk / =plrpr.wrk (one plan row per receipt row) and =rmukpr.wrk (the
// receipts taken, for the posting that marks them). Dates are compared with their century, so
// receipts of any year are found by any range; a blank date-from and the proposed date-to set
// no bound.
#include <string>

// mode '': the evaluation from receipts (receipts already marked "R" by an evaluation are left
// out); "P": production against plan (every receipt counts, the plan is "######").
void SelectReceiptsForEvaluation(const std::string& mode);
