#pragma once
// Two small entry dialogs of the record editors and report prompts: the codes of the EU VAT
// summary report, and a date range remembered in a parameter file.
#include <string>

// A two-character code of the summary report's kind (" 0".." 3"), the supply regime
// (" 0".." 2") or the subject of a domestic reverse charge (" 1".."21", "1a", "3a", "4a");
// two blanks when a heading line or nothing was taken.
void PickEuSummaryCode(std::string& code);

// Asks for a range of dates, offering the one stored in the parameter file under caption +
// "_Od" and caption + "_Do". Confirmed, from and to become YYMMDD and are stored there again;
// cancelled, they keep what the file held (aligned left in 10 characters), nothing is stored
// and the result is false.
bool AskDateRange(const std::string& file, const std::string& caption, std::string& from, std::string& to);
