#pragma once
// The reports of slow and deviating stock over gListingItemFile: SK55 the items without a
// receipt or issue since a date, SK57 the items outside their minimum or maximum, and SK58 a
// price list with VAT under a title the user types.
void PrintSlowMovingStock();
void PrintMinMaxDeviations();
void PrintPriceListReport();
