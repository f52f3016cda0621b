// The item register's changes cut off by a power cut: a new item, a changed item number and an
// item moved to the archive, each with its leave's sort, cut before each of its syncs, with
// nothing, sk03.dta or the data folder's master.job written back early. Whatever the cut kept,
// the next start finds every item on file by its key, holds no key twice, and its leave puts the
// file in key order, with the items as before the change or as after it.
#include "stock/item_archive.h"
#include "stock/item_register.h"

#include "editor_fixture.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

struct tItemRun {
    const char* What;
    const char* Trials;  // the name its number of trials is recorded under
    std::function<void(tHeadless&)> Run;
};

class ItemRegisterPowerCutTest : public ItemEditorTest {
protected:
    void SetUp() override {
        ItemEditorTest::SetUp();
        WriteItems({TestItem("00100", "000000150", "Existující"_cp, 4), TestItem("00100", "000000160", "Prázdná"_cp, 0),
                    TestItem("00200", "000000001", "Zboží"_cp, 1), TestItem("00200", "000000010", "Deset", 1),
                    TestItem("00200", "000000020", "Dvacet", 1)});
        SetJob("SK03", "");
    }

    tPowerCutPlan Plan(int cutAt, const std::string& keepLatest = {}) {
        return {{folder}, cutAt, keepLatest.empty() ? fs::path() : Data(keepLatest), {}};
    }

    static bool Change(const tItemRun& run) {
        tHeadless ui;
        tRecordingMessages messages;
        SetMessageSink(&messages);
        run.Run(ui);
        return ui.ScriptDone();
    }

    // The next start, as workstation 04: no key twice on file, the register finding every item
    // on file by its key, then its leave. What failed is in judged.txt; the keys after the leave.
    std::vector<std::string> NextStart() {
        fs::path verdict = folder / "judged.txt";
        fs::remove(verdict);
        int status = ExitStatusOf(StartWorkstation("04", [&] {
            tHeadless ui;
            tRecordingMessages messages;
            SetMessageSink(&messages);
            auto fail = [&](const std::string& why) {
                std::ofstream(verdict) << why;
                return false;
            };
            std::vector<std::string> keys = Keys();
            if (std::set<std::string>(keys.begin(), keys.end()).size() != keys.size()) return fail("a key twice");
            TfSK& items = fSK();
            items.LookupOnly = true;
            items.OpenItemRegister();
            for (const std::string& key : keys)
                if (items.FindItemRecord(key) < 1) return fail("not found: " + key);
            items.CloseList();
            ui.Key(vkEscape);
            UpdateStockItems();
            keys = Keys();
            if (!std::is_sorted(keys.begin(), keys.end())) return fail("not in key order after the leave");
            return true;
        }));
        EXPECT_EQ(status, 0) << (fs::exists(verdict) ? ReadBytes(verdict) : std::string());
        return Keys();
    }

    // The run cut before each of its syncs and after its end, then the same with each file
    // written back early; each trial judged as the next start finds it. The number of trials.
    int Sweep(const tItemRun& run) {
        tFolderTree fixture = SaveFolderTree(folder);
        std::vector<std::string> before = NextStart();
        PutFolderTree(folder, fixture);
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] { return Change(run); })), 0);
        std::vector<std::string> after = NextStart();
        EXPECT_NE(after, before);
        PutFolderTree(folder, fixture);
        int trials = 0;
        for (const char* kept : {"", "sk03.dta", "master.job"}) {
            SCOPED_TRACE(*kept ? std::string(kept) + " written back early" : std::string("nothing written back early"));
            trials += SweepPowerCuts(
                folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), [&] { return Change(run); }); },
                [&](int) {
                    std::vector<std::string> found = NextStart();
                    EXPECT_TRUE(found == before || found == after) << "neither as before the change nor as after it";
                    for (const std::string& left : ReplacementTemporaries(folder / "DATA"))
                        EXPECT_EQ(left.find("sk03.dta"), std::string::npos) << left;
                });
        }
        return trials;
    }
};

// Each run is a test of its own, so the three sweeps run side by side.
const tItemRun kItemRuns[] = {
    {"a new item before the items appended last", "new_item_trials",
     [](tHeadless& ui) {
         NewItem(ui, "200", "5", "1").Key(vkF2).Key(vkEscape);
         UpdateStockItems();
     }},
    {"an item number changed to one before the items appended last", "changed_key_trials",
     [](tHeadless& ui) {
         ui.Key(vkHome).Key(vkDown).Key(vkDown).Key(vkSpace);
         Type(ui, "15").Key(vkF2).Key(vkEscape);
         RenumberStockItems();
     }},
    {"an item moved to the archive", "deletion_trials",
     [](tHeadless& ui) {
         ui.Key(vkHome).Key(vkDown).Key(vkEnter);
         MoveItemsToArchive();
     }},
};

class ItemRegisterPowerCutRuns : public ItemRegisterPowerCutTest, public ::testing::WithParamInterface<tItemRun> {};

TEST_P(ItemRegisterPowerCutRuns, EveryCutOfTheRegistersChangesLeavesEachItemFoundOnce) {
    SCOPED_TRACE(GetParam().What);
    RecordProperty(GetParam().Trials, Sweep(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Changes, ItemRegisterPowerCutRuns, ::testing::ValuesIn(kItemRuns),
                         [](const ::testing::TestParamInfo<tItemRun>& info) {
                             std::string trials = info.param.Trials;
                             return trials.substr(0, trials.find("_trials"));
                         });

}  // namespace
