/*
 * Fills the item-report entries of the shared routine table with functions from the stockreports
 * headers, so that the menus reach a report through the table and not through its module. The
 * assignments are unconditional: whatever an entry held before is replaced, and a second run
 * stores the same routines again. After the table come two further hooks, the receipt transfer and
 * the item selection. InstallStockRoutines calls this after filling its own entries and the
 * price-list ones.
 */
#include "shell/stock_report_routines.h"

#include "runtime/folders.h"
#include "shell/outside_programs.h"
#include "shell/routine_table.h"
#include "stockreports/archive_listing.h"
#include "stockreports/closing_sheets.h"
#include "stockreports/cost_centre_overview.h"
#include "stockreports/count_sheets.h"
#include "stockreports/stock_outlook.h"
#include "stockreports/document_journal.h"
#include "stockreports/item_browse_export.h"
#include "stockreports/item_selection.h"
#include "stockreports/job_order_movements.h"
#include "stockreports/movement_kind_overview.h"
#include "stockreports/order_overview.h"
#include "stockreports/report_steps.h"
#include "stockreports/stock_listings.h"
#include "stockreports/stock_movement_reports.h"
#include "stockreports/stock_value_reports.h"

// r is a reference, so the assignments change the table that ShellRoutines() hands out and not a
// copy of it.
void InstallStockReportRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.SelectItemsForListings = SelectItemsForListings;
    r.PrintStockListing = PrintStockListing;
    r.PrintDesignationStockListing = PrintDesignationStockListing;
    r.PrintStockListingByItem = PrintStockListingByItem;
    r.PrintPriceComparison = PrintPriceComparison;
    r.PrintVatOverview = PrintVatOverview;
    r.PrintPricesWithVat = PrintPricesWithVat;
    r.PrintStockByWarehouse = PrintStockByWarehouse;
    r.PrintSlowMovingStock = PrintSlowMovingStock;
    r.PrintMinMaxDeviations = PrintMinMaxDeviations;
    r.PrintPriceListReport = PrintPriceListReport;
    r.PrintInventorySheetWithState = PrintInventorySheetWithState;
    r.PrintInventorySheetBlank = PrintInventorySheetBlank;
    // The entry and its routine have different names here and at StockCoverOutlook, so a search
    // for the entry's name alone does not lead to the function that runs.
    r.PrintCustomerInventorySheet = PrintMainItemInventorySheet;
    r.StockCoverOutlook = ShowStockOutlook;
    r.PrintInventorySheetWithoutExcluded = PrintInventorySheetWithoutExcluded;
    r.PrintDesignationInventorySheet = PrintDesignationInventorySheet;
    r.PrintDesignationBlankInventorySheet = PrintDesignationBlankInventorySheet;
    r.PrintClosingInventorySheet = PrintClosingInventorySheet;
    r.PrintDesignationClosingInventorySheet = PrintDesignationClosingInventorySheet;
    r.ExportInventoryListText = ExportInventoryListText;
    r.ExportStockItemsText = ExportStockItemsText;
    r.BrowseStockItems = BrowseStockItems;
    r.RunDocumentJournal = RunDocumentJournal;
    r.RunDocumentArchiveListing = RunDocumentArchiveListing;
    r.PrintDocumentArchiveListing = PrintDocumentArchiveListing;
    r.RunIssuesByCostCentre = RunIssuesByCostCentre;
    r.RunReceiptsByCostCentre = RunReceiptsByCostCentre;
    r.RunReceiptsIssuesByCostCentre = RunReceiptsIssuesByCostCentre;
    r.RunIssuesByOrder = RunIssuesByOrder;
    r.RunReceiptsByOrder = RunReceiptsByOrder;
    r.RunMovementKindOverview = RunMovementKindOverview;
    r.RunMovementOverviewByOrder = RunMovementOverviewByOrder;
    r.RunIssuesByDesignation = RunIssuesByDesignation;
    r.RunReceiptsByDesignation = RunReceiptsByDesignation;
    r.RunSelectedItemStockCards = RunSelectedItemStockCards;
    // The lambda captures nothing: the program path is worked out when a transfer runs, not at
    // installation.
    SetReceiptTransfer([] { RunSuiteProgram(ProgPath("\\uz\\uz"), {"SK"}, false); });
    InstallItemSelection();
}
