#pragma once
// Report RM20: the items the last evaluated plan is short of (=rmpl.wrk, left by RM06) set
// against what the exported open orders (=dlh.rrr, =dlr.rrr) hold of them, per warehouse, with
// the list of the orders that took part. The export is deleted once the report is made; without
// a shortage list nothing is done and the export stays.
void PrintPlanVsOrdersReport();
