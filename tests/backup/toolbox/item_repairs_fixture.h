/*
 * Starts each test with a job table of zero bytes, so that a counter read through DataKey was set
 * by that test. The static helpers touch no files, and the alias at the end lets the import tests
 * run on the same class under their own suite name.
 */
#pragma once
// A data folder for the item repairs and imports: master.job for the append counters, helpers
// that make items and read item files back.
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"
#include "tests/runtime/runtime_fixture.h"

#include <vector>

class ItemRepairsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WriteBytes(Data / "master.job", std::string(kJobTableBytes, '\0'));
    }

    // The value is quantity × price, not rounded: 3 × 10.005 stays about 30.015. The receipt date
    // and the moved flag are filled so that a repair clearing them can be seen.
    static tStockItem RepairItem(const std::string& warehouse, const std::string& itemNo, double quantity = 0, double price = 0) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set(warehouse);
        item.ItemNo.Set(itemNo);
        item.Quantity = quantity;
        item.Price = price;
        item.Value = quantity * price;
        item.LastReceipt.Set("011226");
        item.MovedFlag.Set("A");
        return item;
    }
    static std::string RepairItemBytes(const std::vector<tStockItem>& items) {
        // An item file is the bare records one after another, so the memory of the vector is its
        // content.
        return std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tStockItem));
    }
    static std::vector<std::string> RepairKeys(const std::vector<tStockItem>& items) {
        std::vector<std::string> keys;
        for (const tStockItem& item : items) keys.push_back(StockKey(&item));
        return keys;
    }
    std::string DataKey(const std::string& key) { return GetJobParamIn("D:\\DATA\\", key); }
};

using ItemImportsTest = ItemRepairsTest;
