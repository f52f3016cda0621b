#pragma once
// The window over a user's file of criteria rows, shared by the item and the document
// selections: the file always holds its 40 rows (created with the defaults when missing or
// empty), values are upper-cased on leaving a field, F5 compacts the rows, F7 clears the row in
// hand, F8 every row, and closing the window after a preparation runs the selection.
#include "framework/record_window.h"
#include "stockreports/criteria_rows.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr int kCriteriaRows = 40;

class tCriteriaWindow : public TfSoub {
public:
    std::string RowText(int n) override;
    void NewRecord(int) override {}  // the file always holds its rows
    void KeyF5(int) override;
    void KeyF7(int) override;
    void DeleteRecord(int) override;
    void ShowFormHelp(int) override;
    void FieldExit(int field, std::string& text) override;
    void CloseList() override;
    // A field folded out from under the column heading is captioned with its heading.
    std::string FoldedCaption(int field) override;

protected:
    // record: the form's record variable of recordSize bytes, which MainBuffer points at.
    tCriteriaWindow(std::string name, const std::vector<tCriterionColumn>& columns, void* record, std::size_t recordSize);

    // The criteria file with its rows; false when it could not be made.
    bool MakeCriteriaFile(const std::string& fileName);
    // The rows read, compacted and written back.
    std::vector<std::string> CompactRows();
    // The selection the closing runs (compactOnly: F5's compaction alone).
    virtual void Evaluate(bool compactOnly) = 0;

    bool Prepared = false;  // set by the preparation; the next close runs the selection
    std::vector<std::string> Headings;  // per field from the first, the words of the heading over it

private:
    const std::vector<tCriterionColumn>& Columns;
    void* Record;
    std::size_t RecordSize;

    void WriteDefaultRows(int from, int to);
};
