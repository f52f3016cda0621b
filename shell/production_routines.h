#pragma once
// The production planning routines, put into the routine table at start.
void InstallProductionRoutines();
