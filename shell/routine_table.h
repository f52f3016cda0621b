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
    // Forms whose making does work of its own (the calendar reads its marks once for the run):
    // made at start-up, in the program's order of forms, with the VAT calculator between them.
    tShellAction CreateCalendarForm, CreateWasteExportForm;

    // The menus and windows of the main-form buttons, each by its button's name.
    tShellAction PREHLSKP, UZSEST, PREHLPV, SKCN, UCSKL, SKDATA, SKMOPR, SKINV, ROZP, SROT,
        SKCENT, SKDOCENT, ML, bSos, bKonsig, bKonv21;
    tShellAction ChooseWorkingClosing;
    tShellAction ContractLimits;   // zakmuv.dta opened, shown and closed
    tShellAction OldClosingsList;  // the list of past closings shown and closed
    tShellAction OpenItemRegister; // the item register's files, without its window; silent while empty

    // The waste chain.
    tShellAction SortMunicipalities;
    tShellTextAction PrepareClosingSnapshot;  // item file
    tShellAction PrepareWasteMovements, SummarizeWasteMovements, ResortWasteSummary;
    tShellTextAction PrintWasteReport;        // closing number and three blanks

    // Generated documents.
    tShellAction CollectPreliminaryLines, ImportIssueLinesFromText, ImportReceiptLinesFromText;
    std::function<void(int mode)> CollectProductionReceiptLines;
    tShellAction GenerateReceiptIssueDocuments, GenerateIssueDocuments, PrintGeneratedDocuments;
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
