#pragma once
// The annual report on waste production and handling SKODP from =SK06.wrk, and its line file
// ODPADY.TXT in the data folder for the outside waste program: a stock line per opening and
// closing state, a movement line per partner movement (the codes 999999, 160104 and 160106 only
// in the report). closings: the closing number shown in the heading + three blanks, or the
// range. False when ODPADY.TXT could not be written (said; the old file stays).
#include <string>

bool PrintWasteReport(const std::string& closings);
