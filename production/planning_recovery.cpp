/*
 * Runs the recovery steps in a fixed order: first the interrupted switches of the file pairs, then
 * removal of new plans, request marks and finally the leftover work files.
 */
#include "production/planning_recovery.h"

#include "production/norm_archive.h"
#include "production/pair_reader.h"
#include "production/pair_sort.h"
#include "production/request_marks.h"
#include "production/request_plans.h"

void RecoverInterruptedPlanning() {
    for (tPairKind kind : {tPairKind::Norms, tPairKind::Plans, tPairKind::CompositePlans, tPairKind::MaterialSheets})
        RecoverPairSwitch(PairOf(kind), tPairLocking::Shared);
    RecoverPairSwitch(NormArchivePair(), tPairLocking::Shared);
    FinishNewPlanRemoval();
    FinishPlannedRequestMarks();
    RemovePlanWorkFileLeftovers();
}
