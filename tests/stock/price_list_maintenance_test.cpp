/*
 * Plays whole dialogues of the price list maintenance without a screen: a test queues the answers
 * in the order the prompts will ask for them, then starts one mode and compares list files, items
 * and messages. Mode 1 makes a list from other prices, 2 multiplies a list's prices for the
 * selected items, 3 sets one item's price in a list, and 4 multiplies prices held in the items
 * themselves. Modes 2 and 4 get their items through the installed selection, normally the fake
 * one, which hands them over in a work file. An answer too many or too few shifts all the later
 * ones to the wrong prompt.
 */
#include "stock/price_list_maintenance.h"

#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "price_list_fixture.h"
#include "stock/item_selection.h"
#include "stockreports/item_selection.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Rows = std::vector<std::string>;

// The item selection as the stock reports will make it: the chosen items, in the order given,
// written to =sk03v.wrk.
class tFakeSelection : public tItemSelection {
public:
    std::vector<tStockItem> Chosen;
    // Ignores its arguments and reports success, as if the user had confirmed the choice. The
    // relative name puts the work file into the current folder, and the items are written
    // unsorted.
    bool PrepareItemSelection(const std::string&, const std::string&, bool) override {
        std::ofstream("sk03v.wrk", std::ios::binary) << ItemsBytes(Chosen);
        return true;
    }
};

// Owns the scripted keyboard and the fake selection, and keeps the selection installed for the
// length of one test.
class MaintenanceTest : public PriceListTest {
protected:
    void SetUp() override {
        PriceListTest::SetUp();
        SetItemSelection(&selection);
    }
    void TearDown() override {
        // The installed pointer leads to a member of this fixture, so it is taken back before the
        // object goes.
        SetItemSelection(nullptr);
        PriceListTest::TearDown();
    }
    // Types an answer into the prompt that is up.
    tHeadless& Answer(const std::string& text) { return ui.Key('A', ssCtrl).Text(Utf8ToCp1250(text)).Key(vkEnter); }
    void Run(const std::string& mode) {
        SetMessageSink(&log);
        MaintainPriceLists(mode);
    }
    static tStockItem Priced(const std::string& warehouse, const std::string& number, double price, double sales1,
                             double quantity = 0) {
        tStockItem item = TestItem(warehouse, number, "X", quantity);
        item.Price = price;
        item.SalesPrice1 = sales1;
        return item;
    }

    tHeadless ui;
    tFakeSelection selection;
};

// Rounding 0 keeps the decimals the old price had, but at least enough for 3 * 1.5 = 4.5: 10.125 *
// 1.1 = 11.1375 becomes 11.138, while 10.12 * 1.1 = 11.132 becomes 11.13. Rounding 1 gives whole
// numbers (11) and 2 gives tenths (11.1).
TEST_F(MaintenanceTest, NewPricesRoundAsTheOldOnesWereWritten) {
    struct Case {
        double Old, Coefficient;
        int Rounding;
        double Expected;
    };
    for (Case c : {Case{10.125, 1.1, 0, 11.138}, Case{10.12, 1.1, 0, 11.13}, Case{10.125, 1.1, 1, 11},
                   Case{10.12, 1.1, 1, 11}, Case{10.12, 1.1, 2, 11.1}, Case{3, 1.5, 0, 4.5}})
        EXPECT_DOUBLE_EQ(RepricedValue(c.Old, c.Coefficient, c.Rounding), c.Expected) << c.Old << " " << c.Rounding;
}

TEST_F(MaintenanceTest, ACoefficientChangeReachesItemsInTheSelectionsUnsortedTail) {
    // The selection keeps sk03.dta's order: 00100/1, 00200/1 sorted, then the appended 00100/2.
    selection.Chosen = {TestItem("00100", "000000001", "A"), TestItem("00200", "000000001", "B"),
                        TestItem("00100", "000000002", "C")};
    // The list is sorted and the selection is not. One forward pass over both would already be at
    // warehouse 00200 when the selection comes back to 00100/2, and would leave its price at 2
    // instead of 3. Item 3 is not selected and keeps its 7.
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 10), PriceRow("00100", "000000001", 5, 8),
                              PriceRow("00100", "000000002", 0, 2), PriceRow("00100", "000000003", 0, 7),
                              PriceRow("00200", "000000001", 0, 4)});
    Answer("005");
    // The sign is dropped: 10 becomes 15, not -15.
    Answer("-1.5");
    ui.Key(vkEscape);  // no rounding
    Answer("   ");     // no more lists
    Run("2");
    EXPECT_EQ(Listed("skcn005.dta"), (Rows{"00100/000000001/0/15", "00100/000000001/5/12", "00100/000000002/0/3",
                                           "00100/000000003/0/7", "00200/000000001/0/6"}));
}

TEST_F(MaintenanceTest, CoefficientsOutOfRangeAndMissingListsAreRefused) {
    Answer("005");
    // Below the limit of 0.01. The refusal leads back to the question for the list, which is why
    // the next answer, 006, is taken as a code.
    Answer("0.005");
    Answer("006");
    Answer("1.1");
    ui.Key(vkEscape);
    Answer("   ");
    selection.Chosen = {TestItem("00100", "000000001", "A")};
    Run("2");
    EXPECT_TRUE(Logged("Koeficient je mimo rozsah 0.01 až 100"_cp));
    EXPECT_TRUE(Logged("Ceník 006 nenalezen"_cp));
}

TEST_F(MaintenanceTest, SalesAndStockPricesOfTheItems) {
    WriteItems({Priced("00100", "000000001", 10.12, 10.12, 2), Priced("00100", "000000002", 5, 5, 1)});
    selection.Chosen = {TestItem("00100", "000000001", "A")};
    Answer("P1");
    Answer("1.1");
    ui.Key(vkHome).Key(vkEnter);  // whole crowns
    // The second round works on the stock price, which the first round left at 10.12.
    Answer("S");
    Answer("1.1");
    ui.Key(vkEscape);
    Answer("   ");
    Run("4");
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[0].SalesPrice1, 11);
    EXPECT_NEAR(items[0].Price, 11.13, 1e-9);
    // The value follows the new price: 2 pieces * 11.13 = 22.26.
    EXPECT_NEAR(items[0].Value, 22.26, 1e-9);
    EXPECT_DOUBLE_EQ(items[1].SalesPrice1, 5);
    EXPECT_DOUBLE_EQ(items[1].Price, 5);
}

// The real selection: the criteria window narrows the items to one warehouse.
TEST_F(MaintenanceTest, TheCriteriaOfTheItemSelectionChooseTheItemsRepriced) {
    // Takes the place of the fake selection that SetUp installed.
    InstallItemSelection();
    WriteItems({Priced("00100", "000000001", 1, 10), Priced("00200", "000000001", 1, 20)});
    Answer("P1");
    Answer("2");
    ui.Key(vkEscape);  // no rounding
    ui.Key(vkSpace).Key('A', ssCtrl).Text("00200").Key(vkF2).Key(vkEscape);
    Answer("   ");
    Run("4");
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[0].SalesPrice1, 10);
    EXPECT_DOUBLE_EQ(items[1].SalesPrice1, 40);
}

TEST_F(MaintenanceTest, OneItemInEveryWarehouseOfAList) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000123", 0, 10), PriceRow("00100", "000000123", 5, 9),
                              PriceRow("00200", "000000124", 0, 4)});
    Answer("005");
    // Short numbers are padded, so 123 finds 000000123.
    Answer("123");
    Answer("2.5");
    Answer("999");
    Answer("1");
    // Item number zero ends the questions.
    Answer("000000000");
    Run("3");
    // The count is of rows: these two are quantity breaks of one item in one warehouse, and both
    // get the price 2.5 as typed, not multiplied.
    EXPECT_TRUE(Logged("   2 položek číslo 000000123 přeceněno"_cp)) << ::testing::PrintToString(log.Log);
    EXPECT_TRUE(Logged("Položka číslo 000000999 nenalezena"_cp));
    EXPECT_EQ(Listed("skcn005.dta"), (Rows{"00100/000000123/0/2.5", "00100/000000123/5/2.5", "00200/000000124/0/4"}));
}

TEST_F(MaintenanceTest, DuplicationFromStockPricesAndItsRefusals) {
    WriteItems({Priced("00100", "000000001", 3, 0), Priced("00100", "000000002", 0, 0), Priced("00200", "000000001", 4, 0)});
    Answer("S");
    Answer("5");
    Answer("00000");
    Answer("S");
    Answer("   ");
    Run("1");
    EXPECT_TRUE(Logged("Ceník S nelze vygenerovat, S je rezervováno pro skladové ceny "_cp));
    // Item 2 has a stock price of 0 and gets no row; the others start at quantity 0 with their
    // stock price.
    EXPECT_EQ(Listed("skcn005.dta"), (Rows{"00100/000000001/0/3", "00200/000000001/0/4"}));
}

TEST_F(MaintenanceTest, AListOpenElsewhereIsRefusedAndKeepsItsBytes) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 10)});
    // Kept as bytes, so that a change in any part of the file shows, not just one in a price.
    std::string before = ReadBytes("skcn005.dta");
    selection.Chosen = {TestItem("00100", "000000001", "A")};
    tOtherHolder other("skcn005.dta");
    ASSERT_TRUE(other.Held);
    Answer("005");
    Answer("2");
    ui.Key(vkEscape);
    Answer("   ");
    Run("2");
    EXPECT_TRUE(Logged("Se souborem se pracuje"_cp));
    EXPECT_EQ(ReadBytes("skcn005.dta"), before);
}

}  // namespace
