#pragma once
// The exports of a record window for other programs: Ctrl+E writes XLS\<NAME>.CSV for
// spreadsheets and word processors, Ctrl+D the dBase III table \ORVENA3W\<NAME>.DBF. Both take
// every record of the window, or only the marked ones, in the list's order, and clear the
// marks afterwards; the data file is only read. A write error ends the export with a message
// and keeps the marks; a file of the same name stays as it was until a new one is complete.
class TfSoub;

void ExportListText(TfSoub& window);
void ExportListDbf(TfSoub& window);
