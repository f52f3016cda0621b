#pragma once
// The second half of the plan evaluation: the broken-down plan against the stock. The stock is
// the copy =sk03ro.wrk that the menu takes of sk03.dta before the breakdown, so sk03.dta itself
// is never changed here.

// The materials in the finished products on stock (=rm03od.wrk) added to the stock copy:
// quantity and value, the value at the item's stock price rounded to hundredths. A material
// missing in the copy is passed over.
void AddBreakdownToStockCopy();

// Report RM06 "POROVNÁNÍ PLÁN VÝROBY - ZÁSOBY" over =rm04.wrk: the requirement of each item
// against its stock, with shortage and surplus, per plan of a composite plan when the user wants
// it; each warehouse on its own pages. Every item short on stock goes to =rmpl.wrk (item records
// of sk03.dta's layout, quantity the shortage), which the comparison with orders reads.
void PrintPlanVsStockReport();

// The shortage list of the last evaluation; a new evaluation removes it when it starts, so that
// no later step takes a failed evaluation's list for its own.
inline constexpr const char* kShortageListFile = "=rmpl.wrk";
