/*
 * Connects the stock-item functions to the shared routine table, then lets the price-list
 * installer and, after it, the report installer add theirs.
 */
#include "shell/stock_routines.h"

#include "shell/price_list_routines.h"
#include "shell/routine_table.h"
#include "shell/stock_report_routines.h"
#include "stock/item_archive.h"
#include "stock/item_register.h"

void InstallStockRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.UpdateStockItems = UpdateStockItems;
    r.RenumberStockItems = RenumberStockItems;
    r.MoveItemsToArchive = MoveItemsToArchive;
    r.ReturnItemsFromArchive = ReturnItemsFromArchive;
    r.RecoverInterruptedItemMove = RecoverInterruptedItemMove;
    r.ViewLivingStock = ShowLivingStock;
    r.OpenItemRegister = OpenItemRegisterFiles;
    // fSK() is asked for when the entry runs, not at installation.
    r.ClearItemRegisterModes = [] {
        fSK().RenumberMode = false;
        fSK().BrowseMode = false;
    };
    InstallPriceListRoutines();
    InstallStockReportRoutines();
}
