#pragma once
// What the item windows take from the shared code lists: a warehouse is a cost centre with a
// warehouse account, and its account must be in the chart of accounts.
#include <string>

struct tWarehouseCode {
    bool Found = false;
    std::string Name;
    std::string Account;       // six blanks: the centre is no warehouse
    int RangeStart = 0, RangeEnd = 0;  // item numbers the warehouse allows; 0..0 any
};

tWarehouseCode LookupWarehouse(const std::string& code);
bool AccountInChart(const std::string& account);
// The cost-centre picker positioned at code; true with the chosen centre's code in code.
bool PickWarehouse(std::string& code, bool warehousesOnly);
void CloseItemCodeLists();
