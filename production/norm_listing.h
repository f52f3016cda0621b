#pragma once
// The norm listing: RM07 the chosen norms with the quantity and price of every row per 100
// products and per product (semi-products expanded into their components or summed), with a CSV
// copy of the rows, or one line a norm (the list form); RM04 the norms of the products of one
// plan or composite plan for their planned quantities. When the data folder's SKML is set, the
// same run makes the material sheets of the norms (production/norm_sheets.h).
#include <string>

// argument: '' (RM07, the user chooses), warehouse + product (RM07 of that norm), "ROZP000000"
// (RM04, the user names the plan) or "ROZP" + a plan number.
void PrintNormsReport(const std::string& argument);

// The installation setting of the warehouses whose materials are raw materials on a sheet.
inline constexpr const char* kRawMaterialWarehousesSetting = "RawMaterialWarehouses";
