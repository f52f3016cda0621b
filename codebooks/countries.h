#pragma once
// The countries of Staty.dta with their EU membership, VAT rates and EU limit. A plain record
// window: no open flag, no order; records are appended at the end and a deleted one keeps its
// place with the code "....". The file is closed whenever the window is left.
#include "framework/record_window.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>
#include <vector>

#pragma pack(push, 1)
struct tCountry {             // one country of Staty.dta, 232 bytes
    CStr<5> Code;
    CStr<30> Name;
    CStr<2> EuMember;
    Real6 LowerVat;           // %
    Real6 HigherVat;          // %
    Real6 EuLimit;
    CStr<20> EuVatId;
    CStr<50> Note1, Note2, Note3;
};
#pragma pack(pop)
static_assert(sizeof(tCountry) == 232);
static_assert(offsetof(tCountry, LowerVat) == 40);
static_assert(offsetof(tCountry, EuVatId) == 58);
static_assert(offsetof(tCountry, Note3) == 181);

class TfStaty : public TfSoub {
public:
    TfStaty();
    tCountry Record, Shown;
    std::vector<uint8_t> BlankTemplate;

    std::string RecordKey(int n) override;
    std::string SearchText(int n) override;
    void NewRecord(int key) override;

protected:
    void MarkDeleted() override;
};

TfStaty& fStaty();

// Declares the fields and opens the window over Staty.dta; every call sets it up again.
void OpenCountries();
// The name of the first country whose code, blanks removed, is code; 5 blanks when none is.
void CountryName(const std::string& code, std::string& name);
