#pragma once
// TfSKIN, the count-entry window over skinv.dta. Enter types the counted quantity straight into
// the row (Edit1 over its cell); Space opens the full editor, where a substitution change moves
// part of this row's difference onto a partner row of the same warehouse. Rows are neither
// added nor deleted here; several users may count at once.
//
// A substitution is one pair: the edited row's total grows by c, the partner's shrinks by c.
// The partner's share is only staged while the editor is open; F2 reads both rows again, checks
// the partner once more and writes the two under one write lock, or neither, so that Esc, a ban
// or another workstation's change never leaves half a pair.
#include "closing/inventory_file.h"
#include "framework/record_window.h"

#include <optional>
#include <string>
#include <unordered_map>

class TfSKIN : public TfSoub {
public:
    TfSKIN();
    tInventoryRow Record{}, Shown{};
    tEdit Edit1{this, "Edit1"};

    // Declares the fields, opens skinv.dta and indexes its rows by key.
    void OpenInventory();

    std::string SearchText(int n) override;
    std::string RecordKey(int n) override;
    void EditRecord() override;
    void ShowFormHelp(int) override;
    void NewRecord(int) override {}
    void DeleteRecord(int) override {}
    void FieldExit(int field, std::string& text) override;
    // The editor opens on the counted quantity, the value a count is typed into.
    void BeforeEditor() override;
    void DoubleClickRecord() override;
    void Edit1KeyDown(uint16_t& key, tShiftState shift);

private:
    struct tStagedPartner {
        int Row = 0;
        double Change = 0;
        std::string Label;  // warehouse + "/" + item number, for the messages
    };
    std::unordered_map<std::string, int> RowByKey;  // first row of each warehouse + item number
    double SavedTotal = 0;                  // the edited row's total when the edit began
    int InPlaceRow = 0;                     // the row under Edit1
    struct {
        std::string Text;
        double Counted = 0;
    } InPlaceOpened;                        // what Edit1 opened on, and the count it showed
    bool ScrollBarWasVisible = false;
    std::optional<tStagedPartner> Partner;  // the substitution waiting for F2

    bool ReadRow(int n, tInventoryRow& row);
    void WriteRow(int n, const tInventoryRow& row);
    void OpenInPlaceBox();
    void CloseInPlaceBox();
    void SaveInPlace();
    void RunFullEditor();
    void SaveWithPartner();
    void QuantityExit(int field);
    void SubstitutionExit();
    bool StagePartner(double change);
    double FieldNumber(int field);
    void SetFieldNumber(int field, double value);
};

TfSKIN& fSKIN();

// The count window from the stock-taking menu: VYDEJKY cleared, shown modally, closed.
void RunInventoryCount();
