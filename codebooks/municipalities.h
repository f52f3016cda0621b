#pragma once
// The municipalities of obce.dta with their IČO, statistical code (IČO ZUJ), ORP code, district
// and postcode. The file is kept in the order of the name without diacritics (offset 79, set at
// every write), re-positioned as the code lists are, and guarded against other users' changes.
// Unlike the code lists the window closes its file whenever it is left; it sorts the file first
// when deleted records lie at the front and nobody else holds it.
#include "codebooks/code_list.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tMunicipality {        // one municipality of obce.dta, 147 bytes
    CStr<8> Ico;
    CStr<12> Code;            // IČO ZUJ; blank in a deleted record
    CStr<4> Orp;
    CStr<30> Name;
    CStr<20> District;
    CStr<30> SortName;        // the name without diacritics, upper-cased: the file's order
    CStr<5> Postcode;
    CStr<30> Reserve;
};
#pragma pack(pop)
static_assert(sizeof(tMunicipality) == 147);
static_assert(offsetof(tMunicipality, Name) == 27);
static_assert(offsetof(tMunicipality, SortName) == 79);
static_assert(offsetof(tMunicipality, Postcode) == 110);

// The order key of a name: accents stripped, upper-cased, cut to 30.
std::string MunicipalitySortName(const std::string& name);

class TfObce : public TfCodeList {
public:
    TfObce();
    tMunicipality Record{}, Shown{};

    std::string SearchText(int n) override;
    void WriteRecord(int n) override;
    void CloseList() override;
    void PrintList(int) override { PrintMunicipalities(); }
    void KeyF5(int) override { FillMissingPostcodes(); }

    // F5 "doplň PSČ": postcodes of the municipalities without one from the postcode list;
    // the misses go to the report PSCchybi.
    void FillMissingPostcodes();
    void PrintMunicipalities();

protected:
    void DeclareFields() override;
    tCodeListWindow WindowLayout() const override;
};

TfObce& fObce();

// Converts an older obce.dta, then declares the fields and opens the window; every call again.
void OpenMunicipalities();
