#pragma once
// "Export pro PAP": the marked entries of the open journal as the fixed-column text that the
// accounting software PAP reads, <period>.txt (or PS.txt for opening balances) in a folder the
// user picks. Two header lines name the reporting organisation (the installation setting
// PapOrgNumber, 8 digits, without which the receiving program would read every header field a
// column off) and the period; then one line of 99 columns for each side of an entry that has an
// account, customers and suppliers with the partner's IČO traced through the invoice files.
#include <string>

class TfUc;

// The UP as PAP numbers it: a numeric UP as it is, else the agenda's place in the suite's list
// of agendas ("06" for SK) before the four digits; "000000" for a UP not six long.
std::string PapUp(const std::string& up);

// The popup item's action on the window's marked entries.
void PapExport(TfUc& window);

void InstallPapExport();
