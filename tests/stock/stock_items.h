#pragma once
// Items built field by field for the tests, and their bytes.
#include "platform/codepage.h"
#include "stock/stock_item.h"

#include <string>
#include <vector>

inline tStockItem TestItem(const std::string& warehouse, const std::string& number, const std::string& name,
                           double quantity = 0, const std::string& flag = " ") {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    std::string padded = name;
    padded.resize(20, ' ');
    item.Name1.Set(padded);
    item.Quantity = quantity;
    item.MovedFlag.Set(flag);
    return item;
}

inline std::string ItemBytes(const tStockItem& item) {
    return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

inline std::string ItemsBytes(const std::vector<tStockItem>& items) {
    std::string bytes;
    for (const tStockItem& item : items) bytes += ItemBytes(item);
    return bytes;
}

// Ten sorted items and two appended since: names Hora, Cihla, Čáp, Chata, cancelled items at
// 0.005 and 0.01, and the value 12.34567 on a plain and on a renumbered ("P") item.
inline std::vector<tStockItem> RegisterFixtureItems() {
    tStockItem plain = TestItem("00100", "000000006", "Cihla", 1);
    plain.Value = 12.34567;
    tStockItem renumbered = TestItem("00100", "000000007", "PRECISLOVANO", 0, "P");
    renumbered.Value = 12.34567;
    tStockItem coded = TestItem("00200", "000000002", "Kód"_cp, 2);
    coded.BarCode.Set("8590001234566   ");
    coded.Nomenclature.Set("N-1      ");
    coded.Designation.Set("ozn-b          ");
    return {TestItem("00100", "000000001", "Hora", 5), TestItem("00100", "000000002", "Čáp"_cp, 1),
            TestItem("00100", "000000003", "Zrušená"_cp, 0.005, "Z"), TestItem("00100", "000000004", "Zbytek", 0.01, "Z"),
            TestItem("00100", "000000005", "Chata", 3), plain, renumbered, TestItem("00200", "000000001", "hora", 1),
            coded, TestItem("00300", "000000001", "Cihla", 4), TestItem("00300", "000000000", "Přidaná"_cp, 1),
            TestItem("00100", "000000008", "Áčko"_cp, 1)};
}
