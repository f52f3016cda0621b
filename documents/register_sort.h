#pragma once
// The orders of the document register. sk01h.dta stays in posting order; sort index 1 of the
// register (sk01h.dt1, browsed with Alt+F1) is rebuilt by warehouse, date and movement kind
// each time the register opens on the open period, and by a column when its heading is
// clicked. The index is written as a private file and renamed over the old one, so a window
// that reads it meanwhile never sees half an index.
#include <string>

class TfPVHS;

struct tHeaderSortResult {
    int Excluded = 0;  // headers excluded from the closing ("V", "X")
};

// Counts the excluded headers of the register's file; in the open period (sort set) also
// rewrites sk01h.dt1, unless another user has the register or its index open.
tHeaderSortResult SortDocumentHeaders(const std::string& registerFile, bool sort);

// A click on column heading column (a field number): the register's index 1 by that column.
void SortRegisterByColumn(TfPVHS& form, int column);
