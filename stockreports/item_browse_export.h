#pragma once
// The stock items handed to the user outside the reports, as text for a spreadsheet.
// The items of one warehouse (or of a warehouse mask) that a stock-taking is to count:
// warehouse, item number and name in the side file XLS\InvSkExc.CSV.
void ExportInventoryListText();
