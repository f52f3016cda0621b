/*
 * Fills the price-list entries of the shared routine table, so that callers reach the stock code
 * through the table alone.
 */
#include "shell/price_list_routines.h"

#include "shell/routine_table.h"
#include "stock/dated_price_lists.h"
#include "stock/price_list.h"
#include "stock/price_list_imports.h"
#include "stock/price_list_maintenance.h"
#include "stock/price_list_print.h"

void InstallPriceListRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.DatedPriceLists = ShowDatedPriceLists;
    r.MaintainPriceLists = MaintainPriceLists;
    // The lambda gives the entry the shape it stores: no arguments, no result.
    r.PrintPriceList = [] { PrintPriceList(); };
    r.ImportCsvPriceLists = ImportCsvPriceLists;
    r.ImportTavnierPriceList = ImportTavnierPriceList;
    r.RecoverInterruptedPriceLists = RemovePriceListLeftovers;
}
