#pragma once
// The deletion of dead stock items before a closing, alone in the warehouses (the whole-store
// lock "SKxxx.DTA" exclusively). Their renumbering is the item register's (stock/item_register.h).
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// " Rušení skladových položek ": after a backup of sk03.dta into SKXXX\<time stamp>\, the items
// the user marked that have no stock and no row in the open period's documents are left out of
// sk03.dta, which goes from its old bytes to the new in one replacement. The protocol report
// RuseneSK names each marked item kept for its rows.
void DeleteStockItems();

// Warehouse + item number (14 characters) -> the records of sk03.dta that carry it.
using tMarkedItems = std::unordered_map<std::string, std::vector<int>>;
// Walks every header of the open period and each of its rows once, in blocks; each row found in
// marked (by the row's own warehouse and item number) is handed to found, once per key, and the
// key leaves marked.
void FindItemsInDocuments(tMarkedItems& marked, const std::function<void(const std::string& key)>& found);
