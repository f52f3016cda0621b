// The register's leave sorts sk03.dta in place of the old file and builds its four sort indexes
// anew. A kill or a power cut at any step of it must leave every item found by its key, no key
// twice, no index that shows the items of another order (Alt+F1 .. F4 in the register, the
// picker's name column), and after the next start and leave the name order listing every item
// in order, with nothing of the run's temporaries left.
#include "stock/item_register.h"

#include "framework/sort_index_file.h"
#include "platform/ui/headless.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/run_leftovers.h"
#include "stock/item_file_sort.h"
#include "stock/item_lookup.h"
#include "register_fixture.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::string NameKey(const tStockItem& item) { return CzechSortKey(Padded(item.Name1)) + Padded(item.Warehouse); }

std::vector<tStockItem> ItemsIn(const std::string& bytes) {
    std::vector<tStockItem> items;
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize)
        items.push_back(StockItemFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return items;
}

// The records an index shows first (entries 1..count): "" when each is a record of the file,
// none twice, and an index of names lists them in name order; otherwise what is wrong.
std::string IndexFault(const std::function<int32_t(int)>& recordAt, int count, const std::vector<tStockItem>& items,
                       bool byName) {
    std::set<int32_t> seen;
    std::string last;
    for (int p = 1; p <= count; ++p) {
        int32_t record = recordAt(p);
        if (record < 1 || record > static_cast<int32_t>(items.size()) || !seen.insert(record).second)
            return "position " + std::to_string(p) + " shows record " + std::to_string(record);
        if (!byName) continue;
        std::string key = NameKey(items[static_cast<std::size_t>(record - 1)]);
        if (key < last) return "position " + std::to_string(p) + " out of name order";
        last = key;
    }
    return {};
}

// What the indexes in use of a window show.
std::string WindowIndexFault(const TfRol& window, const std::vector<tStockItem>& items) {
    for (std::size_t k = 1; k <= 4; ++k) {
        if (window.SortIndexState[k] <= 0) continue;
        const tSortIndexFile& index = window.SortIndexFiles[k];
        std::string fault = IndexFault([&](int p) { return index.Entry(p).Record; }, window.SortIndexState[k], items, k == 1);
        if (!fault.empty()) return "index " + std::to_string(k) + ": " + fault;
    }
    return {};
}

class ItemRegisterCrashTest : public ItemRegisterTest {
protected:
    // Seven items sorted with their indexes, one of them ("Aaa nova") added since the last sort
    // but one; then "Aab druha" added by another workstation, which the leave sorts in.
    void WriteFixture() {
        std::vector<tStockItem> items = {TestItem("00001", "000000001", "Kotva 10", 1),
                                         TestItem("00001", "000000002", "Šroub M8"_cp, 2),
                                         TestItem("00001", "000000003", "Šroub M8"_cp, 3),
                                         TestItem("00001", "000000004", "Matice M6", 4),
                                         TestItem("00001", "000000007", "Hmoždinka 8"_cp, 5),
                                         TestItem("00002", "000000001", "Podložka"_cp, 6),
                                         TestItem("00001", "000000005", "Aaa nova", 1)};
        WriteItems(items);
        SetJob("SK03", "    1");
        Leave();
        ASSERT_EQ(ReadBytes("sk03.dt1").size(), items.size() * 8);
        WriteBytes("sk03.dta", ReadBytes("sk03.dta") + ItemBytes(TestItem("00001", "000000006", "Aab druha", 1)));
        SetJob("SK03", "    1");
        Keys = {"00001000000001", "00001000000002", "00001000000003", "00001000000004", "00001000000005",
                "00001000000006", "00001000000007", "00002000000001"};
    }

    static void Leave() {
        tHeadless ui;
        ui.Key(vkEscape);
        UpdateStockItems();
    }

    // The next start as workstation 04: the start's recovery of the item file and its indexes,
    // then the register opened (every item looked up by its key, the indexes it uses checked, as
    // the picker's) and left. Then, from the files: the items sorted, each key once, and the
    // four indexes whole, the first in name order.
    void JudgeNextStart() {
        fs::path items = Data("sk03.dta");
        int status = ExitStatusOf(StartWorkstation("04", [&] {
            RemoveLeftoversOfFreeFiles("sk03.dta");
            RemoveSortIndexLeftovers();
            std::vector<tStockItem> onFile = ItemsIn(::ReadBytes(items));
            std::string fault;
            TfSK& form = fSK();
            form.OpenItemRegister();
            for (const tStockItem& item : onFile)
                if (fault.empty() && form.FindItemRecord(StockKey(&item)) < 1) fault = StockKey(&item) + " not found";
            if (fault.empty()) fault = WindowIndexFault(form, onFile);
            form.CloseList();
            TfSK3& picker = fSK3();
            picker.OpenItemFile("sk03.dta");
            if (fault.empty()) fault = WindowIndexFault(picker, onFile);
            picker.CloseList();
            if (!fault.empty()) {
                std::fprintf(stderr, "next start: %s\n", fault.c_str());
                return false;
            }
            Leave();
            return true;
        }));
        EXPECT_EQ(status, 0) << "an item not found, or an index in use showing another order";
        std::vector<tStockItem> onFile = ReadItems();
        std::vector<std::string> keys;
        for (const tStockItem& item : onFile) keys.push_back(StockKey(&item));
        EXPECT_EQ(keys, Keys) << "every item once, in key order";
        for (char k : std::string("1234")) {
            std::string index = ReadBytes(std::string("sk03.dt") + k);
            EXPECT_EQ(index.size(), onFile.size() * 8) << "index " << k;
            EXPECT_EQ(IndexFault([&](int p) { return GetLe<int32_t>(index.data() + (p - 1) * 8); },
                                 static_cast<int>(index.size() / 8), onFile, k == '1'),
                      "")
                << "index " << k;
        }
        EXPECT_EQ(Job("SK03"), "");
        EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{});
    }

    // The leave killed at each point of kill (0, 1, ... until the leave ends first), each trial
    // judged; the number of trials.
    int KillSweep(const std::function<void(int n)>& kill) {
        std::map<std::string, std::string> fixture = FolderFiles(folder / "DATA");
        int trials = 0;
        for (int n = 0;; ++n) {
            SCOPED_TRACE("killed at " + std::to_string(n));
            RestoreFolder(folder / "DATA", fixture);
            int status = ExitStatusOf(StartWorkstation("02", [&] {
                kill(n);
                Leave();
            }));
            EXPECT_TRUE(status == 0 || status == kCrashedExit) << status;
            ++trials;
            JudgeNextStart();
            if (status != kCrashedExit || n > 100) break;
        }
        RestoreFolder(folder / "DATA", fixture);
        return trials;
    }

    std::vector<std::string> Keys;
};

TEST_F(ItemRegisterCrashTest, TheLeaveKilledAtEachRenameOrSyncLeavesEveryItemFoundAndNoStaleIndex) {
    WriteFixture();
    int renames = KillSweep([](int n) { KillBeforeRename(n); });
    int syncs = KillSweep([](int n) {
        SetSyncHook([n](tSyncKind, int, const std::string&) {
            static int seen = 0;
            if (seen++ == n) ::_exit(kCrashedExit);
        });
    });
    RecordProperty("kills at renames", renames);
    RecordProperty("kills at syncs", syncs);
    std::printf("kill trials: %d at renames, %d at syncs\n", renames, syncs);
}

TEST_F(ItemRegisterCrashTest, ThePowerCutAtEachSyncOfTheLeaveLeavesEveryItemFoundAndNoStaleIndex) {
    WriteFixture();
    int trials = 0;
    for (const std::string& kept : {std::string(), std::string("sk03.dta"), std::string("master.job"),
                                    std::string("sk03.dt1")}) {
        SCOPED_TRACE(kept.empty() ? std::string("nothing written back early") : kept + " written back early");
        tPowerCutPlan plan{{folder}, 0, kept.empty() ? fs::path() : Data(kept), {}};
        int run = SweepPowerCuts(
            folder, {},
            [&](int cut) {
                plan.CutAt = cut;
                return RunWithPowerCut("02", plan, [] { Leave(); });
            },
            [&](int) { JudgeNextStart(); });
        std::printf("power cuts, %s: %d trials\n", kept.empty() ? "nothing early" : kept.c_str(), run);
        trials += run;
    }
    RecordProperty("power cuts", trials);
}

// A kill leaves the temporary of the index it was writing; the next start removes it, unless
// the item file is held by another workstation (whose leave may be writing it now).
TEST_F(ItemRegisterCrashTest, TheStartRemovesTheTemporariesOfFreeIndexes) {
    WriteItems({TestItem("00001", "000000001", "Kotva 10", 1)});
    WriteBytes(".ravoro-sk03.dt1-4711-1.tmp", "half");
    WriteBytes(".ravoro-CI30.DT2-4711-1.tmp", "half");
    WriteBytes(".ravoro-org.dt9-4711-1.tmp", "not an index");
    WriteBytes(".ravoro-skn1h.001.ix1-4711-1.tmp", "half");
    {
        tOtherHolder other("sk03.dta");
        ASSERT_TRUE(other.Held);
        RemoveSortIndexLeftovers();
        EXPECT_EQ(ReplacementTemporaries(folder / "DATA"),
                  (std::vector<std::string>{".ravoro-org.dt9-4711-1.tmp", ".ravoro-sk03.dt1-4711-1.tmp"}));
    }
    RemoveSortIndexLeftovers();
    EXPECT_EQ(ReplacementTemporaries(folder / "DATA"), std::vector<std::string>{".ravoro-org.dt9-4711-1.tmp"});
}

}  // namespace
