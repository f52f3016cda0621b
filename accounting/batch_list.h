#pragma once
// TfSeznamUp, the list of a batch's UP numbers that the attach by selection shows: one row per
// run of consecutive entries with the same UP, with the number of its entries. The user marks
// the UPs to attach with Insert and leaves the list.
#include "framework/list_window.h"

#include <set>
#include <string>
#include <vector>

class TfSeznamUp : public TfRol {
public:
    TfSeznamUp();

    struct tRow {
        std::string Up;
        int Count = 0;
    };
    std::vector<tRow> Rows;  // as many as the batch has runs

    // Builds the rows from the batch (a data-file name) and sets the window up; the caller
    // shows it modally and closes it (CloseList).
    void OpenBatchList(const std::string& batch);
    // The UPs of the rows marked, while the list is open.
    std::set<std::string> MarkedUps() const;

    std::string RowText(int n) override;
};

TfSeznamUp& fSeznamUp();
