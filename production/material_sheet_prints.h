#pragma once
// The report ML08, the material sheets as recipes on a 1000 kg basis: from the menu for one
// product or for every sheet, and from the sheet register (F10) for the marked sheets or the
// current one. Deleted sheets are not printed. The shares per 1000 kg are computed from the
// sheet's raw-material total as printed, not taken from the rows.
#include "production/material_sheet_records.h"

#include <string>
#include <vector>

// sheet: a product number; '' or "0" (the menu's argument) asks for one, "000000000" for all.
void PrintMaterialSheetsReport(const std::string& sheet);
// The register's listing: the given sheets with item numbers as stored. The caller holds the
// sheets' header file (its register's lock).
void PrintSheetListing(const std::vector<tMaterialSheetHeader>& sheets);
