#pragma once
// TfSKCN, the window over one price list: the rows with their quantity breaks, the editor with
// the item picker and item card, and the price question of the documents (FindPrice).
// TfSKCNPrim, the same rows as a plain record window without checks, for moving chosen rows
// between lists.
//
// A list is put in order when the editor opens and when it closes, through the list sort
// (stock/price_list.h): rows appended meanwhile stand in key order only in the window's order
// table. When another workstation has the list open the sort waits for a later open, and the
// price search then scans the rows after the sorted part one by one.
#include "framework/record_window.h"
#include "stock/price_list.h"

#include <string>

// The window's fields, captions and boxes; both windows share them.
class TfPriceListWindow : public TfSoub {
public:
    explicit TfPriceListWindow(std::string name);
    tPriceListRow Row, Shown;
    std::string Number;  // the list's code, "001".."999" or an older one-character code
    std::string Folder;  // '' for the data folder, else the YYMMDD folder under CENDEN\  .

    std::string RecordKey(int position) override;

protected:
    // Declares the fields and opens the window on the list's file.
    void OpenRows(const std::string& number, const std::string& folder);
};

class TfSKCN : public TfPriceListWindow {
public:
    TfSKCN();

    // Set by the callers that change a list (the dated lists, the imports) before the open:
    // the list is then held exclusively and the item register opened for picking.
    bool UpdateMode = false;

    void OpenPriceList(const std::string& number, const std::string& folder);
    // The price of the item's row with the largest from quantity not above |quantity|; 0 when
    // there is none. The window must be open on the list.
    double FindPrice(const std::string& warehouse, const std::string& itemNo, double quantity);
    // The item's live rows by from quantity (the print's look-up).
    std::vector<tPriceListRow> RowsOf(const std::string& warehouse, const std::string& itemNo);

    void CloseList() override;
    void ShowFormHelp(int field) override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;

protected:
    void MarkDeleted() override;

private:
    int FileSortedRows = 0;  // leading rows of the file in key order, as the open found them
    bool ItemRegisterOpened = false;
    bool ItemCardShown = false;
    std::string NewWarehouse = "00000", NewItemNo = "000000000";  // the row added last
    std::string LastPicked;  // warehouse + item chosen last in the picker

    void EnsureItemRegister();
    void PickItem(int field, std::string& text);
    bool CheckItem(const std::string& warehouse, const std::string& itemNo);
    void FlagKeyFieldsWrong();
    void CloseItemCard();
};

class TfSKCNPrim : public TfPriceListWindow {
public:
    explicit TfSKCNPrim(std::string name) : TfPriceListWindow(std::move(name)) {}
    // As the editor's open, without the sort, the update mode and the item register.
    void OpenPriceList(const std::string& number, const std::string& folder) { OpenRows(number, folder); }
};

TfSKCN& fSKCN();
TfSKCNPrim& fSKCNPrim();
TfSKCNPrim& fSKCNPrim_2();
