#pragma once
// The check of the waste records before the annual report, the report SKODPK: documents of the
// waste warehouses whose job lacks a known handling method or a valid partner number, whose
// partner differs from their delivery note's, or whose delivery note does not exist; and waste
// items whose nomenclature is no code of koodp.dta. Changes no data.
#include <string>

// closings: '' the open period (sk01h.dta, the live sk03.dta), "NNN   " one past closing,
// "FFFLLL" a range (documents of FFF..LLL, items of LLL).
void CheckWasteData(const std::string& closings);
