#pragma once
// The waste codes of koodp.dta in their record window TfKodOdp. Readers search the file by
// halving, so it is re-sorted after every edit and every new code and again when the list is
// closed; a code blanked to nine blanks drops out there. The file is shared: a re-sort replaces
// it only while no other workstation holds it, since a code another user appends meanwhile
// would be lost with the old file; the next re-sort catches up.
#include "framework/record_window.h"
#include "waste/waste_records.h"

#include <string>

class TfKodOdp : public TfSoub {
public:
    TfKodOdp();
    tWasteCode Record{}, Shown{};

    std::string RecordKey(int n) override;
    std::string SearchText(int n) override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void CloseList() override;
};

TfKodOdp& fKodOdp();

// Declares the two fields and opens the list over koodp.dta; every call sets it up again. A
// read-only user (CTENI) may only look.
void OpenWasteCodeList();
void ResortWasteCodes();
// The waste menu's line: the list opened, shown and closed.
void EditWasteCodes();
