#pragma once
// The stock items handed to the user outside the reports, as text for a spreadsheet.
// Every field of every item (the selection, else the central items or the open period's) as
// the item register shows it, in the side file XLS\SKPOL.CSV.
void ExportStockItemsText();
// The items of one warehouse (or of a warehouse mask) that a stock-taking is to count:
// warehouse, item number and name in the side file XLS\InvSkExc.CSV.
void ExportInventoryListText();
