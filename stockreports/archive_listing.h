#pragma once
// The archive listing of a period's documents (130 columns): every document with its rows, two
// rows to a line beside the document's data, or one line per document; then the counts and the
// totals of receipts, price deviations, issues and revaluations. Documents excluded from the
// closing are left out.
//
// argument: empty for the month-end closing (SK15 of the whole open period, written and not
// shown), "V" for the open period from the menu, or a past closing NNN; from the menu the user
// marks a stretch of documents in the register and answers the criteria (SK15A, shown).
#include <string>

void PrintDocumentArchiveListing(const std::string& argument);
// The same with the documents' lines laid out on so many threads beside the caller's (0: on the
// caller's alone); the entry above takes FormattingThreads().
void PrintDocumentArchiveListingOn(const std::string& argument, int formattingThreads);
// The menu entry: the open period or the closing worked on.
void RunDocumentArchiveListing();
