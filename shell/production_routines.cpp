#include "shell/production_routines.h"

#include "production/pair_sort.h"
#include "shell/routine_table.h"

void InstallProductionRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.SortNorms = SortNorms;
    r.AppendAndSortPlans = AppendAndSortPlans;
    r.SortCompositePlans = SortCompositePlans;
}
