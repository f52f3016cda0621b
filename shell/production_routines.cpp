/*
 * Connects production planning to the shell. One installer stores plain functions in the shared
 * routine table, and small lambdas where a register must first be opened and then shown. It also
 * hands the posting code its callback for marking requests, and registers three listings. Those
 * listings keep a reference to a table entry instead of the routine, so a later change of the
 * entry takes effect at the next call.
 */
#include "shell/production_routines.h"

#include "documents/generated_posting.h"
#include "platform/codepage.h"
#include "production/breakdown_sort.h"
#include "production/composite_plan_register.h"
#include "production/costing_exports.h"
#include "production/material_sheet_prints.h"
#include "production/material_sheet_register.h"
#include "production/norm_archive.h"
#include "production/norm_listing.h"
#include "production/norm_register.h"
#include "production/norms_from_sheets.h"
#include "production/order_requests.h"
#include "production/pair_editing.h"
#include "production/pair_sort.h"
#include "production/plan_breakdown.h"
#include "production/plan_listings.h"
#include "production/plan_register.h"
#include "production/plan_vs_orders.h"
#include "production/plan_vs_stock.h"
#include "production/planning_recovery.h"
#include "production/production_vs_plan.h"
#include "production/receipt_selection.h"
#include "production/register_listings.h"
#include "production/request_marks.h"
#include "production/request_plans.h"
#include "production/request_register.h"
#include "production/where_used.h"
#include "shell/routine_table.h"

void InstallProductionRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.RecoverInterruptedPlanning = RecoverInterruptedPlanning;
    r.SortNorms = SortNorms;
    r.AppendAndSortPlans = AppendAndSortPlans;
    r.SortCompositePlans = SortCompositePlans;
    r.ExplodePlan = ExplodePlan;
    r.AddBreakdownToStockCopy = AddBreakdownToStockCopy;
    r.SortBreakdownByItem = SortBreakdownByItem;
    r.PrintPlanVsStockReport = PrintPlanVsStockReport;
    r.SelectReceiptsForEvaluation = SelectReceiptsForEvaluation;
    r.PrintProductionVsPlanReport = PrintProductionVsPlanReport;
    r.NormsFromMaterialSheets = NormsFromMaterialSheets;
    r.PrintMaterialSheetsReport = PrintMaterialSheetsReport;
    r.ExportSheetsForCosting = ExportSheetsForCosting;
    r.ExportStockForCosting = [] { ExportStockForCosting(); };
    // The planning menu opens them under the planning lock.
    r.OpenNormRegister = [] {
        // Opening comes before showing, and both calls go to the form that fRMH() returns. The
        // pair lock is asked for at opening, so the window is not shown before that call has
        // returned.
        fRMH().OpenNormRegister(tPairLocking::UnderPairLock);
        ShowAndClose(fRMH());
    };
    r.OpenPlanRegister = [] {
        fPLH().OpenPlanRegister(tPairLocking::UnderPairLock);
        ShowAndClose(fPLH());
    };
    r.OpenCompositePlanRegister = [] {
        fPLSH().OpenCompositePlanRegister(tPairLocking::UnderPairLock);
        ShowAndClose(fPLSH());
    };
    r.OpenRequestRegister = [] {
        // Unlike the three registers above, this one is opened without a locking argument.
        // EditMode is set after the opening and before the window is shown, so the user meets it
        // already editable.
        fPNV().OpenRequestRegister();
        fPNV().EditMode = true;
        ShowAndClose(fPNV());
    };
    r.CreatePlansFromRequests = CreatePlansFromRequests;
    r.MarkRequestsPlanned = MarkRequestsPlanned;
    r.RequestsFromOrders = RequestsFromOrders;
    r.RequestsFromOrdersNewFirst = RequestsFromOrdersNewFirst;
    r.PrintPlanVsOrdersReport = PrintPlanVsOrdersReport;
    // The posting marks the requests of the plan it posted, also when a recovery finishes it.
    SetMarkRequestsProduced(MarkRequestsProduced);
    r.OpenSheetRegister = [] {
        TfMLH& sheets = fMLH();
        // A register that reports failure at opening ends the routine here: EditMode stays as it
        // was, and no window is shown or closed.
        if (!sheets.OpenSheetRegister()) return;
        sheets.EditMode = true;
        ShowAndClose(sheets);
    };
    r.PrintNormsReport = PrintNormsReport;
    r.PrintPlansReport = PrintPlansReport;
    r.PrintCompositePlansReport = PrintCompositePlansReport;
    r.SortNormRowsByItem = SortNormRowsByItem;
    r.PrintWhereUsedReport = PrintWhereUsedReport;
    r.PrintWhereUsedNamesReport = PrintWhereUsedNamesReport;
    r.CompareNormsWithArchive = CompareNormsWithArchive;
    // The listings are looked up when F5 is pressed: they may be put in after these routines.
    auto listing = [](tShellTextAction tShellRoutines::*routine, const char* caption) {
        // The closure keeps a pointer to the table member and a bare pointer to the caption. The
        // caption text therefore has to outlive the registered listing.
        return [routine, caption](const std::string& argument) {
            // Calling an empty std::function would throw, hence the test. With PrintPlansReport
            // empty, " Opis plánů výroby" is converted to code page 1250, loses its leading blank
            // in ShowNotAvailable and is shown as "Opis plánů výroby není k dispozici".
            if (ShellRoutines().*routine) (ShellRoutines().*routine)(argument);
            else ShowNotAvailable(Utf8ToCp1250(caption));
        };
    };
    // The set is assigned whole, not appended to, so a second run of the installer does not double
    // the listings.
    RegisterListings() = {
        listing(&tShellRoutines::PrintNormsReport, " Opis norem spotřeby na výrobky"_utf8),
        listing(&tShellRoutines::PrintPlansReport, " Opis plánů výroby"_utf8),
        listing(&tShellRoutines::PrintCompositePlansReport, "Opis složených plánů výroby"_utf8),
    };
}
