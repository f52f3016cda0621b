#pragma once
// Issues from the sales that the suite's sales program records as lines to be issued: skvy.dta
// (invoices and cash sales) and ob09.wrk (the retail link). The lines are collected into
// =rm09.wrk, summed per sale and item, and the issue generator and the report RM19 make the
// waiting set of them; its posting consumes exactly the lines collected (documents/
// waiting_set_origin.h), so sales recorded meanwhile stay for the next run.
#include <string>

// The menu entry "Vytvoření výdejek z faktur a pokladny" (and " Vytvoření výdejek z prodejů " of
// the retail link, gRetailMode).
void CreateIssuesFromSales();

// mode: '' the data-entry menu (an optional date window), "MOPR" the retail link, "U" the
// period closing (every line, summed per warehouse and item). Writes =rm09.wrk. False, after
// its message, when nothing may be generated: no sales, Esc at the window, a damaged line or a
// sort error; =rm09.wrk is then deleted and no key is set.
bool CollectSalesIssueLines(const std::string& mode);
