#pragma once
// TfRMH, the register of consumption norms over rm01h.dta. Opened for editing by the planning
// menu, which holds the planning lock and sorts the pair afterwards; opened as a read-only
// picker of norms by the plan rows and the production requests. The editor of a norm's header
// leads into the norm's rows (production/norm_rows.h).
#include "platform/ui/basic_controls.h"
#include "production/norm_records.h"
#include "production/pair_editing.h"
#include "production/pair_reader.h"

#include <string>

class TfRMH : public TfPairRegister {
public:
    TfRMH();

    tNormHeader Header{}, Shown{};
    tLabel Label1{this, "Label1"};  // the season of the norms in force

    // Sets the register up for the caller's modal show, editing enabled; a picker then calls
    // UseAsPicker. Every caller ends with CloseList. What a crashed rebuild of the norms left is
    // finished first; locking: whether the caller holds the planning lock.
    void OpenNormRegister(tPairLocking locking = tPairLocking::Shared);

    std::string SearchText(int n) override;
    void KeyF5(int) override;
    void FieldChanged(int field, std::string& text) override;
    void FieldExit(int field, std::string& text) override;
    void ShowFormHelp(int field) override;
    void AfterRedraw() override;

protected:
    void BeforeHeaderEdit() override;
    void RunRowEditor() override;
    bool FlagsEveryClose() const override { return false; }

private:
    std::string RememberedType;  // product type of the norm as its edit began; '' for a new one
    std::string PickedKey;       // the item chosen last in this editor

    void CheckWarehouse();
    void CheckProduct(std::string& text);
    void SwitchToExisting(int position, std::string& text);
    void CheckProductType(std::string& text);
};

TfRMH& fRMH();
