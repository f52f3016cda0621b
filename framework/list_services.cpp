/*
 * Keeps one pointer for each of two windows and calls through it, or shows a Czech message while
 * it is null. The pointers are not owned, so an implementation must be removed with nullptr before
 * it is destroyed.
 */
#include "framework/list_services.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

tStoredReportsList* gStoredReports = nullptr;
tSystemParametersWindow* gListServicesSystemParameters = nullptr;

}  // namespace

void SetStoredReportsList(tStoredReportsList* list) { gStoredReports = list; }
void SetSystemParametersWindow(tSystemParametersWindow* window) { gListServicesSystemParameters = window; }

void ShowStoredReportsList() {
    if (gStoredReports) gStoredReports->ShowStoredReports();
    else Messages().ShowMessage("Uložené sestavy nejsou k dispozici"_cp);
}

void RunSystemParameters() {
    if (gListServicesSystemParameters) gListServicesSystemParameters->RunSystemParameters();
    else Messages().ShowMessage("Parametry systému nejsou k dispozici"_cp);
}
