#pragma once
// The breakdown of a production plan into the materials its products consume: =rm03.wrk, one
// issue line per material of every plan row, with the quantity the plan takes. A norm row that
// names a semi-product is replaced by the rows of the semi-product's own norm, one level deep
// and never further. The warehouses of material lines may be substituted through rmmod.dta, and
// where the installation setting FinishedProductNetting is "A" the finished products on stock
// can be broken down as well, into =rm03od.wrk, so that the stock comparison counts the
// materials in them as available. The "=" work files lie in the workstation's start folder, so
// users evaluating at once never share them.
//
// Once the plan is chosen, PLAN, PLSLOZ, PLNORM and ROZPIS are emptied and the last shortage
// list =rmpl.wrk goes; only a breakdown that ends well sets PLAN, PLANPR and PLSLOZ (a composite
// plan) or PLNORM (a plain one). A failure leaves no =rm03.wrk; leaving the plan picker changes
// nothing else.
#include <string>

// mode '': a plan or composite plan picked by the user; "PR": the plan that the receipts chosen
// for the evaluation make up (=plhpr.wrk / =plrpr.wrk), whatever its number.
void ExplodePlan(const std::string& mode);
