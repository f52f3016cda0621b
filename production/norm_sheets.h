#pragma once
// The material sheets that the norm listing makes from the norms. They replace only the sheets
// of the same keys (recipe type + warehouse + product): every other sheet, also one typed in
// the sheet register for a product without a norm, is kept with its rows. The new pair is
// written in key order, as SortMaterialSheets leaves it, and put in place through the sheets'
// switch as one step.
#include "production/material_sheet_records.h"

#include <vector>

struct tBuiltSheet {
    tMaterialSheetHeader Header;  // row count and address are set when the pair is written
    std::vector<tMaterialSheetRow> Rows;
};

// Under an exclusive lock on ml01h.dta. True when the pair was replaced and the data folder's
// SKML emptied; false after "Se souborem se pracuje" when another user holds the sheets (the
// sheet register is open): nothing changed, SKML stays set so that the next listing tries again.
bool ReplaceMaterialSheets(const std::vector<tBuiltSheet>& built);
