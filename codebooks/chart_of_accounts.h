#pragma once
// The suite's chart of accounts, CI10.DTA: each six-digit account with its name, the lines of
// the balance sheet and of the profit and loss statement it feeds, and a few flags. Guarded
// against other workstations; only a save from the editor stamps the change date.
#include "codebooks/code_list.h"
#include "runtime/codecs.h"

#include <cstddef>
#include <string>

#pragma pack(push, 1)
struct tAccount {             // one account of CI10.DTA, 79 bytes
    CStr<6> Account;          // the key
    CStr<30> Name;            // a leading blank marks a group heading
    CStr<3> BalanceDebit;     // balance sheet line, debit
    CStr<3> BalanceCredit;
    CStr<3> Result21;         // profit and loss lines
    CStr<3> Result22;
    CStr<3> Result24;
    CStr<3> Result25;
    CStr<1> TaxResult;
    CStr<3> FurtherLine;
    CStr<1> Correction;
    CStr<1> OpenItem;         // "0".."5": an open-item account
    CStr<6> ChangeDate;       // YYMMDD
};
#pragma pack(pop)
static_assert(sizeof(tAccount) == 79);
static_assert(offsetof(tAccount, Name) == 7);
static_assert(offsetof(tAccount, TaxResult) == 62);
static_assert(offsetof(tAccount, FurtherLine) == 64);
static_assert(offsetof(tAccount, OpenItem) == 70);
static_assert(offsetof(tAccount, ChangeDate) == 72);

class TfCis10 : public TfCodeList {
public:
    TfCis10();

    tAccount Record, Shown;

    // "Načti ze starého číseníku": the analytic accounts (level 6) of the old generic list
    // CI01.DTA, appended in its order.
    void ImportFromCodebook();
    // "Posun analytiku": the marked accounts' sixth character moves in front of the fourth and
    // fifth. The file is not sorted again here: the lookups find the shifted accounts all the
    // same, and the next leave while nobody else holds the file sorts it.
    void ShiftAnalytic();
    // "22 ->24": result line 24 takes result line 22 in every account.
    void CopyResultLine22();

protected:
    void DeclareFields() override;
    tCodeListWindow WindowLayout() const override;
};

TfCis10& fCis10();

void OpenChartOfAccounts();
// The record number (> 0, the record in fCis10().Record), or below 1 when absent.
int FindAccount(const std::string& account);
// 30 blanks when the account is absent.
void AccountName(const std::string& account, std::string& name);
