#pragma once
// What the annual report and the detailed data make of one waste movement: the partner as it
// is reported (small buyers and sellers, the partner alias, Czech partners without a town) and
// the fixed-column lines of ODPADY.TXT and ODPADYX.TXT, code page 1250, ended by CR LF.
#include "waste/waste_records.h"

#include <string>

// The codes that are reported but never written to the line files.
bool IsExcludedWasteCode(const std::string& code6);

struct tReportedPartner {
    std::string Name;   // 30 characters
    std::string Ident;  // 12 characters, or empty for a partner without one
    std::string Town;   // 30 characters
};

// The movement's partner as reported: identification with the installation's partner alias
// (WastePartnerAlias: the delivered identification, 8 characters, then the one reported in its
// place); partner number 0 (job characters 6-10) a small purchase or sale; no town for a Czech
// identification.
tReportedPartner ReportedPartner(const tWasteMovement& m);

// The report's detail columns from the identification on: identification, name, town, ORP, ZUJ.
std::string PartnerColumns(const tWasteMovement& m, const tReportedPartner& p);

// Kilograms as tonnes in the line files' 15 places, without a sign: a movement's direction is
// its handling code.
std::string LineTonnes(double kilograms);

// A stock line: code6, category, tonnes with the sign of a negative state, the state's code,
// 44 blanks.
std::string StockLine(const std::string& wasteCode, double kilograms, const std::string& stateCode);
// A movement line; date: '' for the report's line, else the movement date (DDMMYY) of the
// detailed data.
std::string MovementLine(const std::string& wasteCode, double kilograms, const std::string& handling,
                         const tWasteMovement& m, const tReportedPartner& p, const std::string* date = nullptr);
