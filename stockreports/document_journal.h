#pragma once
// The document journal SK19 (112 columns): the documents chosen in the register (a block, or
// single documents marked with Insert), narrowed by warehouse, cost centre, movement kind and
// indication, each printed in full through the document print: boxed header, rows with the
// items' names, totals, signature line and accounting lines.
//
// param: empty for the open period (sk01h.dta, sk01r.dta, sk03.dta), NNN for a past closing
// (skn1h.NNN, skn1r.NNN, skn3.NNN).
#include <string>

void PrintDocumentJournal(const std::string& param);
// The menu entry: clears RM10 in the data folder's master.job, then the journal of the period
// worked on.
void RunDocumentJournal();
