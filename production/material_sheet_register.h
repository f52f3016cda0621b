#pragma once
// TfMLH, the register of material sheets over ml01h.dta, opened from the material-sheet menu.
// The register holds ml01h.dta exclusively while it is open: the sheets' row blocks are written
// in place, and two registers would write the same blocks. The editor of a sheet's header leads
// into its rows (production/material_sheet_rows.h); the rows are written back at the block's
// old address when the sheet did not grow, else appended to ml01r.dta with the old block left
// behind for the next sort of the pair.
#include "platform/ui/basic_controls.h"
#include "framework/record_window.h"
#include "production/material_sheet_records.h"

#include <string>
#include <vector>

class TfMLH : public TfSoub {
public:
    TfMLH();

    tMaterialSheetHeader Header{}, Shown{};
    tLabel Label1{this, "Label1"};  // the season of the norms in force

    // Sets the register up for the caller's modal show. False, after "Se souborem se
    // pracuje", when another workstation holds the sheets: then nothing is open. Every caller
    // that got true ends with CloseList, which sorts the header file first.
    bool OpenSheetRegister();
    // The header file in key order (recipe type, warehouse, product), empty headers left out;
    // the row file and the addresses stay. Headers of equal keys keep their file order.
    void SortSheets();
    // Runs the rows editor for the header in the editor and writes its rows back; the header's
    // count and address then name them.
    void EditRows();

    std::string RecordKey(int position) override;
    std::string SearchText(int n) override;
    void NewRecord(int key) override;
    void EditRecord() override;
    void MarkDeleted() override;
    void PrintList(int) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void ConfirmEditor() override;
    void CloseList() override;
    void AfterRedraw() override;

private:
    std::vector<uint8_t> Template;  // the empty header a new sheet starts from
    bool IsNew = false;             // the header in the editor is not yet in the file
    int EditedPosition = 0;         // its list position when it is

    bool HeaderAt(int position, tMaterialSheetHeader& header);
    void StoreHeader();
    void CheckType(std::string& text);
    void CheckProduct(std::string& text);
    int PositionOf(const std::string& key);
    void SwitchToExisting(int position, std::string& text);
};

TfMLH& fMLH();

// The sheet last picked in a header editor since the program started: the item register opens
// on it.
std::string& LastPickedSheetKey();
