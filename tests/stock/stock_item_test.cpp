/*
 * Holds the item record to its byte layout, since item files are these bytes written one after
 * another. A blank record and one with its fields filled in are compared with golden files, and
 * the key is checked as the text that orders and identifies items.
 */
#include "stock/stock_item.h"

#include "tests/golden_bytes.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(StockItemTest, BlankAndFullRecordsMatchTheirGoldenBytes) {
    EXPECT_BYTES(ItemBytes(BlankStockItem(false)), GoldenBytes("stock/blank_item.bin"));

    // Starting from a blank item keeps a field not set below at its blank value instead of leaving
    // it undefined.
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00101");
    item.ItemNo.Set("000012345");
    item.Name1.Set("Šroub M6 pozink"_cp);
    item.Nomenclature.Set("NOM-77");
    item.Quantity = -999999.0;
    item.Unit.Set("ks");
    item.Price = 12.5;
    item.Value = -1234.56;
    item.SalesPrice1 = 99.99;
    item.SalesPrice2 = 3.9996;
    item.VatRateNo.Set("02");
    item.Designation.Set("OZN-15");
    item.LastReceipt.Set("010226");
    item.LastIssue.Set("150126");
    item.MinQuantity = 1.5;
    item.MaxQuantity = 500.0;
    item.PendingReceipt = item.PendingIssue = kRevaluationPending;
    item.Name2.Set("Šroub se šestihrannou hlavou"_cp);
    // The code has 13 digits and three blanks fill the field to 16.
    item.BarCode.Set("8590002234562   ");
    item.Group.Set("A12");
    item.ExpiryDays.Set(" 30");
    item.RevenueAccount.Set("604100");
    item.RevenueCentre.Set("00200");
    item.MovedFlag.Set("A");
    item.Spare.Set("poz.5");
    EXPECT_BYTES(ItemBytes(item), GoldenBytes("stock/full_item.bin"));
}

TEST(StockItemTest, KeyIsWarehouseAndNumberFromTheBytes) {
    tStockItem cash = BlankStockItem(true);
    EXPECT_EQ(cash.RevenueAccount.Get(), "      ");
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set("00101");
    item.ItemNo.Set("000000007");
    // Five characters of warehouse and nine of number, with nothing between them.
    EXPECT_EQ(StockKey(&item), "00101000000007");
}

}  // namespace
