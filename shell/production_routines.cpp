#include "shell/production_routines.h"

#include "platform/codepage.h"
#include "production/composite_plan_register.h"
#include "production/norm_archive.h"
#include "production/norm_listing.h"
#include "production/norm_register.h"
#include "production/pair_editing.h"
#include "production/pair_sort.h"
#include "production/plan_listings.h"
#include "production/plan_register.h"
#include "production/register_listings.h"
#include "production/where_used.h"
#include "shell/routine_table.h"

void InstallProductionRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.SortNorms = SortNorms;
    r.AppendAndSortPlans = AppendAndSortPlans;
    r.SortCompositePlans = SortCompositePlans;
    r.OpenNormRegister = [] {
        fRMH().OpenNormRegister();
        ShowAndClose(fRMH());
    };
    r.OpenPlanRegister = [] {
        fPLH().OpenPlanRegister();
        ShowAndClose(fPLH());
    };
    r.OpenCompositePlanRegister = [] {
        fPLSH().OpenCompositePlanRegister();
        ShowAndClose(fPLSH());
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
        return [routine, caption](const std::string& argument) {
            if (ShellRoutines().*routine) (ShellRoutines().*routine)(argument);
            else ShowNotAvailable(Utf8ToCp1250(caption));
        };
    };
    RegisterListings() = {
        listing(&tShellRoutines::PrintNormsReport, " Opis norem spotřeby na výrobky"_utf8),
        listing(&tShellRoutines::PrintPlansReport, " Opis plánů výroby"_utf8),
        listing(&tShellRoutines::PrintCompositePlansReport, "Opis složených plánů výroby"_utf8),
    };
}
