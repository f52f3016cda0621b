#pragma once
// Character printers get a report raw (F9): the text of each line with the printer's own codes
// for normal, elite and condensed print from its definition file "\2\<TISKARNA>.dst", and the
// extra files suple.txt (character 7) and smik.txt (character 16). The ports LPT1..LPT9 are
// installation settings: a device or file path, or "lp:QUEUE" for a raw spooler queue. Device
// paths never come from master.job or data files.
//
// The viewer also drops reports into the print folder "c:\printer\" of an outside print
// program (Alt+F10), and sends a form feed, a line end or the printer's set-up file.
#include "reports/print_settings.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a code sequence of a definition file: numbers separated by blanks, "#", "$"
// (hexadecimal), double quotes (a quoted character gives its code) and ",", comments in braces.
// The suite's definition files rely on its odd corners, kept as they are: a quote right after a
// number clears the quote flag, and "$" right after a number ends it as a decimal one.
std::string ParseEscapeCodes(const std::string& text);

// The printer's codes: from its definition file, else 18, ESC "M" and 15.
struct tPrinterCodes {
    std::string Init, Norm, Elit, Cond;
};
tPrinterCodes ReadPrinterCodes(const std::string& printerName);

// Blanks of the margin for the print mode in force (14, 15 or 18): twice the left margin in
// condensed print, half of it in elite print.
std::string MarginForDensity(int mode, int leftMargin);

// The report raw to the port of master.job LPT; false when it was not printed (the port is not
// set or failed), after a message that names the port. The caller unmarks the lines when true.
bool PrintReportLpt(tPrintLines& lines);
// Alt+F10: the lines (current to last, or the marked block) into c:\printer\printNNN.txt.
void PrintToSpoolFolder(tPrintLines& lines);
void SendFormFeed();  // Ctrl+F5
void SendLineFeed();  // Alt+F5
// F12: suple.txt, or a BEL, to the port of master.job OB_PORT when it is 1 to 4.
void SendPrinterInit();

// The installation setting of a port, "LPT1".."LPT9"; empty when it is not set.
std::string PortSetting(const std::string& port);
