#pragma once
// TfPLH, the register of production plans over pl01h.dta, whose editor leads into the plan's
// rows (production/plan_rows.h). The planning menu opens it under the planning lock and merges
// and sorts the plans afterwards; the composite-plan rows use it as their plan picker, where
// plans can still be edited. Every close asks for that sort (PL20).
//
// TfPLH1 is a second window over pl01h.dta with the same look and no editing of its own: the
// plan picker of the plan breakdown.
#include "production/pair_editing.h"
#include "production/pair_reader.h"
#include "production/plan_records.h"

#include <string>

class TfPLH : public TfPairRegister {
public:
    TfPLH();

    tPlanHeader Header{}, Shown{};

    // Sets the register up for the caller's modal show; the caller ends with CloseList. What a
    // crashed sort of the plans left is finished first; locking: whether the caller holds the
    // planning lock.
    void OpenPlanRegister(tPairLocking locking = tPairLocking::Shared);

    std::string SearchText(int n) override;
    void KeyF5(int) override;
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;

protected:
    void RunRowEditor() override;
};

class TfPLH1 : public TfSoub {
public:
    TfPLH1();

    tPlanHeader Header{}, Shown{};

    // Sets the picker up for the caller's modal show, the protocol log off; the caller reads the
    // current record when one was chosen and ends with CloseList. The caller holds no planning
    // lock: what a crashed sort left is finished under one taken for the moment.
    void OpenPlanPicker();

    std::string RecordKey(int position) override;
    void CloseList() override;
};

TfPLH& fPLH();
TfPLH1& fPLH1();

// The plan and composite-plan headers: number and name on the first line (the name at its
// column), the count under them, the hidden address, each with its caption.
struct tPlanHeaderLook {
    const char* Number;
    const char* Name;
    int NameColumn;
    const char* Count;
    const char* Address;
};
void DeclarePlanHeaderFields(TfSoub& form, const tPlanHeaderLook& look);
// After OpenRecordWindow: the count shown only, the address hidden.
void HidePlanHeaderAddress(TfSoub& form);
