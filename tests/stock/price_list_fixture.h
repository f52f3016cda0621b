#pragma once
// Price lists for the tests: rows built in one call, written as skcnNNN.dta of the test's data
// folder and read back; a few items in sk03.dta for the editor's checks.
#include "stock/price_list.h"
#include "stock_fixture.h"

#include <cstring>
#include <string>
#include <vector>

inline std::string RowsBytes(const std::vector<tPriceListRow>& rows) {
    std::string bytes;
    for (const tPriceListRow& row : rows) bytes.append(reinterpret_cast<const char*>(&row), sizeof row);
    return bytes;
}

class PriceListTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        WriteItems({TestItem("00100", "000000001", "Hřebík"_cp, 5), TestItem("00100", "000000002", "Šroub"_cp, 1),
                    TestItem("00100", "000000003", "Zrušená"_cp, 0, "Z"), TestItem("00200", "000000001", "Matka", 2)});
    }
    void WriteList(const std::string& file, const std::vector<tPriceListRow>& rows) { WriteBytes(file, RowsBytes(rows)); }
    std::vector<tPriceListRow> ReadList(const std::string& file) {
        std::string bytes = ReadBytes(file);
        std::vector<tPriceListRow> rows(bytes.size() / sizeof(tPriceListRow));
        if (!rows.empty()) std::memcpy(rows.data(), bytes.data(), rows.size() * sizeof(tPriceListRow));
        return rows;
    }
    // "warehouse/item/from/price" per row, for readable comparisons.
    std::vector<std::string> Listed(const std::string& file) {
        std::vector<std::string> out;
        for (const tPriceListRow& row : ReadList(file))
            out.push_back(row.Warehouse.Get() + "/" + row.ItemNo.Get() + "/" + FormatNumber(row.FromQuantity) + "/" +
                          FormatNumber(row.Price));
        return out;
    }
    static std::string FormatNumber(double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", x);
        return text;
    }
};
