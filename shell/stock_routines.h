#pragma once
// The stock-item routines of the menus and the main form, put into the routine table at start.
void InstallStockRoutines();
