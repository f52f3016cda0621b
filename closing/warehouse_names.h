#pragma once
// The heading of a warehouse in the closing and stock reports: its name and warehouse account
// from the cost-centre list, where every warehouse is a cost centre.
#include <string>

extern std::string gWarehouseName;     // 30 characters, blanks for an unknown warehouse
extern std::string gWarehouseAccount;  // 6 characters, blanks for an unknown warehouse

// Sets both from the cost centre of the code; the cost-centre list must be open
// (OpenCostCentres). A name that begins with a blank counts as no cost centre.
void LookupWarehouseName(const std::string& code);
