#pragma once
// The backup console and the restore's recovery, put into the routine table at start.
void InstallBackupRoutines();
