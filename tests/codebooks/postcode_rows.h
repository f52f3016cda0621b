#pragma once
// Rows of PSC.dta for the tests of the lists that search it.
#include "codebooks/postcodes.h"

#include <string>

inline tPostcode PostcodeRow(const std::string& code, const std::string& municipality, const std::string& postOffice,
                             const std::string& district) {
    auto fit = [](const std::string& text) { return (text + std::string(50, ' ')).substr(0, 50); };
    tPostcode p;
    p.Code.Set(code);
    p.Municipality.Set(fit(municipality));
    p.PostOffice.Set(fit(postOffice));
    p.District.Set(fit(district));
    return p;
}
