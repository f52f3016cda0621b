#pragma once
// The routines of other subsystems that the main form and its batch mode call, by their names.
// A subsystem that exists fills its entries at start-up (and a test puts fakes there); an entry
// still empty runs the one stand-in, which says that the function is not available yet. The
// start-up hooks are silent while empty: there is nothing to say about a missing hook.
#include <functional>
#include <initializer_list>
#include <string>

using tShellAction = std::function<void()>;
using tShellTextAction = std::function<void(const std::string&)>;

struct tShellRoutines {
    // Start-up and end hooks, silent while empty.
    tShellAction LoadInvoiceOptions, CloseCodeLists;
    tShellAction ClearItemRegisterModes;  // the deletion and renumbering modes of the item register
    // A posting of generated documents that a crash interrupted, finished (or its leftovers
    // removed): at start-up and before every generated-document chain.
    tShellAction RecoverInterruptedPosting;
    // A month-end closing that a crash cut off, finished (or its leftovers removed): at start-up.
    tShellAction RecoverInterruptedClosing;
    // The accounting entries' creation or attach that a crash cut off, the same: at start-up.
    tShellAction RecoverInterruptedAccounting;
    // A restore of a data copy that a crash cut off, the same, and the temporaries of the
    // backup subsystem's other killed runs: at start-up.
    tShellAction RecoverInterruptedRestore;
    // A service-toolbox action that replaces several files, the same: at start-up.
    tShellAction RecoverInterruptedToolbox;
    // A sort or rebuild of the production-planning files, the same: at start-up.
    tShellAction RecoverInterruptedPlanning;
    // A move of items to their archive or back that a crash cut off, the same: at start-up.
    tShellAction RecoverInterruptedItemMove;
    // The temporaries of the code lists' and the partner register's killed rewrites: at start-up.
    tShellAction RecoverInterruptedCodebooks;
    // The temporaries of the price lists' killed rewrites (an import among them): at start-up.
    tShellAction RecoverInterruptedPriceLists;
    // Forms whose making does work of its own (the calendar reads its marks once for the run):
    // made at start-up, in the program's order of forms, with the VAT calculator between them.
    tShellAction CreateCalendarForm, CreateWasteExportForm;
    // The backup console, whose timers run from its making on (the schedule among them).
    tShellAction CreateBackupConsole;
    tShellAction CreateServiceToolbox;  // kept from start-up, as the other kept windows
    // The suite's windows that this program carries without showing them.
    tShellAction CreateCarriedWindows;

    // The menus and windows of the main-form buttons that the shell does not run itself, each by
    // its button's name.
    tShellAction SKINV, bSos, bKonsig, bKonv21;
    tShellAction ChooseWorkingClosing;
    tShellAction ContractLimits;   // zakmuv.dta opened, shown and closed
    tShellAction OldClosingsList;  // the list of past closings shown and closed
    tShellAction OpenItemRegister; // the item register's files, without its window; silent while empty
    tShellAction BackupConsole;    // Ctrl+K on the main form: the backup console shown modally

    // The waste menu and its chains. A step that fails (or a refused snapshot) says why and
    // returns false: its chain stops there.
    std::function<bool()> SortMunicipalities;
    std::function<bool(const std::string& itemFile)> PrepareClosingSnapshot;
    // closing: '' for the open period, else the closing text; mode: '' or "7" (detailed data)
    std::function<bool(const std::string& closing, const std::string& mode)> PrepareWasteMovements;
    std::function<bool()> SummarizeWasteMovements, ResortWasteSummary;
    std::function<bool(const std::string& closing)> PrintWasteReport;        // closing number and three blanks
    std::function<bool(const std::string& closing)> WriteDetailedWasteData;  // closing number and three blanks
    tShellTextAction CheckWasteData;          // the closing text, '' for the open period
    tShellAction WasteExportWindow;           // fMZP shown modally
    tShellAction OpenWasteCodeList;           // fKodOdp opened, shown modally and closed
    tShellAction OpenMunicipalities, OpenCountries;  // fObce, fStaty opened, shown modally and closed

    // Generated documents.
    // An import or a collection that fails says why and returns false: its chain stops there.
    std::function<bool()> CollectPreliminaryLines, ImportIssueLinesFromText, ImportReceiptLinesFromText,
        CollectPlanReceiptLines;
    std::function<bool(int mode)> CollectProductionReceiptLines;
    // A generator returns false when its parameters were left: nothing is printed then.
    std::function<bool()> GenerateReceiptIssueDocuments, GenerateIssueDocuments;
    tShellAction PrintGeneratedDocuments;
    tShellTextAction PostGeneratedDocuments;  // the mode, "ROZP" for a plan evaluation's documents

    // The data-entry menu.
    tShellAction RunDocumentEntry, UpdateStockItems, ExcludeDocumentsFromClosing, RunStockClosing,
        CreateIssuesFromSales, AddGeneratedIssuesToStock, LaunchDeliveryNotes, LaunchReceivedOrders,
        LaunchIssuedOrders, LaunchOffers, DeleteStockItems, RenumberStockItems, EditWarehouseParameters,
        SwitchToAveragePrices, DeletePastClosings, WriteDocumentsIntoPastClosing;
    tShellAction MoveItemsToArchive, ReturnItemsFromArchive;  // sk03.dta to sk04.dta and back
    tShellAction ExternalWarehouseImport;                     // fImpDl shown modally

    // The listings over the item file (gListingItemFile) and the closing reports.
    tShellAction BrowseStockItems, SelectItemsForListings, PrintStockListing, PrintStockListingByItem,
        PrintPriceComparison, PrintVatOverview, PrintPricesWithVat, PrintMinMaxDeviations,
        PrintStockByWarehouse, PrintSlowMovingStock, PrintPriceListReport, PrintInventorySheetWithState,
        PrintInventorySheetBlank, PrintCustomerInventorySheet, PrintClosingInventorySheet,
        ExportStockItemsText, ExportInventoryListText, PrintInventorySheetWithoutExcluded;
    tShellAction PrintDesignationStockListing, PrintDesignationInventorySheet,
        PrintDesignationBlankInventorySheet, PrintDesignationClosingInventorySheet;
    tShellAction ViewLivingStock;  // the items moved since a date asked for, in the item lookup
    tShellAction RunTurnoverSummary, RunStockCards, RunTurnoverSummaryInterval, RunSelectedItemStockCards,
        RunStockCardsInterval;
    tShellAction RunDocumentJournal, RunDocumentArchiveListing, RunIssuesByOrder, RunReceiptsByOrder,
        RunIssuesByCostCentre, RunReceiptsByCostCentre, RunReceiptsIssuesByCostCentre,
        RunMovementKindOverview, RunMovementOverviewByOrder, RunIssuesByDesignation,
        RunReceiptsByDesignation, RunPostingCheck, RunClosingContinuityCheck;
    tShellTextAction PrintDocumentArchiveListing;  // "" for the closing's SK15, "V" or NNN for SK15A

    // Branches and the central office.
    tShellAction CombineCentralStock;    // builds =sk04c.wrk from the branches' files
    tShellTextAction SendStockToCentre;  // "M", "P" or ''

    // Production planning and material sheets. The registers are opened for editing, shown
    // modally and closed; the material sheets are sorted before theirs closes.
    tShellAction OpenNormRegister, OpenPlanRegister, OpenCompositePlanRegister, OpenRequestRegister,
        OpenSheetRegister;
    tShellAction SortNorms, AppendAndSortPlans, SortCompositePlans;
    tShellTextAction PrintNormsReport;  // '', "ROZP000000" or a norm's key
    tShellTextAction PrintPlansReport, PrintCompositePlansReport;  // '' or the plan's number
    tShellTextAction ExplodePlan;                  // '' or "PR"
    tShellTextAction SelectReceiptsForEvaluation;  // '' or "P"
    tShellAction AddBreakdownToStockCopy, SortBreakdownByItem, PrintPlanVsStockReport;
    std::function<bool()> CreateIssuesFromPlanEvaluation;  // false: the evaluation's chain stops
    tShellAction SortNormRowsByItem, PrintWhereUsedReport, PrintWhereUsedNamesReport;
    tShellAction WorkingDayCalendar;  // the calendar from the working date; the date picked is not used
    tShellAction CreatePlansFromRequests, MarkRequestsPlanned;
    tShellAction RequestsFromOrders, RequestsFromOrdersNewFirst, PrintPlanVsOrdersReport;
    tShellAction CompareNormsWithArchive, PrintProductionVsPlanReport;
    tShellTextAction PrintMaterialSheetsReport;  // the sheet; "0" asks for one
    tShellAction NormsFromMaterialSheets, ExportSheetsForCosting, ExportStockForCosting;
    tShellAction StockCoverOutlook;  // fVize shown modally

    // Price lists.
    tShellAction DatedPriceLists;           // fCnDen shown modally
    tShellTextAction MaintainPriceLists;    // "1" duplicate, "2", "3" sales prices, "4" stock prices
    tShellAction PrintPriceList, ImportCsvPriceLists, ImportTavnierPriceList;

    // Accounting from the warehouse; the texts name the entry file.
    tShellAction CreateAccountingEntries;
    tShellTextAction AttachEntries, PrintEntries, EditUnattachedEntries;
};

tShellRoutines& ShellRoutines();

// The caption without its leading marks and blanks and its trailing blanks.
std::string BareCaption(const std::string& caption);
// The stand-in: "<caption> není k dispozici".
void ShowNotAvailable(const std::string& caption);

// A chain runs only when every one of its steps exists: otherwise the stand-in for caption, and
// false, before anything was locked, deleted or written.
bool ChainAvailable(const std::string& caption, std::initializer_list<bool> stepsPresent);

// Runs the routine, or the stand-in for caption when it is empty.
void RunOrStandIn(const tShellAction& routine, const std::string& caption);
