// The move of an item to the archive cut off after its commit while a second workstation, in
// document entry since before the move, posts a receipt and adds an item: the second finds the
// move finished, and the first's restart keeps every change of the second, each item live once.
#include "stock/item_archive.h"
#include "stock/item_lookup.h"

#include "platform/ui/headless.h"
#include "runtime/file_switch.h"
#include "runtime/locks.h"
#include "second_workstation_writes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class CutItemMoveTest : public tPostingTest {
protected:
    void SetUp() override {
        tPostingTest::SetUp();
        WriteState(GoldenState());
        tStockItem nuts = Item456();
        nuts.Quantity = 3.0;
        nuts.PendingReceipt = 0.0;
        tStockItem screws = Item123();
        screws.PendingReceipt = 0.0;
        WriteItems({screws, nuts, TestItem("00001", "000000789", "Podložka"_cp, 0)});
        WriteItems({TestItem("00001", "000000900", "Archivní"_cp, 0)}, "sk04.dta");
        WriteSlots({});
    }
    void TearDown() override {
        SetFileSwitchHook({});
        tPostingTest::TearDown();
    }

    // The data files as in files, the lock table and the sessions kept: a crashed
    // workstation's locks are told from them.
    void PutBack(const std::map<std::string, std::string>& files) {
        for (const auto& [name, bytes] : DataFiles())
            if (!name.starts_with("FOT.")) std::filesystem::remove(Data(name));
        for (const auto& [name, bytes] : files)
            if (!name.starts_with("FOT.")) WriteBytes(name, bytes);
    }
    // Where each item is live, by its key; an item live twice fails the trial.
    std::map<std::string, std::string> LivePlaces() {
        std::map<std::string, std::string> places;
        for (const char* file : {"sk03.dta", "sk04.dta"})
            for (const tStockItem& item : ReadItems(file)) {
                if (item.MovedFlag.Get() == "Z") continue;
                EXPECT_TRUE(places.emplace(StockKey(&item), file).second) << StockKey(&item) << " live twice";
            }
        return places;
    }
    double QuantityOf(const std::string& key) {
        for (const tStockItem& item : ReadItems())
            if (StockKey(&item) == key && item.MovedFlag.Get() != "Z") return double(item.Quantity);
        return -1;
    }
};

TEST_F(CutItemMoveTest, TheSecondWorkstationsReceiptAndNewItemOutliveTheRestart) {
    struct Cut {
        tSwitchPoint Point;
        int Index;
    };
    // sk04.dta is renamed first, sk03.dta second.
    const std::vector<Cut> cuts{{tSwitchPoint::Committed, 0}, {tSwitchPoint::Renamed, 0}};
    std::map<std::string, std::string> fixture = DataFiles();
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(static_cast<int>(cut.Point) * 10 + cut.Index);
        PutBack(fixture);
        tSignal inEntry, moveCut;
        pid_t second = StartWorkstation("02", [&] {
            // In document entry before the move starts, and in it to the end.
            tFileLock warehouses(DataPath("SKxxx.DTA"), "");
            inEntry.Raise();
            if (!moveCut.Wait(20000)) return false;
            EnterAndPostReceipt("PR0042", "000000123", 5, 12.5);
            AppendItemInRegister(TestItem("00001", "000000555", "Nový"_cp, 1));
            return true;
        });
        ASSERT_TRUE(inEntry.Wait(20000));
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                      SetFileSwitchHook([&](tSwitchPoint point, int index) {
                          if (point == cut.Point && index == cut.Index) ::_exit(kCrashedExit);
                      });
                      tHeadless ui;
                      ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkInsert).Key(vkEscape);
                      MoveItemsToArchive();
                  })),
                  kCrashedExit);
        moveCut.Raise();
        ASSERT_EQ(ExitStatusOf(second), 0);
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [] { RecoverInterruptedItemMove(); })), 0);
        EXPECT_EQ(LivePlaces(), (std::map<std::string, std::string>{{"00001000000123", "sk03.dta"},
                                                                     {"00001000000456", "sk03.dta"},
                                                                     {"00001000000555", "sk03.dta"},
                                                                     {"00001000000789", "sk04.dta"},
                                                                     {"00001000000900", "sk04.dta"}}));
        EXPECT_EQ(QuantityOf("00001000000123"), 15.0) << "the receipt of 5 kept";
        ASSERT_EQ(Headers().size(), 1u);
        EXPECT_EQ(Headers()[0].DocNo.Get(), "PR0042");
        EXPECT_FALSE(SwitchLeftovers("SKA"));
    }
}

}  // namespace
