#pragma once
// TfPLR, the rows of the plan being edited in the plan register: =plr1.wrk, 200 editor rows.
// A product enters a plan only when it has a norm, which the norm register picks read-only;
// one product may stand several times for other cost centres or orders.
#include "production/pair_rows.h"
#include "production/plan_records.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tPlanEditRow {             // one row of =plr1.wrk, 65 bytes
    CStr<5>   Warehouse;
    CStr<9>   Product;
    Real6     Quantity;
    CStr<5>   CostCentre;         // "00000": none
    CStr<10>  Job;
    CStr<4>   Unit;               // from the norm
    CStr<20>  Name;               // from the norm
};
#pragma pack(pop)
static_assert(sizeof(tPlanEditRow) == 65);
static_assert(offsetof(tPlanEditRow, Unit) == 39);

class TfPLH;
class TfRMH;

class TfPLR : public TfPairRows {
public:
    TfPLR();

    tPlanEditRow Row{}, Shown{};

    // Opens the norm register as the picker, writes =plr1.wrk from =plr2.wrk with the names
    // of the norms, and opens the window over the rows.
    void OpenPlanRows(TfPLH& plans);

    std::string SearchText(int n) override;
    std::string RecordKey(int position) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;

protected:
    void PresetWrongFields() override;
    std::string SortKey(const std::string& row) const override;
    bool Used(const std::string& row) const override;
    std::string StoredRow(const std::string& row) const override;
    std::string CountLabel() const override;
    void ClosePicker() override;

private:
    std::string PickedKey;  // the norm chosen last in this editor

    void DeclareFields();
    void TakeNorm(TfRMH& norms, int position);
    void CheckProduct();
    void CheckJob();
};

TfPLR& fPLR();
