#pragma once
// The import lines of the outside waste program DALMOUR: SUBODP.TXT from the report lines of
// ODPADY.TXT, SUBODPX.TXT from the detailed lines of ODPADYX.TXT. Each line is 677 characters
// of code page 1250: a header of the reporting operation (columns 1-181) and a body of the
// reported quantity and its partner (182-677). An input line shorter than 71 characters (its
// CR already stripped) is a stock line, which repeats the operation's own data as its partner.
#include "waste/operations_register.h"

#include <functional>
#include <string>

// The reporting operation: header columns 1-171 (all blanks without an operation) and its IČ ZUJ.
struct tExportOperation {
    std::string Header = std::string(171, ' ');
    std::string Zuj = std::string(6, ' ');
};
tExportOperation ExportOperation(const tOperation& operation);

// The name of the country with the 2-letter code, as the country register gives it.
using tCountryNames = std::function<std::string(const std::string& code)>;

// The body, 496 characters.
std::string ExportBody(const std::string& inputLine, const tExportOperation& operation, const tCountryNames& countries);
// The line of the listing: the body's columns without its blank fillers.
std::string ExportListingLine(const std::string& inputLine, const tExportOperation& operation,
                              const tCountryNames& countries);
