#pragma once
// The item selection and the item reports of the listing menus, put into the routine table at
// start; the price lists' item selection becomes the real one.
void InstallStockReportRoutines();
