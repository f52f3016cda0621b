#include "stock/warehouse_codes.h"

tWarehouseCode LookupWarehouse(const std::string&) { return {}; }
bool AccountInChart(const std::string&) { return false; }
bool PickWarehouse(std::string&, bool) { return false; }
void CloseItemCodeLists() {}
