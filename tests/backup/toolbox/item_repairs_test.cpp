/*
 * Checks the repairs that change a whole set of stock items: copying and renumbering warehouses,
 * merging duplicates, applying rules, zeroing, and filling in bar codes and EAN warehouses. The
 * repairs work on vectors in memory; files come in only where the warehouse pairs are read and
 * where items are written sorted. Copied items stand beside their source, out of key order, so
 * they must go through WriteItemsSorted before a search by key can rely on the file.
 */
#include "backup/toolbox/item_file_repairs.h"
#include "backup/toolbox/record_store.h"
#include "documents/stock_copy.h"
#include "runtime/folders.h"
#include "tests/backup/toolbox/item_repairs_fixture.h"

namespace {

using Keys = std::vector<std::string>;

TEST_F(ItemRepairsTest, BridgeFileEndsAtTheEndMarkOrTheFileAndRefusesTheFortiethPair) {
    // Text after a pair is ignored, and 99999 ends the list, so the pair behind it is not read.
    // One source may stand in several pairs.
    WriteBytes(Data / "mustek.txt", "00100 00200 a comment past column 20\r\n00100 00300\r\n99999\r\n00400 00500\r\n");
    std::vector<tWarehousePair> pairs;
    int error = 0;
    ASSERT_EQ(ReadBridgeFile(DataPath("mustek.txt"), 20, pairs, error), tBridgeResult::Read);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].Source + ">" + pairs[1].Target, "00100>00300");

    std::string lines;
    // The same pair 39 times still counts as 39: repeated pairs are neither joined nor refused.
    for (int n = 1; n <= 39; ++n) lines += "00100 00200\n";
    WriteBytes(Data / "mustek.txt", lines);  // 39 pairs and no end mark
    EXPECT_EQ(ReadBridgeFile(DataPath("mustek.txt"), 20, pairs, error), tBridgeResult::Read);
    EXPECT_EQ(pairs.size(), 39u);
    WriteBytes(Data / "mustek.txt", lines + "00100 00200\n99999\n");
    EXPECT_EQ(ReadBridgeFile(DataPath("mustek.txt"), 20, pairs, error), tBridgeResult::TooMany);
    // The vector still held the 39 pairs of the call before, so the refusal has to empty it;
    // otherwise a caller could go on with an old list.
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(TooManyPairsText(), "Víc jak    40 skladů"_cp);

    EXPECT_EQ(ReadBridgeFile(DataPath("chybi.txt"), 20, pairs, error), tBridgeResult::Unreadable);
    EXPECT_EQ(error, kErrFileMissing);
}

// Two pairs from one warehouse give two copies of each of its items, written in key order, so
// that a halving search finds every one of them.
TEST_F(ItemRepairsTest, DuplicatedWarehousesAreWrittenSortedAndFoundByKey) {
    std::vector<tStockItem> items{RepairItem("00100", "000000001", 5, 2), RepairItem("00100", "000000002", 1, 3),
                                  RepairItem("00150", "000000001", 7, 1), RepairItem("00300", "000000009", 1, 1)};
    // Each source is followed at once by its copies in the order of the pairs: 4 items and 2 × 2
    // copies make 8. The pair from 00700 finds no item and adds nothing.
    std::vector<tStockItem> copied = DuplicateWarehouses(items, {{"00100", "00200"}, {"00100", "00300"}, {"00700", "00800"}});
    EXPECT_EQ(RepairKeys(copied), (Keys{"00100000000001", "00200000000001", "00300000000001", "00100000000002",
                                        "00200000000002", "00300000000002", "00150000000001", "00300000000009"}));
    // A copy takes over the price but starts with no stock, no receipt date and no moved flag.
    const tStockItem& copy = copied[1];
    EXPECT_EQ(static_cast<double>(copy.Quantity), 0.0);
    EXPECT_EQ(static_cast<double>(copy.Value), 0.0);
    EXPECT_EQ(static_cast<double>(copy.Price), 2.0);
    EXPECT_EQ(copy.LastReceipt.Get(), "      ");
    EXPECT_EQ(copy.MovedFlag.Get(), " ");

    ASSERT_EQ(WriteItemsSorted(DataPath("sk03.dta"), copied), 0);
    std::vector<tStockItem> written = ReadRecords<tStockItem>(DataPath("sk03.dta"));
    // Now the warehouse decides first and the number second, so 00100 with number 2 moves ahead of
    // the copies in 00200.
    EXPECT_EQ(RepairKeys(written), (Keys{"00100000000001", "00100000000002", "00150000000001", "00200000000001",
                                         "00200000000002", "00300000000001", "00300000000002", "00300000000009"}));
    tStockCopy lookup;
    ASSERT_TRUE(lookup.OpenItems());
    // Find gives a number above 0 for a hit; each source and each copy must be found.
    for (const tStockItem& item : copied) EXPECT_GT(lookup.Find(item.Warehouse.Get(), item.ItemNo.Get()), 0) << StockKey(&item);
}

TEST_F(ItemRepairsTest, SortedWriteKeepsItemsOfOneKeyInTheirOrder) {
    std::vector<tStockItem> items;
    for (int n = 0; n < 5; ++n) {
        // The quantity records the original place. Even places go to 00100 and odd ones to 00200,
        // so a sort that keeps equal keys in order gives 0, 2, 4 and then 1, 3.
        items.push_back(RepairItem(n % 2 ? "00200" : "00100", "000000007", n));
    }
    ASSERT_EQ(WriteItemsSorted(DataPath("sk03.dta"), items), 0);
    std::vector<double> quantities;
    for (const tStockItem& item : ReadRecords<tStockItem>(DataPath("sk03.dta"))) quantities.push_back(item.Quantity);
    EXPECT_EQ(quantities, (std::vector<double>{0, 2, 4, 1, 3}));
}

TEST_F(ItemRepairsTest, RenumberingMovesEachItemOnceByTheFirstPair) {
    std::vector<tStockItem> items{RepairItem("00100", "000000001"), RepairItem("00200", "000000001"), RepairItem("00500", "000000001")};
    // The item moved from 00100 to 00200 must not be moved on to 00300 by the second pair, and the
    // third pair comes too late for it. Applying the pairs one after another over the whole list
    // would break this.
    RenumberWarehouses(items, {{"00100", "00200"}, {"00200", "00300"}, {"00100", "00900"}});
    EXPECT_EQ(RepairKeys(items), (Keys{"00200000000001", "00300000000001", "00500000000001"}));
}

TEST_F(ItemRepairsTest, NeighbouringDuplicatesMergeWithTheFirstOnesPrice) {
    tStockItem second = RepairItem("00100", "000000001", 3, 99);
    second.Name1.Set("druhá");
    // Only neighbours merge, so the last item stays apart although its key equals the first; input
    // not sorted by key keeps such duplicates.
    std::vector<tStockItem> merged = MergeDuplicateItems(
        {RepairItem("00100", "000000001", 2, 1.5), second, RepairItem("00100", "000000002", 1, 4), RepairItem("00100", "000000001", 0.004, 1)});
    ASSERT_EQ(RepairKeys(merged), (Keys{"00100000000001", "00100000000002", "00100000000001"}));
    EXPECT_EQ(static_cast<double>(merged[0].Quantity), 5.0);
    // The value is worked out anew from the first price, (2 + 3) × 1.5 = 7.5; the price 99 and the
    // name of the second item are lost.
    EXPECT_EQ(static_cast<double>(merged[0].Value), 7.5);
    EXPECT_EQ(merged[0].Name1.Get(), std::string(20, ' '));
    EXPECT_EQ(static_cast<double>(merged[1].Value), 4.0);
    EXPECT_EQ(static_cast<double>(merged[2].Quantity), 0.0);  // 0.004 rounds away
    EXPECT_TRUE(MergeDuplicateItems({}).empty());
}

TEST_F(ItemRepairsTest, WholeFileRulesChangeTheirFieldsOnly) {
    tStockItem item = RepairItem("00100", "000000001", 3, 10.005);
    item.SalesPrice1 = 50.0;
    item.PendingReceipt = 2.0;
    item.PendingIssue = 1.0;
    struct Case {
        tItemRule Rule;
        double Price, Sales1, Value, Pending;
        const char* Moved;
    };
    // The value before any rule, about 30.015, is expected back wherever a rule leaves it alone.
    // Only ValueFromQuantity rounds it, to 30.02.
    const double value = item.Value;
    for (const Case& c : std::vector<Case>{{tItemRule::SalesPriceFromStock, 10.005, 12.01, value, 2, "A"},
                                           {tItemRule::PricesOne, 1, 1, value, 2, "A"},
                                           {tItemRule::ValueFromQuantity, 10.005, 50, 30.02, 2, "A"},
                                           {tItemRule::ClearPrices, 0, 50, 0, 0, " "},
                                           {tItemRule::ClearMovedFlag, 10.005, 50, value, 2, " "}}) {
        // Every case starts from a new copy, so that no rule sees what the one before it did.
        std::vector<tStockItem> items{item};
        ApplyItemRule(items, c.Rule);
        const tStockItem& changed = items[0];
        SCOPED_TRACE(static_cast<int>(c.Rule));
        EXPECT_EQ(static_cast<double>(changed.Price), static_cast<double>(Real6(c.Price)));
        EXPECT_EQ(static_cast<double>(changed.SalesPrice1), static_cast<double>(Real6(c.Sales1)));
        EXPECT_EQ(static_cast<double>(changed.Value), static_cast<double>(Real6(c.Value)));
        EXPECT_EQ(static_cast<double>(changed.PendingReceipt), c.Pending);
        EXPECT_EQ(static_cast<double>(changed.Quantity), 3.0);
        EXPECT_EQ(changed.MovedFlag.Get(), c.Moved);
    }
}

TEST_F(ItemRepairsTest, ZeroedItemsKeepTheirPrice) {
    std::vector<tStockItem> items{RepairItem("00100", "000000001", 3, 2), RepairItem("00100", "000000002", 4, 5)};
    // The positions count from 1: 2 means items[1], and 7 lies past the two items and is passed
    // over.
    ZeroItems(items, {2, 7});
    EXPECT_EQ(static_cast<double>(items[0].Quantity), 3.0);
    EXPECT_EQ(static_cast<double>(items[1].Quantity), 0.0);
    EXPECT_EQ(static_cast<double>(items[1].Value), 0.0);
    EXPECT_EQ(static_cast<double>(items[1].Price), 5.0);
}

// Past the table's 1000 places every further bar code takes the last one: the first 999 and
// the last one count.
TEST_F(ItemRepairsTest, BarCodesOf11000ReachTheSuppliedWarehousesWithinTheTable) {
    std::vector<tStockItem> items;
    auto add = [&](const std::string& warehouse, int n, const std::string& code) {
        tStockItem item = RepairItem(warehouse, PadStr(std::to_string(n), "P", "0", 9));
        item.BarCode.Set(code);
        items.push_back(item);
    };
    // Codes 1 to 999 take a place each; 1000, 1001 and 1002 take the last place in turn, and 1002
    // stays in it.
    for (int n = 1; n <= 1002; ++n) add("11000", n, "EAN" + std::to_string(n));
    // A blank code must take no place, or it would push EAN1002 out of the last one.
    add("11000", 2000, "   ");
    add("11400", 999, "");
    add("11400", 1000, "");
    add("13000", 1002, "");
    add("15000", 1, "");
    add("32000", 2000, "keep");
    // The result is the number of places filled, not of items changed: only two items receive a
    // code here.
    EXPECT_EQ(CopyBarCodesFrom11000(items), 1000);
    // Counts from the end, 1 being the item added last, so that the 1003 items of warehouse 11000
    // need not be counted.
    auto code = [&](std::size_t back) { return items[items.size() - back].BarCode.Get(); };
    EXPECT_EQ(code(5), "EAN999");
    EXPECT_EQ(code(4), "");  // the 1000th was overwritten
    EXPECT_EQ(code(3), "EAN1002");
    EXPECT_EQ(code(2), "");  // not a supplied warehouse
    EXPECT_EQ(code(1), "keep");
}

TEST_F(ItemRepairsTest, EanRecordsTakeTheWarehouseOfTheLastItemOfTheirNumber) {
    std::vector<tStockItem> items{RepairItem("00100", "000000042"), RepairItem("00300", "000000042"), RepairItem("00200", "000000007")};
    std::vector<tEanCode> eans(4);
    eans[0].ItemNo.Set(" 42");
    eans[1].ItemNo.Set("000000007");
    eans[2].ItemNo.Set("8");
    eans[2].Warehouse.Set("00900");
    eans[3].ItemNo.Set("4 2");
    // Blanks are dropped and the number filled to nine digits before it is compared, so " 42" and
    // "4 2" both find 000000042. Of its two items the later one, in 00300, decides. Number 8 has
    // no item: its record keeps 00900 and is left out of the count.
    EXPECT_EQ(RepairEanWarehouses(items, eans), 3);
    EXPECT_EQ(eans[0].Warehouse.Get(), "00300");
    EXPECT_EQ(eans[1].Warehouse.Get(), "00200");
    EXPECT_EQ(eans[2].Warehouse.Get(), "00900");
    EXPECT_EQ(eans[3].Warehouse.Get(), "00300");
}

}  // namespace
