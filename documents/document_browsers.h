#pragma once
// TfPVHlav and TfPVRadk: posted document headers and rows of any file set (sk01h.dta /
// sk01r.dta, an archive skn1h.NNN / skn1r.NNN, the waiting set skn1h.000 / skn1r.000, or files
// of another folder given literally with a leading "="). Two instances of each keep two file
// sets open at once.
//
// Batch code uses them as record accessors without showing them:
//   TfPVHlav& headers = fPVHlav();
//   headers.OpenDocumentHeaders("skn1h.005");
//   for (int n = 1; n <= headers.RecordCount; ++n) { headers.ReadRecord(n); ... headers.Header ... }
//   headers.Header = changed; headers.WriteRecord(n);     // or AppendRecord() for a new last one
//   headers.CloseList();
// (fPVRadk likewise with Row.) ReadRecord / WriteRecord go through the window's sort index when
// one is chosen, which batch code never does: n is then the record number.
//
// Shown, the header browser's Enter opens the rows browser fPVRadk on the header's first row,
// F10 prints SK19 with the rows of fPVRadk and the items of the item lookup fSK3, whichever
// header instance is shown: a caller that shows it opens the matching rows and items in those.
#include "documents/header_editor.h"

#include <string>

class TfPVRadk;

class TfPVHlav : public TfPVH {
public:
    explicit TfPVHlav(std::string name);

    tDocHeader Template = NewDocHeader();  // a new header as the fields start it

    // Declares the fields, opens the file (last record current) and keeps the template.
    void OpenDocumentHeaders(const std::string& fileName);
    // The header in Header, with its rows from fPVRadk and items from fSK3, into the open
    // report.
    void PrintDocument();

    void EditRecord() override;
    void DoubleClickRecord() override;
    void NewRecord(int key) override;
    // Removes the current header from the file; its rows stay in the rows file.
    void DeleteRecord(int record) override;
    void PrintList(int) override;
    void FieldExit(int field, std::string& text) override { TfSoub::FieldExit(field, text); }
    void FieldChanged(int field, std::string& text) override { TfSoub::FieldChanged(field, text); }
    void FieldChecked(int field, std::string& text) override { TfSoub::FieldChecked(field, text); }
    void EditorActivate() override {}

protected:
    void LeaveLastField() override {}

private:
    bool DoubleClicked = false;  // Space and a double click edit the header; Enter shows its rows
    void PrintMarked();
};

class TfPVRadk : public TfSoub {
public:
    explicit TfPVRadk(std::string name);

    tDocRow Row{}, Shown{};

    // Declares the fields and opens the file on record 1.
    void OpenDocumentRows(const std::string& fileName);

    std::string RecordKey(int position) override;
    std::string RowText(int n) override;
    void ShowFormHelp(int field) override;
};

TfPVHlav& fPVHlav();
TfPVHlav& fPVHlav_2();
TfPVRadk& fPVRadk();
TfPVRadk& fPVRadk_2();
