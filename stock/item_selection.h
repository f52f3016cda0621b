#pragma once
// The item selection of the stock reports, as the price-list functions reach it: the criteria
// window over an item file that writes the chosen items, in the file's order, to =sk03v.wrk.
// The stock reports install it; until then a shown selection says that it is not available
// and a hidden preparation does nothing.
#include <string>

class tItemSelection {
public:
    virtual ~tItemSelection() = default;
    // Sets the window up over sourceFile with the selection letters (such as "$0110"); shown
    // modally when show is set; closed again. False when no selection was made.
    virtual bool PrepareItemSelection(const std::string& sourceFile, const std::string& letters, bool show);
};

// nullptr puts the stand-in back. The caller keeps ownership.
void SetItemSelection(tItemSelection* selection);
tItemSelection& ItemSelection();
