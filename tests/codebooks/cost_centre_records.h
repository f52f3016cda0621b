/*
 * Gives tests a complete cost centre record from a code and a name, fit for comparing byte for
 * byte.
 */
#pragma once
// Cost centres of CI30.DTA built field by field for the tests.
#include "codebooks/cost_centres.h"
#include "tests/record_bytes.h"

#include <string>

// Only the name is padded, to 30; pass code, heading, account and date in their full width.
inline tCostCentre Centre(const std::string& code, const std::string& name, const std::string& heading = " ",
                          const std::string& account = "      ", const std::string& date = "250101") {
    tCostCentre centre;
    centre.Code.Set(code);
    centre.Name.Set(Padded(name, 30));
    centre.Name2.Set(std::string(30, ' '));
    centre.Heading.Set(heading);
    centre.Type.Set(" ");
    centre.Account.Set(account);
    centre.Activity.Set("   ");
    centre.ItemFrom.Set(std::string(6, ' '));
    centre.ItemTo.Set(std::string(6, ' '));
    centre.ChangeDate.Set(date);
    return centre;
}
