#include "documents/stock_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

namespace {

std::string ItemNo(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", n);
    return text;
}

// The index answers as a bisection of the whole sorted index would, whatever order the
// look-ups come in (ascending as the reports ask, descending, scattered, absent keys between
// and beyond the present ones), with duplicate keys (the first added counts) and an unsorted
// tail of appended items.
TEST(ItemKeyIndex, FindsTheFirstAddedItemOfAKeyInAnyOrderOfLookUps) {
    std::mt19937 random(41);
    tItemKeyIndex index;
    std::map<std::pair<std::string, std::string>, int32_t> first;
    const char* warehouses[] = {"00001", "00002", "00010"};
    for (int32_t recNo = 1; recNo <= 3000; ++recNo) {
        bool tail = recNo > 2500;
        int n = tail ? static_cast<int>(random() % 4000) : recNo * 2 + static_cast<int>(random() % 3) - 1;
        tStockItem item = BlankStockItem(false);
        std::string warehouse = warehouses[tail ? random() % 3 : static_cast<unsigned>(recNo) * 3 / 3001];
        item.Warehouse.Set(warehouse);
        item.ItemNo.Set(ItemNo(n));
        index.Add(item, recNo);
        first.emplace(std::make_pair(warehouse, ItemNo(n)), recNo);
    }
    index.Sort();

    std::vector<std::pair<std::string, std::string>> keys;
    for (const char* warehouse : {"00000", "00001", "00002", "00005", "00010", "00011"})
        for (int n = 0; n <= 6100; n += 1 + static_cast<int>(random() % 5)) keys.emplace_back(warehouse, ItemNo(n));
    auto descending = keys;
    std::reverse(descending.begin(), descending.end());
    auto scattered = keys;
    std::shuffle(scattered.begin(), scattered.end(), random);
    int found = 0;
    for (const auto* order : {&keys, &descending, &scattered, &keys}) {
        for (const auto& key : *order) {
            auto expected = first.find(key);
            ASSERT_EQ(index.Find(key.first, key.second), expected == first.end() ? 0 : expected->second)
                << key.first << " " << key.second;
            found += expected != first.end();
        }
    }
    EXPECT_GT(found, 1000);  // the look-ups meet present keys, not only absent ones
}

}  // namespace
