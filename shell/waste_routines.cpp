/*
 * Puts the waste routines into the shared routine table, filling an entry only while it is empty,
 * so that a routine placed earlier wins and a second call changes nothing.
 */
#include "shell/waste_routines.h"

#include "shell/routine_table.h"
#include "waste/detailed_waste.h"
#include "waste/municipality_index.h"
#include "waste/waste_checks.h"
#include "waste/waste_code_register.h"
#include "waste/waste_export_window.h"
#include "waste/waste_movements.h"
#include "waste/waste_report.h"
#include "waste/waste_summary.h"

namespace {

// A fake that the test program put there before the start stays.
template <class T, class F>
void FillEmpty(T& entry, F routine) {
    if (!entry) entry = routine;
}

}  // namespace

void InstallWasteRoutines() {
    tShellRoutines& r = ShellRoutines();
    FillEmpty(r.SortMunicipalities, SortMunicipalities);
    FillEmpty(r.PrepareWasteMovements, PrepareWasteMovements);
    FillEmpty(r.SummarizeWasteMovements, SummarizeWasteMovements);
    FillEmpty(r.ResortWasteSummary, ResortWasteSummary);
    FillEmpty(r.PrintWasteReport, PrintWasteReport);
    FillEmpty(r.WriteDetailedWasteData, WriteDetailedWasteData);
    // The form is asked for when the entry runs, not at installation.
    FillEmpty(r.WasteExportWindow, [] { fMZP().ShowModal(); });
    // Runs the form's creation routine by a direct call, without showing the window.
    FillEmpty(r.CreateWasteExportForm, [] { fMZP().FormCreate(); });
    FillEmpty(r.CheckWasteData, CheckWasteData);
    FillEmpty(r.OpenWasteCodeList, EditWasteCodes);
}
