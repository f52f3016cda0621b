#pragma once
// The price-list menu's routines, put into the routine table at start.
void InstallPriceListRoutines();
