#pragma once
// The cost centres of CI30.DTA, which in this program are also the warehouses: the warehouse
// code of every stock key is a cost-centre code, and the record carries the warehouse's stock
// account, its activity and the item numbers it may use. A heading row (heading flag not " ")
// only groups the codes below it and is no cost centre. Guarded: changes are refused while
// another workstation has the list open.
#include "codebooks/code_list.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tCostCentre {          // one cost centre of CI30.DTA, 104 bytes
    CStr<5> Code;             // the key, "00000" with leading zeros
    CStr<30> Name;
    CStr<30> Name2;
    CStr<1> Heading;          // " " an ordinary cost centre, else a heading row ("A")
    CStr<1> Type;
    CStr<6> Account;          // the warehouse's stock account
    CStr<3> Activity;
    CStr<6> ItemFrom;         // the range of item numbers of the warehouse
    CStr<6> ItemTo;
    CStr<6> ChangeDate;       // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tCostCentre) == 104);
static_assert(offsetof(tCostCentre, Name2) == 37);
static_assert(offsetof(tCostCentre, Account) == 72);
static_assert(offsetof(tCostCentre, Activity) == 79);
static_assert(offsetof(tCostCentre, ChangeDate) == 97);

class TfCis30 : public TfCodeList {
public:
    TfCis30();

    tCostCentre Record, Shown;

    std::string RowText(int n) override;
    // "Načti z číselníku": the cost centres of the old generic list CI01.DTA, appended in its
    // order and not merged with the centres already there.
    void ImportFromCodebook();
    // "Změň střediska": every code's first character moves behind the other four; the file is
    // left in its order, so five rotations give the codes back.
    void RotateCodes();

protected:
    void DeclareFields() override;
    tCodeListWindow WindowLayout() const override;
    void PrintPageHeader(int page) override;
    std::string PrintedLine(int n) override;
};

TfCis30& fCis30();

void OpenCostCentres();
// > 0 an ordinary cost centre (the list's buffer holds it); < 0 a heading row (its number
// negated) or absent. The code as stored, five characters.
int FindCostCentre(const std::string& code);
// The centre's name, the record left in fCis30().Record for its account and item range; an
// unknown code gives 30 blanks and the blank template there.
void CostCentreName(const std::string& code, std::string& name);
