#pragma once
// TfPLSR, the rows of the composite plan being edited: =plrs1.wrk, 200 editor rows, each a
// plan with the count that multiplies it. The plan register is the picker, plans stay editable
// in it, and F6 takes every plan marked there at once.
#include "production/pair_rows.h"
#include "production/plan_records.h"
#include "runtime/codecs.h"

#include <string>

#pragma pack(push, 1)
struct tCompositePlanEditRow {    // one row of =plrs1.wrk, 34 bytes
    CStr<6>   PlanNo;             // "000000": a blank row
    Real6     Count;
    CStr<20>  Name;               // from the plan
};
#pragma pack(pop)
static_assert(sizeof(tCompositePlanEditRow) == 34);

class TfPLSH;

class TfPLSR : public TfPairRows {
public:
    TfPLSR();

    tCompositePlanEditRow Row{}, Shown{};

    // Opens the plan register as the picker, writes =plrs1.wrk from =plrs2.wrk with the
    // plans' names, and opens the window over the rows.
    void OpenCompositePlanRows(TfPLSH& composites);

    std::string SearchText(int n) override;
    std::string RecordKey(int position) override;
    void KeyF6(int) override;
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
    std::string PickedPlan;  // the plan chosen last in this editor

    void DeclareFields();
    void CheckPlan(std::string& text);
    // Whether the plan could be added: false once no blank row is left.
    bool AddPlan(const tPlanHeader& plan);
};

TfPLSR& fPLSR();
