/*
 * Both answers come from GetJobParam at each call; nothing is kept here.
 */
#include "runtime/read_only_mode.h"

#include "runtime/master_job.h"

bool ReadOnlyUser() { return !GetJobParam("CTENI").empty(); }

bool ReadOnlyMayEnterData() { return !ReadOnlyUser() || !GetJobParam("SKUC").empty(); }
