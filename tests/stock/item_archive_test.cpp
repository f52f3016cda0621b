/*
 * Moves items between the item file and its archive sk04.dta, compares the keys in both files
 * afterwards, and counts what the living stock list shows. The keys are scripted on a tHeadless
 * before the call under test, which plays them; messages land in the shared log. Each test writes
 * its own items first, so the expected key lists are complete.
 */
#include "stock/item_archive.h"
#include "stock/item_lookup.h"

#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

namespace {

class ItemArchiveTest : public tStockTest {};

TEST_F(ItemArchiveTest, OnlyItemsWithoutStockGoToTheArchive) {
    WriteItems({TestItem("00100", "000000001", "Hora", 5), TestItem("00100", "000000002", "Pryč"_cp, 0.005),
                TestItem("00100", "000000003", "Zbytek", 0.01)});
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkHome).Key(vkDown).Key(vkInsert).Key(vkInsert).Key(vkEscape);
    MoveItemsToArchive();
    // Items 2 and 3 were marked, but only 2 left: 0.005 counts as no stock and 0.01 as stock. Esc
    // ends the marking and still moves what is marked.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000001", "00100000000003"}));
    EXPECT_EQ(Keys("sk04.dta"), (std::vector<std::string>{"00100000000002"}));
    EXPECT_EQ(ReadItems("sk04.dta")[0].MovedFlag.Get(), " ") << "the archive keeps the item as it was";
    EXPECT_EQ(Job("SKSAHN"), "A");
}

TEST_F(ItemArchiveTest, EnterWithoutMarksTakesTheCurrentItemAndEscTakesNone) {
    for (uint16_t key : {vkEscape, vkEnter}) {
        WriteItems({TestItem("00100", "000000001", "A"), TestItem("00100", "000000002", "B")});
        // Each turn starts without an archive, so an item moved in one turn cannot meet the next
        // one; remove() accepts a missing file.
        std::filesystem::remove(Data("sk04.dta"));
        tHeadless ui;
        SetMessageSink(&log);
        ui.Key(key);
        MoveItemsToArchive();
        EXPECT_EQ(Keys().size(), key == vkEnter ? 1u : 2u);
    }
}

TEST_F(ItemArchiveTest, ReturnedItemsRejoinTheFileUnlessTheirKeyIsBack) {
    WriteItems({TestItem("00100", "000000001", "A"), TestItem("00100", "000000005", "E")});
    WriteItems({TestItem("00100", "000000003", "C"), TestItem("00100", "000000005", "E znovu")}, "sk04.dta");
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkEscape);
    ReturnItemsFromArchive();
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000001", "00100000000003", "00100000000005"}));
    // Item 5 was marked too, but its key is already in the item file. It stays in the archive
    // without a moved flag, and the log names it.
    EXPECT_EQ(Keys("sk04.dta"), (std::vector<std::string>{"00100000000005"}));
    EXPECT_EQ(ReadItems("sk04.dta")[0].MovedFlag.Get(), " ");
    EXPECT_TRUE(Logged("00100/000000005"));
}

TEST_F(ItemArchiveTest, NothingMovesWhileAnotherWorkstationHasTheItems) {
    // The item has no stock, so nothing but the other holder keeps it from moving.
    WriteItems({TestItem("00100", "000000001", "A", 0)});
    tOtherHolder other;
    ASSERT_TRUE(other.Held);
    {
        tHeadless ui;
        SetMessageSink(&log);
        MoveItemsToArchive();
        ReturnItemsFromArchive();
    }
    ASSERT_TRUE(other.Let());
    EXPECT_EQ(Keys().size(), 1u);
    EXPECT_TRUE(Logged("Ve skladech pracuje R 02"_cp));
    EXPECT_TRUE(Logged(" -> nelze provést"_cp));
}

TEST_F(ItemArchiveTest, LivingStockKeepsItemsMovedSinceTheDateAsYymmdd) {
    tStockItem recent = TestItem("00100", "000000001", "Nedávno"_cp);
    recent.LastIssue.Set("150311");
    tStockItem old = TestItem("00100", "000000002", "Dávno"_cp);
    old.LastReceipt.Set("010105");
    tStockItem century = TestItem("00100", "000000003", "Devadesátky"_cp);
    century.LastReceipt.Set("311299");
    WriteItems({recent, old, century});
    tHeadless ui;
    SetMessageSink(&log);
    int shown = 0;
    ui.Key(vkF2).Do([&] { shown = fSK3().RecordCount; }).Key(vkEscape);
    ShowLivingStock();
    // The fields hold ddmmyy and are compared as yymmdd: 150311 becomes 110315 and stays, 010105
    // becomes 050101 and drops out, 311299 becomes 991231 and stays.
    EXPECT_EQ(shown, 2) << "1999 reads as 99, after 10";

    WriteItems({recent, old});
    tHeadless again;
    SetMessageSink(&log);
    again.Key('A', ssCtrl).Text("1.1.2012").Key(vkF2).Do([&] { shown = fSK3().RecordCount; }).Key(vkEscape);
    ShowLivingStock();
    // From 120101 on, neither 110315 nor 050101 qualifies, so this 2 is the full file, not a
    // filtered count.
    EXPECT_EQ(shown, 2) << "no item qualifies: the whole copy";
}

}  // namespace
