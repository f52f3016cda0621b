#pragma once
// The accounting entries made from stock documents, put into the routine table at start.
void InstallAccountingRoutines();
