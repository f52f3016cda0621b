#pragma once
// The check of the posting "KONTROLA regulérnosti zápisu Příjemek-Výdejek" (report SKKONT): for
// every posted document of a closing the sum of its rows against the amount of its header, and
// whether its rows lie inside the row file at all. A closing whose headers point outside its
// rows is damaged: posting into it again would write on broken data.
#include <string>

// closings: '' the open period; NNN closing NNN; NNN + FFF the range from FFF up to NNN (empty
// when FFF is above NNN).
void CheckDocumentIntegrity(const std::string& closings);
