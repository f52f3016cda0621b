#pragma once
// Stornos of posted documents: documents of the open period taken back out of the stock items,
// the reverse of their posting, always at the stock-price arithmetic, with the report "sk03" of
// the price differences met. bStorno takes every document from a date on; Button1 the marked
// documents, which it then empties (row count 0), so that they stand no more and their items'
// last receipt and issue, and the state's, come from what stands (documents/last_dates.h);
// Button19 the marked documents, recreating items that no longer exist from the item file
// sk03.072.
#include <cstdint>
#include <string>
#include <vector>

class TfSOS;

// The points a test can stop a storno at (tSwitchPoint::RunStep) around the replacement of the
// item file; Button1 replaces it with the headers through the toolbox's file switch instead.
enum tStornoStep {
    kStornoStaged = 1320,
    kStornoCommitted,
};

// A typed date of bStorno ("01.12.09", "1.12.09", "011209", "01.12.2009") as DDMMYY; false for
// text that is no date (letters for digits included) and for none.
bool StornoDate(const std::string& typed, std::string& ddmmyy);
// The documents with rows dated on or after the day (DDMMYY), by their header record numbers
// (from 1), the last first.
std::vector<int32_t> DocumentsFromDate(const std::string& ddmmyy);

// The takings back, over the data folder's files under the caller's guard (sk03.dta held alone,
// and sk01h.dta for Button1): the documents by header record number, in the order given. True
// when the report was written (there are headers). The program's I/O error when a file cannot
// be read or replaced: the files then stay as they were.
bool StornoFromDate(const std::vector<int32_t>& documents);
bool StornoMarked(const std::vector<int32_t>& documents);         // the documents emptied
bool StornoMarkedRecreating(const std::vector<int32_t>& documents);

void bStornoClick(TfSOS& form);
void Button1Click(TfSOS& form);
void Button19Click(TfSOS& form);
