/*
 * Opens the item register on a prepared data folder, leaves it with Esc and judges the files left
 * behind. The keys are queued first, because UpdateStockItems plays them and returns only after
 * the leave. One test follows the leave's sort through sk03.dta, its four index files, the job
 * entries and the protocol; the other starts without sk02.dta and checks the state file made in
 * its place.
 */
#include "stock/item_register.h"

#include "framework/warehouse_state.h"
#include "tests/golden_bytes.h"
#include "platform/ui/headless.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "register_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ItemRegisterTest, EscSortsTheFileAndRebuildsTheIndexes) {
    WriteFixture();
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkEscape);
    UpdateStockItems();

    std::vector<tStockItem> items = ReadItems();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000001", "00100000000002", "00100000000004",
                                                "00100000000005", "00100000000006", "00100000000007",
                                                "00100000000008", "00200000000001", "00200000000002",
                                                "00300000000000", "00300000000001"}))
        << "the cancelled item at 0.005 is gone, the one at 0.01 stays";
    // Record 4 is item 00100/000000006, whose value comes out with two decimals; record 5, item
    // 000000007, still has all five.
    EXPECT_NEAR(items[4].Value, 12.35, 1e-9);
    EXPECT_NEAR(items[5].Value, 12.34567, 1e-9) << "a renumbered record keeps its value";
    EXPECT_BYTES(ReadBytes("sk03.dta"), GoldenBytes("stock/sorted_sk03.dta"));
    for (char k : std::string("1234"))
        EXPECT_BYTES(ReadBytes(std::string("sk03.dt") + k), GoldenBytes(std::string("stock/sorted_sk03.dt") + k))
            << k;
    EXPECT_EQ(Job("SK03"), "");
    EXPECT_EQ(Job("SKSAHN"), "");
    std::string protocol = Protocol();
    // The protocol has the count before and after the sort: 12 records go in and 11 come out, the
    // cancelled item being the difference.
    EXPECT_NE(protocol.find("Trizeni sk03.dta       pocet:     12"), std::string::npos);
    EXPECT_NE(protocol.find("Trizeni sk03.dta OK    pocet:     11"), std::string::npos);
}

TEST_F(ItemRegisterTest, AMissingStateFileIsCreatedAfterOneQuestion) {
    std::filesystem::remove(Data("sk02.dta"));
    WriteItems({TestItem("00100", "000000001", "Hora", 5)});
    log.Answers = {true};
    tHeadless ui;
    SetMessageSink(&log);
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Prům. cena"_cp)) << ui.Dump(); }).Key(vkEscape);
    UpdateStockItems();
    int questions = 0;
    // rfind with position 0 matches only at the start of the line, so each logged question adds
    // one.
    for (const std::string& line : log.Log) questions += line.rfind("ask: ", 0) == 0;
    EXPECT_EQ(questions, 1);
    tWarehouseState state;
    std::string bytes = ReadBytes("sk02.dta");
    // The size must match before the memcpy below, which would otherwise read past the end of a
    // short file.
    ASSERT_EQ(bytes.size(), sizeof state);
    std::memcpy(&state, bytes.data(), sizeof state);
    EXPECT_EQ(state.Valuation.Get(), "A");
    EXPECT_EQ(state.ClosingNo.Get(), "001");
    EXPECT_EQ(Job("SKPRUM"), "A");
}

}  // namespace
