#pragma once
// The period data and the closing reports, put into the routine table at start.
void InstallClosingRoutines();
