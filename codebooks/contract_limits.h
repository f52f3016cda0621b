#pragma once
// The MUV customer's contracts with a limit for material and one for wages, in zakmuv.dta:
// sorted by contract number, followed by a tail of appended contracts that the master.job key
// "ZAKMUV" counts, so that SearchKey finds them before the next sort. The file is sorted when
// the window is left after a change, but only while nobody else has it open.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tContractLimit {       // one contract of zakmuv.dta, 87 bytes
    CStr<20> Contract;        // a leading "#" marks a deleted contract
    CStr<20> ReserveText1, ReserveText2;
    Real6 MaterialLimit;      // Kč
    Real6 WageLimit;          // Kč
    Real6 Reserve1, Reserve2;
};
#pragma pack(pop)
static_assert(sizeof(tContractLimit) == 87);
static_assert(offsetof(tContractLimit, MaterialLimit) == 63);
static_assert(offsetof(tContractLimit, Reserve2) == 81);

class TfZakMUV : public TfSoub {
public:
    TfZakMUV();
    tContractLimit Record{}, Shown{};
    std::vector<uint8_t> BlankTemplate;

    // Converts an older file, declares the fields and opens the window over fileName.
    void OpenContractLimits(const std::string& fileName);

    std::string RowText(int n) override;
    std::string RecordKey(int n) override;
    void FieldExit(int field, std::string& text) override;
    bool AcceptAppend() override;
    void EditRecord() override;
    void NewRecord(int key) override;
    void DeleteRecord(int record) override;
    void CloseList() override;

protected:
    // Each record the sort has written to the new file; tests stop the process here.
    virtual void SortProgress(int written) { (void)written; }

private:
    bool ContractExists(const std::string& contract);
    void SortOnLeave();
    // Every contract live and in order: nothing for the leave's sort to do.
    bool InContractOrder();
};

TfZakMUV& fZakMUV();

// fZakMUV on the file; the main-form button passes "zakmuv.dta".
void OpenContractLimits(const std::string& fileName);
