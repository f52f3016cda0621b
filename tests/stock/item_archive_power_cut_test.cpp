// The moves of items to their archive and back cut off by a power cut before each of their syncs
// and after their end, with nothing, the item file, the archive, master.job or the data folder's
// names written back early. Whatever the cut kept, after the next start's recovery every item is
// live in exactly one of the two files, all as before the move or all as after it, with its card
// whole and found by its key in the lookup of its file, and no temporary of the move is left.
#include "stock/item_archive.h"
#include "stock/item_lookup.h"

#include "platform/ui/headless.h"
#include "stock_fixture.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Where each item is live (not marked "Z"), by its key: "sk03.dta" or "sk04.dta".
using tPlaces = std::map<std::string, std::string>;

struct tMoveRun {
    const char* Name;
    std::function<void(tHeadless&)> Keys;  // the marks the user makes
    std::function<void()> Run;
    tPlaces Before, After;
};

constexpr const char* kItems = "sk03.dta";
constexpr const char* kArchive = "sk04.dta";

const tMoveRun kMoveRuns[] = {
    {"to_archive", [](tHeadless& ui) { ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkInsert).Key(vkEscape); },
     MoveItemsToArchive,
     {{"00100000001001", kItems}, {"00100000001002", kItems}, {"00100000001003", kItems},
      {"00100000000900", kArchive}, {"00100000000950", kArchive}},
     {{"00100000001001", kArchive}, {"00100000001002", kItems}, {"00100000001003", kArchive},
      {"00100000000900", kArchive}, {"00100000000950", kArchive}}},
    {"from_archive", [](tHeadless& ui) { ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkEscape); },
     ReturnItemsFromArchive,
     {{"00100000001001", kItems}, {"00100000001002", kItems}, {"00100000001003", kItems},
      {"00100000000900", kArchive}, {"00100000000950", kArchive}},
     {{"00100000001001", kItems}, {"00100000001002", kItems}, {"00100000001003", kItems},
      {"00100000000900", kItems}, {"00100000000950", kItems}}},
};

class ItemArchivePowerCutTest : public tStockTest, public ::testing::WithParamInterface<tMoveRun> {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        gUserCode = "04";  // the next start; the moves run as workstation 01
        WriteItems({TestItem("00100", "000001001", "Šroub M6"_cp, 0), TestItem("00100", "000001002", "Matice", 5),
                    TestItem("00100", "000001003", "Podložka"_cp, 0)});
        WriteItems({TestItem("00100", "000000900", "Archivní"_cp, 0), TestItem("00100", "000000950", "Stará"_cp, 0)},
                   kArchive);
        for (const char* file : {kItems, kArchive})
            for (const tStockItem& item : ReadItems(file)) Cards[StockKey(&item)] = CardOf(item);
    }

    static std::string CardOf(const tStockItem& item) {
        return std::string(reinterpret_cast<const char*>(&item), sizeof item);
    }

    // The next start's recovery, then where each item is live; an item live twice, a card that
    // differs from the item's before the move, a key the lookup of its file does not find or a
    // temporary left fails the trial.
    tPlaces NextStart() {
        RecoverInterruptedItemMove();
        tPlaces places;
        for (const char* file : {kItems, kArchive}) {
            TfSK3& lookup = fSK3();
            lookup.OpenItemFile(file);
            for (const tStockItem& item : ReadItems(file)) {
                if (item.MovedFlag.Get() == "Z") continue;
                std::string key = StockKey(&item);
                EXPECT_TRUE(places.emplace(key, file).second) << key << " live twice";
                EXPECT_EQ(CardOf(item), Cards[key]) << key << " in " << file;
                EXPECT_GE(lookup.FindItem(key), 1) << key << " not found in " << file;
            }
            lookup.CloseList();
        }
        for (const auto& entry : fs::directory_iterator(folder / "DATA"))
            EXPECT_NE(entry.path().filename().string().rfind("~SKA", 0), 0u) << entry.path();
        EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
        return places;
    }

    int Sweep(const tMoveRun& run) {
        auto move = [&] {
            tHeadless ui;
            tRecordingMessages messages;
            SetMessageSink(&messages);
            run.Keys(ui);
            run.Run();
            return ui.ScriptDone() && messages.Log.empty();
        };
        tFolderTree fixture = SaveFolderTree(folder);
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", move)), 0);
        EXPECT_EQ(NextStart(), run.After);
        PutFolderTree(folder, fixture);
        int trials = 0;
        for (const char* kept : {"", kItems, kArchive, "master.job", "names"}) {
            SCOPED_TRACE(*kept ? std::string(kept) + " written back early" : std::string("nothing written back early"));
            tPowerCutPlan plan{{folder}, 0, {}, {}};
            if (std::string(kept) == "names") plan.KeepLatest = folder / "DATA";
            else if (*kept) plan.KeepLatest = Data(kept);
            trials += SweepPowerCuts(
                folder, {},
                [&](int cut) {
                    plan.CutAt = cut;
                    return RunWithPowerCut("01", plan, move);
                },
                [&](int cut) {
                    tPlaces found = NextStart();
                    EXPECT_TRUE(found == run.Before || found == run.After)
                        << "neither as before the move nor as after it, cut " << cut;
                });
        }
        return trials;
    }

    std::map<std::string, std::string> Cards;
};

TEST_P(ItemArchivePowerCutTest, EveryCutLeavesEachItemLiveInExactlyOneFile) {
    EXPECT_EQ(NextStart(), GetParam().Before);
    RecordProperty("trials", Sweep(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Moves, ItemArchivePowerCutTest, ::testing::ValuesIn(kMoveRuns),
                         [](const ::testing::TestParamInfo<tMoveRun>& info) { return std::string(info.param.Name); });

}  // namespace
