#pragma once
// Receipt lines for the products of a plan or of a composite plan: the plan in PLANPR (data)
// becomes =rm04.wrk, one line per product row (a composite plan's plans with their counts),
// sorted by warehouse, item and plan, for the production-line collection in its plan-receipt
// mode.

// False, after its message, when nothing may be collected (no plans, the plan not found, a sort
// error): =rm04.wrk is then deleted and SKPRIRO is not set.
bool CollectPlanReceiptLines();
