/*
 * Keeps the name and account of the last warehouse looked up in two shared globals.
 */
#include "closing/warehouse_names.h"

#include "codebooks/cost_centres.h"

std::string gWarehouseName(30, ' ');
std::string gWarehouseAccount(6, ' ');

void LookupWarehouseName(const std::string& code) {
    gWarehouseName.assign(30, ' ');
    gWarehouseAccount.assign(6, ' ');
    std::string name;
    CostCentreName(code, name);
    if (name.empty() || name[0] == ' ') return;
    gWarehouseName = name;
    // The account comes from the record CostCentreName has just left in fCis30, so that call must
    // come first.
    gWarehouseAccount = fCis30().Record.Account.Get();
}
