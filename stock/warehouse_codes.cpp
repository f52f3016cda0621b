/*
 * Answers questions about warehouses and accounts from the shared code lists, opening the list
 * concerned before each search in it.
 */
#include "stock/warehouse_codes.h"

#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "runtime/number_parse.h"

tWarehouseCode LookupWarehouse(const std::string& code) {
    tWarehouseCode result;
    OpenCostCentres();
    if (FindCostCentre(code) < 1) return result;
    tCostCentre centre = fCis30().Record;
    result.Found = true;
    result.Name = centre.Name.Get();
    // Filled to six places, so that an empty account equals the six blanks PickWarehouse tests
    // for; "321" gets three blanks after it.
    result.Account = (centre.Account.Get() + "      ").substr(0, 6);
    result.RangeStart = StrToInt0(centre.ItemFrom.Get());
    result.RangeEnd = StrToInt0(centre.ItemTo.Get());
    return result;
}

bool AccountInChart(const std::string& account) {
    OpenChartOfAccounts();
    return FindAccount(account) >= 1;
}

bool PickWarehouse(std::string& code, bool warehousesOnly) {
    // The picker works on a copy, so code keeps its value on both false returns.
    std::string chosen = code;
    if (PickCostCentre(chosen)) return false;
    if (warehousesOnly && LookupWarehouse(chosen).Account == "      ") return false;
    code = chosen;
    return true;
}

void CloseItemCodeLists() { CloseCodeLists(); }
