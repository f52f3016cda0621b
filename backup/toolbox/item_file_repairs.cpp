/*
 * Repairs lists of stock items held in memory: warehouses are copied or renumbered, duplicates
 * merged, figures reset, and bar codes and the warehouses of EAN records filled in from the items.
 * Two of the routines build a new list and leave their input alone; the others change the caller's
 * list in place. No file is read or written here, so loading and storing stay with the caller.
 * Some results depend on the order of the items handed in.
 */
#include "backup/toolbox/item_file_repairs.h"

#include "backup/toolbox/toolbox_kit.h"
#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

// Each copy directly follows its source item, so the result is not in warehouse order. Copies are
// not matched against the pairs again, and a source named in several pairs gets one copy for each.
std::vector<tStockItem> DuplicateWarehouses(const std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs) {
    std::vector<tStockItem> result;
    result.reserve(items.size());
    for (const tStockItem& item : items) {
        result.push_back(item);
        const std::string warehouse = item.Warehouse.Get();
        for (const tWarehousePair& pair : pairs) {
            if (pair.Source != warehouse) continue;
            tStockItem copy = item;
            copy.Warehouse.Set(pair.Target);
            copy.Quantity = 0.0;
            copy.Value = 0.0;
            copy.LastReceipt.Set("      ");
            copy.LastIssue.Set("      ");
            copy.MovedFlag.Set(" ");
            result.push_back(copy);
        }
    }
    return result;
}

// The first pair with a matching source decides, and an item is renumbered once at most: with 1 to
// 2 and 2 to 3, an item of 1 ends in 2.
void RenumberWarehouses(std::vector<tStockItem>& items, const std::vector<tWarehousePair>& pairs) {
    for (tStockItem& item : items) {
        const std::string warehouse = item.Warehouse.Get();
        auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const tWarehousePair& p) { return p.Source == warehouse; });
        if (pair != pairs.end()) item.Warehouse.Set(pair->Target);
    }
}

// Only neighbours with equal keys are merged, so the items must come sorted by key. The first
// record of a run supplies the price and the other fields: 2 at 10.00 and 3 at 12.00 become 5 at
// 10.00, value 50.00.
std::vector<tStockItem> MergeDuplicateItems(const std::vector<tStockItem>& items) {
    std::vector<tStockItem> merged;
    for (const tStockItem& item : items) {
        if (merged.empty() || StockKey(&merged.back()) != StockKey(&item)) {
            merged.push_back(item);
            // Starts from zero because the addition below also takes in this first record.
            merged.back().Quantity = 0.0;
        }
        tStockItem& collected = merged.back();
        collected.Quantity = RoundedHundredths(collected.Quantity + item.Quantity);
    }
    for (tStockItem& item : merged) item.Value = RoundedHundredths(item.Quantity * item.Price);
    return merged;
}

void ApplyItemRule(std::vector<tStockItem>& items, tItemRule rule) {
    for (tStockItem& item : items) {
        switch (rule) {
        case tItemRule::SalesPriceFromStock: item.SalesPrice1 = RoundedHundredths(item.Price * 1.2); break;
        // Value is left as it was; ValueFromQuantity brings it in line with the new price.
        case tItemRule::PricesOne:
            item.Price = 1.0;
            item.SalesPrice1 = 1.0;
            break;
        case tItemRule::ValueFromQuantity: item.Value = RoundedHundredths(item.Price * item.Quantity); break;
        case tItemRule::ClearPrices:
            item.Value = 0.0;
            item.Price = 0.0;
            item.PendingReceipt = 0.0;
            item.PendingIssue = 0.0;
            item.MovedFlag.Set(" ");
            break;
        case tItemRule::ClearMovedFlag: item.MovedFlag.Set(" "); break;
        }
    }
}

void ZeroItems(std::vector<tStockItem>& items, const std::vector<int>& records) {
    for (int record : records) {
        // Record numbers count from 1; those outside the list are skipped.
        if (record < 1 || record > static_cast<int>(items.size())) continue;
        tStockItem& item = items[static_cast<std::size_t>(record - 1)];
        item.Quantity = 0.0;
        item.Value = 0.0;
    }
}

int CopyBarCodesFrom11000(std::vector<tStockItem>& items) {
    constexpr std::size_t kTableSize = 1000;
    std::vector<std::pair<std::string, CStr<16>>> table;
    for (const tStockItem& item : items) {
        const std::string warehouse = item.Warehouse.Get();
        // Ends the scan at the first higher warehouse, which relies on the items standing in
        // ascending warehouse order.
        if (warehouse > "11000") break;
        if (warehouse != "11000" || RemoveSpaces(item.BarCode.Get()).empty()) continue;
        // Once 1000 pairs are held, each further one overwrites the last.
        if (table.size() == kTableSize) table.back() = {item.ItemNo.Get(), item.BarCode};
        else table.emplace_back(item.ItemNo.Get(), item.BarCode);
    }
    // The first pair of a number counts.
    std::unordered_map<std::string, CStr<16>> codes;
    for (const auto& [itemNo, code] : table) codes.try_emplace(itemNo, code);
    static const std::array<std::string, 6> kSupplied{"11400", "13000", "13200", "30000", "31000", "32000"};
    for (tStockItem& item : items) {
        if (std::find(kSupplied.begin(), kSupplied.end(), item.Warehouse.Get()) == kSupplied.end()) continue;
        if (auto code = codes.find(item.ItemNo.Get()); code != codes.end()) item.BarCode = code->second;
    }
    // The number of codes collected, not of items changed.
    return static_cast<int>(table.size());
}

int RepairEanWarehouses(const std::vector<tStockItem>& items, std::vector<tEanCode>& eans) {
    std::unordered_map<std::string, CStr<5>> lastWarehouse;
    // Of several items with one number, the last in the list gives the warehouse.
    for (const tStockItem& item : items) lastWarehouse[item.ItemNo.Get()] = item.Warehouse;
    int changed = 0;
    for (tEanCode& ean : eans) {
        auto found = lastWarehouse.find(PadStr(RemoveSpaces(ean.ItemNo.Get()), "P", "0", 9));
        if (found == lastWarehouse.end()) continue;
        ean.Warehouse = found->second;
        // Counts every match, even where the warehouse was already the same.
        ++changed;
    }
    return changed;
}
