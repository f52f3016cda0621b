#pragma once
// The report RM19 of the waiting set skn1h.000 / skn1r.000 that a generator has just written:
// every document as a framed form with its rows, totals, signatures and accounting lines, the
// grand totals and, when documents carry errors, the list of them with the page each stands on.
// For issues the stock is followed once more in a fresh copy of the items, and every row that
// would take an item below zero is marked.
#include <string>

void PrintGeneratedDocuments();
