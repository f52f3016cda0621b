#pragma once
// The viewer's report on a page printer (F10, "Tisk"): each line in the printer font of its
// density, never broken (a report wider than its density prints denser, or smaller), with the
// report's control characters (form feed: new page; 14, 15, 18: the fonts
// "12zn", "cond" and "norm"; 7 and 16 dropped), a left margin, blank lines at the top of every
// page and extra copies of every page. The whole print is one job.
#include "platform/print/print_page.h"
#include "reports/print_settings.h"

#include <string>
#include <vector>

// The printer font from its font file, in dots of the page model (the files are written for
// 300 dpi). Missing values give the monospace face at 10 characters an inch.
tPrintFont CreatePrinterFont(const std::string& name);

// The fonts of the three densities, which every page of a report's print uses: its job can be
// told so (`tPrintJob::DeclareTextPages`).
std::vector<tPrintFont> ReportPrintFonts();

// The pages of the report into sink; false when there was no line. The lines are read twice:
// once for the widest, which chooses the density, then to print.
bool PrintReportPages(tPrintLines& lines, tPageSink& sink);

// The report on the default printer, as one job named title; false when nothing was printed.
// A PDF goes to pdfProgramPath (the report's name with ".pdf").
bool PrintReportWindows(tPrintLines& lines, const std::string& title, const std::string& pdfProgramPath);
