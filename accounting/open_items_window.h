#pragma once
// TfSA, "SALDOKONTO NEPÁRY OPRAVY": the open-items ledger as a record window. New items are
// numbered after the last one in agenda "SA"; F5 moves the marked items to another open-item
// account; F8 marks an item deleted ("?" before its UP) and keeps it.
//
// What changes every item (the column sort, the rounding, the euro and the period mends) writes
// the whole file anew and puts it in place in one step while this workstation alone holds it
// (accounting/file_rewrite.h): a kill leaves every item as it was or every item changed once,
// never a ledger half divided by the rate. A user with read-only rights changes nothing here.
#include "accounting/open_items.h"
#include "framework/record_window.h"

#include <functional>
#include <string>

class TfSA : public TfSoub {
public:
    explicit TfSA(std::string name);

    OpenItem Item{}, Shown{};
    OpenItem BlankItem{};  // the record buffer right after opening, copied for every new item

    // The window on the ledger's data file (created when missing); the caller shows it and
    // calls CloseList.
    void OpenLedger(const std::string& fileName);

    // F5: the counter account of every marked item replaced by one the user gives.
    void ReplaceOpenItemAccount();
    // The whole file sorted by the column's text, items of equal text in file order; the item
    // current before stays current.
    void SortByColumn(int column) override;
    // Every item's amount rounded to 2 decimals.
    void RoundAmounts();
    // Every item's amount divided by the euro rate and rounded to 2 decimals.
    void ConvertToEuro();
    // Items of period "3406" moved to period "1206".
    void MendPeriod();
    // Report SA03 of the marked items, or of the items from the current one on.
    void PrintItems();

    void NewRecord(int key) override;
    void EditRecord() override;
    void DeleteRecord(int record) override;
    void KeyF5(int) override { ReplaceOpenItemAccount(); }
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;
    void CtrlClick() override;

protected:
    void MarkDeleted() override;

private:
    void DeclareFields();
    void SetUpMenu();
    // The number after the last item's, as UP + line: "SA000101" for an empty ledger.
    std::string NumberAfterLast();
    // Every item written anew as change leaves it; true when the new file is in place.
    bool RewriteItems(const std::function<void(OpenItem& item)>& change);
    // Each item in file order (n from 1), read in large blocks: 0 or the error number.
    int ReadEachItem(const std::function<void(int n, OpenItem& item)>& visit);
    // A field's check; the message when it fails, else empty.
    std::string FieldError(int field, const std::string& text);
};

TfSA& fSA();
// The instance the journal editor's link appends through, never shown.
TfSA& fSALink();

// The ledger window on the file, with the code lists it checks against, shown modally and closed.
void ShowOpenItemsLedger(const std::string& fileName);
