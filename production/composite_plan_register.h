#pragma once
// TfPLSH, the register of composite plans over plsh.dta, whose editor leads into the composite
// plan's rows (production/composite_plan_rows.h). The planning menu opens it under the planning
// lock and sorts the composite plans afterwards, and the plans too when the plan picker marked
// them. Every close asks for the sort (PLS20).
#include "production/pair_editing.h"
#include "production/pair_reader.h"
#include "production/plan_records.h"

#include <string>

class TfPLSH : public TfPairRegister {
public:
    TfPLSH();

    tCompositePlanHeader Header{}, Shown{};

    // Sets the register up for the caller's modal show; the caller ends with CloseList. What a
    // crashed sort of the composite plans left is finished first; locking: whether the caller
    // holds the planning lock.
    void OpenCompositePlanRegister(tPairLocking locking = tPairLocking::Shared);

    std::string SearchText(int n) override;
    void KeyF5(int) override;
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;

protected:
    void RunRowEditor() override;
};

TfPLSH& fPLSH();
