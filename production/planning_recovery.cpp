#include "production/planning_recovery.h"

#include "production/norm_archive.h"
#include "production/pair_reader.h"
#include "production/pair_sort.h"
#include "production/plan_records.h"
#include "production/request_marks.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"

void RecoverInterruptedPlanning() {
    for (tPairKind kind : {tPairKind::Norms, tPairKind::Plans, tPairKind::CompositePlans, tPairKind::MaterialSheets})
        RecoverPairSwitch(PairOf(kind), tPairLocking::Shared);
    RecoverPairSwitch(NormArchivePair(), tPairLocking::Shared);
    FinishNewPlanRemoval();
    // New plans merged into the plan files, their requests not yet marked planned: the marks
    // are made from the list of planned requests the run left (they are the same a second time).
    if (FileLength(DataPath(kNewPlanHeaderFile)) < 1) MarkRequestsPlanned();
}
