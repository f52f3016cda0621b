#pragma once
// TfPNV, the register of production requests over skpnv.dta. The planning menu opens it for
// editing; the order import opens and closes it unseen only to have the file sorted. Requests
// added since the last sort go to the end of the file, counted in the data folder's master.job
// key PNV; leaving the register sorts the file by the request key and drops the deleted
// requests, but only while no other workstation holds the file, since the sort replaces it.
// Requests whose indicator begins with "D" came from the sales program's orders: their
// product, quantity and order are not edited here.
#include "platform/ui/basic_controls.h"
#include "production/request_records.h"
#include "production/text_rows.h"

#include <string>
#include <vector>

class TfPNV : public TfTextRows {
public:
    TfPNV();

    tProductionRequest Record{}, Shown{};
    tLabel Label1{this, "Label1"};  // the count of requests added since the last sort
    int NewRequests = 0;            // this register's copy of PNV

    // Sets the register up over skpnv.dta on its last record. The caller shows it modally
    // (with EditMode set for Enter to edit) and calls CloseList, which sorts the file.
    void OpenRequestRegister();
    // Sorts the file when a request was added, changed or deleted since the last sort, unless
    // another workstation holds it: then nothing changes and the file is sorted at a later
    // close. Equal keys keep their file order.
    void SortRequests();

    void CloseList() override;
    void AfterRowsDrawn() override;
    std::string RowText(int n) override;
    std::string SearchText(int n) override;
    void ShowFormHelp(int field) override;
    void NewRecord(int key) override;
    void EditRecord() override;
    void DeleteRecord(int record) override;
    void FieldExit(int field, std::string& text) override;
    void FieldChanged(int field, std::string& text) override;
    std::string RecordKey(int position) override;
    void EditorHelp(int field) override;

private:
    std::vector<uint8_t> Template;            // an empty request as the editor packs it
    std::string LastReceived, LastDelivery;   // of the last request added since the start
    std::string KeyBeforeEditing;             // the request key as the edit began

    void DeclareFields();
    void ReadCounter();
    void NoteSortNeeded();
    std::string Box(int field) const;
    void SetBox(int field, const std::string& text);
    void CheckDate(int field, const std::string& typed, const std::string& text);
    void CheckProduct(const std::string& text);
    std::string DateIntoProduction(int productionDays) const;
    void CheckCentre(const std::string& text);
    void CheckCustomer(std::string& text);
    std::string TakePartner(int number, const std::string& name);
    void ResetPlanning();
    void CheckPlanningDate(int field, const std::string& typed, std::string& text);
    void PickNorm(int field);
    void PickPartner(std::string& text);
};

TfPNV& fPNV();
