#pragma once
// A click on a column heading of a record window sorts its records by that column. The data
// file is not touched: the sort writes sort index 1 of the window (its 8-byte entries, list
// position -> record) and the list browses through it. Equal values keep their file order; the
// record current before the click stays current on the same grid row.
//
// The new index is written beside the old one and takes its place by one rename, and only when
// the whole sort succeeded: a failed sort leaves the old index as it was.
// Nobody else may have the window open meanwhile, for every open window reads the index.
#include <cstdint>
#include <functional>
#include <string>

class TfSoub;

void SortListByColumn(TfSoub& window, int column);

// The same sort over a key the form makes for record n (cut to 50 characters; records of equal
// keys come in the merge sort's order); each index entry holds the record and secondOf(n).
// False, with the message shown, when another user has the file or the sort failed; the list
// then keeps its file order.
bool SortListByKey(TfSoub& window, const std::function<std::string(int n)>& keyOf,
                   const std::function<int32_t(int n)>& secondOf);
