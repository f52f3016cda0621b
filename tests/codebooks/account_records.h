/*
 * Builds a chart record in memory, with the result, balance and flag fields blank and a fixed
 * default change date, so that a test sets only what it checks and compares whole records byte for
 * byte.
 */
#pragma once
// Accounts of the chart CI10.DTA built field by field for the tests.
#include "codebooks/chart_of_accounts.h"
#include "tests/record_bytes.h"

#include <string>

inline tAccount Account(const std::string& number, const std::string& name, const std::string& date = "250101") {
    tAccount account;
    account.Account.Set(number);
    account.Name.Set(Padded(name, 30));
    for (CStr<3>* line : {&account.BalanceDebit, &account.BalanceCredit, &account.Result21, &account.Result22,
                          &account.Result24, &account.Result25, &account.FurtherLine})
        line->Set("   ");
    account.TaxResult.Set(" ");
    account.Correction.Set(" ");
    account.OpenItem.Set(" ");
    account.ChangeDate.Set(date);
    return account;
}
