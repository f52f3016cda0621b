#pragma once
// The repairs of the stock items, as plain work on the records: the click handlers read the
// files, call these and write the results back under the toolbox's guard.
#include "backup/toolbox/bridge_file.h"
#include "stock/ean_register.h"
#include "stock/stock_item.h"

#include <vector>

// Every item followed by a copy for each pair (in list order) whose source is its warehouse:
// the pair's target warehouse, no quantity, value or movement dates, moved flag blank.
std::vector<tStockItem> DuplicateWarehouses(const std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs);
// The first pair whose source is an item's warehouse gives it the pair's target; each item
// moves once, whatever later pairs say.
void RenumberWarehouses(std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs);
// Neighbouring items of one warehouse and item number as one: the first one's fields, the
// quantities summed (rounded at each step), value = quantity × its stock price, rounded.
std::vector<tStockItem> MergeDuplicateItems(const std::vector<tStockItem>& items);

enum class tItemRule {
    SalesPriceFromStock,  // sales price 1 := stock price × 1.2, rounded
    PricesOne,            // stock price and sales price 1 := 1
    ValueFromQuantity,    // value := stock price × quantity, rounded
    ClearPrices,          // value, stock price and pending quantities 0, moved flag blank
    ClearMovedFlag,       // moved flag blank
};
void ApplyItemRule(std::vector<tStockItem>& items, tItemRule rule);
// Quantity and value of the items (record numbers from 1) := 0; the price stays.
void ZeroItems(std::vector<tStockItem>& items, const std::vector<int>& records);

// The bar codes of warehouse 11000's items (read while the sorted file is not past it) given to
// the items of the same numbers in the six warehouses supplied from it. The table keeps 1000
// pairs: past that each further pair takes the last place. The number of pairs taken.
int CopyBarCodesFrom11000(std::vector<tStockItem>& items);

// The warehouse of every EAN record whose item number (blanks removed, zeros on the left to 9)
// is an item's number: that of the last such item in file order. The records changed.
int RepairEanWarehouses(const std::vector<tStockItem>& items, std::vector<tEanCode>& eans);
