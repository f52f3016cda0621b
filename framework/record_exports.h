#pragma once
// The exports of a record window for other programs: Ctrl+E writes XLS\<NAME>.CSV for
// spreadsheets and word processors, Ctrl+D the dBase III table \ORVENA3W\<NAME>.DBF. Both take
// every record of the window, or only the marked ones, in the list's order, and clear the
// marks afterwards; the data file is only read. A write error ends the export with a message
// and keeps the marks; a file of the same name stays as it was until a new one is complete.
#include <string>

class TfSoub;

void ExportListText(TfSoub& window);
// The CSV file that ExportListText writes for the window: XLS\ + the data file's name with CSV
// in place of its extension, upper case.
std::string ListTextExportName(const TfSoub& window);
void ExportListDbf(TfSoub& window);
