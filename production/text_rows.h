#pragma once
// The row lists of the production editors (norm, plan, composite-plan and material-sheet rows):
// one text column under one heading, each row its number and every field's value followed by
// two blanks. The heading is as wide as a row, so no value is cut at its end; on a screen
// narrower than a row, Right and Left move the text and the heading with it, as the report
// viewer does, since there is only the one column to move to. The register of production
// requests, one text column of its own rows, moves the same way.
#include "framework/record_window.h"

#include <string>

class TfTextRows : public TfSoub {
public:
    using TfSoub::TfSoub;

    std::string RowText(int n) override;

protected:
    // Before OpenRecordWindow, the fields declared: the one column under heading, and room for
    // lines of the form's own under the list.
    void ShowTextColumn(const std::string& heading, int reservedRows);
};
