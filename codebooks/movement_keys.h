#pragma once
// The stock movement keys of CI15.DTA: for each movement code up to ten rows, each naming a
// warehouse stock account and the accounts a movement of this kind books against when the
// warehouse's stock account is that one. Not guarded; every write stamps the change date.
#include "codebooks/code_list.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tMovementAccounts {    // one row of a movement key, 23 bytes
    CStr<6> StockAccount;     // the warehouse's stock account the row applies to
    CStr<6> Account;
    CStr<6> DeviationAccount; // price deviation
    CStr<1> CentreFlag;
};
struct tMovementKey {         // one movement key of CI15.DTA, 272 bytes
    CStr<3> Code;             // the key; "1.." receipt, "2.." issue, "3.." revaluation
    CStr<30> Name;
    tMovementAccounts Rows[10];
    CStr<6> ChangeDate;       // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tMovementAccounts) == 23);
static_assert(sizeof(tMovementKey) == 272);
static_assert(offsetof(tMovementKey, Rows) == 35);
static_assert(offsetof(tMovementKey, ChangeDate) == 265);

class TfCis15 : public TfCodeList {
public:
    TfCis15();

    tMovementKey Record, Shown;

    // "Zmena 611 -> 581": the accounts of every row beginning 611..614 and 621..624 take the
    // prefixes 581..588, their last three characters kept.
    void RecodeAccounts();

protected:
    void DeclareFields() override;
    tCodeListWindow WindowLayout() const override;
};

TfCis15& fCis15();

void OpenMovementKeys();
// 30 blanks when absent; else the name, with the key in fCis15().Record for its account rows.
void MovementKeyName(const std::string& code, std::string& name);
