#pragma once
// The stock items handed to the user outside the reports, as text for a spreadsheet.
// The items of the period worked on in the item register, for viewing only: the open period's
// through a copy, so that nothing reaches sk03.dta; a past closing's archive directly; in the
// central mode the central items.
void BrowseStockItems();
// Every field of every item (the selection, else the central items or the open period's) as
// the item register shows it, in the side file XLS\SKPOL.CSV.
void ExportStockItemsText();
// The items of one warehouse (or of a warehouse mask) that a stock-taking is to count:
// warehouse, item number and name in the side file XLS\InvSkExc.CSV.
void ExportInventoryListText();
