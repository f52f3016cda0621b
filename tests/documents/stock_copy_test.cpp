#include "documents/stock_copy.h"

#include "tests/stock/stock_fixture.h"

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
    const char* warehouses[] = {"00001", "00002", "\x8A" "0010"};  // a code-page letter sorts too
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
    for (const char* warehouse : {"00000", "00001", "00002", "00005", "\x8A" "0010", "\x8A" "0011", "\xFF" "0000"})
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

// The reports read their items mostly a little ahead of the last, from blocks read ahead; every
// other order reads the one record. Whatever the order (the reports' walk across the blocks,
// steps just within and beyond the reach, backward steps, scattered), a read gives the record
// asked for; once the copy is written to, a read gives what was written, also of a record that
// had been read ahead before the write.
class StockCopyTest : public tStockTest {};

TEST_F(StockCopyTest, ReadsInAnyOrderGiveTheRecordAskedForAndWhatWasWritten) {
    constexpr int32_t kItems = 2000;  // more than three blocks read ahead
    std::vector<tStockItem> items;
    for (int32_t n = 1; n <= kItems; ++n) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set(ItemNo(n));
        items.push_back(item);
    }
    WriteItems(items);
    tStockCopy copy;
    ASSERT_TRUE(copy.Open("sk03.dta", "u"));
    std::vector<int32_t> order;
    for (int32_t step : {1, 63, 64, 65, 700}) {
        for (int32_t n = 1; n <= kItems; n += step) order.push_back(n);
    }
    for (int32_t n = kItems; n >= 1; n -= 7) order.push_back(n);
    std::mt19937 random(34);
    for (int k = 0; k < 500; ++k) order.push_back(1 + static_cast<int32_t>(random() % kItems));
    for (int32_t recNo : order) ASSERT_EQ(copy.Read(recNo).ItemNo.Get(), ItemNo(recNo)) << recNo;

    EXPECT_EQ(copy.Read(100).ItemNo.Get(), ItemNo(100));  // 101 and on now lie in the block
    tStockItem changed = copy.Read(101);
    changed.Name1.Set("ZMENENA");
    copy.Write(102, changed);
    EXPECT_EQ(copy.Read(102).Name1.Get(), "ZMENENA");
    EXPECT_EQ(copy.Read(103).ItemNo.Get(), ItemNo(103));
    EXPECT_EQ(copy.Read(101).Name1.Get(), items[100].Name1.Get());
    copy.Close();
    EXPECT_EQ(ReadItems()[101].Name1.Get(), "ZMENENA");
}

}  // namespace
