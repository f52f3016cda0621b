#pragma once
// The backup console, the restore's recovery and the service toolbox, put into the routine
// table at start.
void InstallBackupRoutines();
