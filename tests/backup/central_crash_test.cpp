// The central combine and the date conversion killed at each of their steps: the next central
// overview finds no item file and builds everything anew, the next conversion finishes the
// run, and both end in the bytes of a run never cut off.
#include "tests/backup/date_conversion_fixture.h"

#include "backup/central_stock.h"
#include "backup/date_conversion.h"
#include "runtime/file_switch.h"
#include "runtime/params.h"
#include "shell/menus.h"
#include "shell/routine_table.h"
#include "tests/runtime/workstations.h"

namespace {

// Installed inside the child process that StartWorkstation starts, so the test's own later runs
// are not cut. Only RunStep points count, since other switch points can carry the same index.
// _exit runs no destructors, so nothing tidies up on the way out.
void KillCentralRunAt(int step) {
    SetFileSwitchHook([step](tSwitchPoint point, int index) {
        if (point == tSwitchPoint::RunStep && index == step) ::_exit(kCrashedExit);
    });
}

// Equal arguments give equal bytes, so results can be compared whole. The small moduli force ties:
// for branch 7, records 0 and 10 are both warehouse 00001, item 000000007, and the names,
// nomenclatures and designations repeat too, which puts the order of equal entries to the test.
std::string CentralCrashItems(int branch, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("0000" + std::to_string(1 + i % 2));
        item.ItemNo.Set(std::string(8, '0') + std::to_string((i * 7 + branch) % 10));
        item.Name1.Set("Item " + std::to_string(i % 4));
        item.Nomenclature.Set("N" + std::to_string(i % 3));
        item.Designation.Set("D" + std::to_string(i % 5));
        item.Value = i * 1.23456 + branch;
        bytes.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    return bytes;
}

class CentralCrashTest : public DateConversionTest {
protected:
    // A missing file gets no entry, so a map of five entries means that all five exist.
    std::map<std::string, std::string> CentralFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : {"sk04c.wrk", "sk04c.wr1", "sk04c.wr2", "sk04c.wr3", "skrezc.wrk"})
            if (fs::exists(Start / name)) files[name] = ReadBytes(Start / name);
        return files;
    }
    void CentralOverviews() {
        // The key is queued before the call, because the menu has to be closed for the call to
        // return.
        Ui().Key(vkEscape);
        MenuSKCENT();
    }
};

TEST_F(CentralCrashTest, ACombineKilledAtEachStepIsRebuiltWholeByTheNextOverview) {
    WriteBytes(Data / "skc3.007", CentralCrashItems(7, 40));
    WriteBytes(Data / "skc3.012", CentralCrashItems(12, 30));
    WriteBytes(Data / "skrez3.007", "rez7");
    WriteBytes(Data / "skrez3.012", "rez12");
    ShellRoutines().CombineCentralStock = CombineCentralStock;
    CentralOverviews();
    std::map<std::string, std::string> whole = CentralFiles();
    ASSERT_EQ(whole.size(), 5u);
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        fs::remove(Start / "sk04c.wrk");
        pid_t pid = StartWorkstation("02", [step] {
            KillCentralRunAt(step);
            CombineCentralStock();
        });
        ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
        // The missing item file is what makes the next overview rebuild. It must be absent after
        // each of the five steps, or the overview would accept it beside indexes of another run.
        EXPECT_FALSE(fs::exists(Start / "sk04c.wrk"));
        CentralOverviews();
        EXPECT_EQ(CentralFiles(), whole);
        EXPECT_FALSE(fs::exists(Start / "sk05c.wrk"));
    }
    ShellRoutines().CombineCentralStock = nullptr;
}

// The combine killed before each rename of a file it writes whole: the next start removes every
// temporary it left in the start folder.
TEST_F(CentralCrashTest, NoTemporaryOfAKilledCombineOutlivesTheNextStart) {
    WriteBytes(Data / "skc3.007", CentralCrashItems(7, 40));
    WriteBytes(Data / "skrez3.007", "rez7");
    int kills = 0;
    // Run number kills dies before the rename of that index, counted from 0. Five files are
    // renamed, so runs 0 to 4 are killed, run 5 ends with status 0 and the loop stops at 5.
    for (;; ++kills) {
        SCOPED_TRACE(kills);
        int status = ExitStatusOf(StartWorkstation("02", [kills] {
            KillBeforeRename(kills);
            CombineCentralStock();
        }));
        if (status == 0) break;
        ASSERT_EQ(status, kCrashedExit);
        ASSERT_FALSE(ReplacementTemporaries(Start).empty());
        // Cleaning up in every round also keeps the check above honest: the temporaries it finds
        // are from this kill, not an earlier one.
        ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [] { RemoveCentralStockLeftovers(); })), 0);
        EXPECT_EQ(ReplacementTemporaries(Start), std::vector<std::string>{});
    }
    EXPECT_EQ(kills, 5) << "the sorted items, three indexes and the reservations";
}

TEST_F(CentralCrashTest, AConversionKilledBetweenFilesIsFinishedByTheNextRun) {
    std::map<std::string, std::string> old = Tree();
    ASSERT_TRUE(ConvertDatesToFourDigitYears());
    std::map<std::string, std::string> whole = Tree();
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        PutTree(old);
        pid_t pid = StartWorkstation("02", [step] {
            KillCentralRunAt(step);
            ConvertDatesToFourDigitYears();
        });
        ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
        EXPECT_EQ(GetReg(DataPath("KONVERZE.DTA"), "Rok2000SK"), "");
        // Even step 1 comes after something was changed, while the registry entry is still empty.
        // The next run therefore meets a half-converted tree and must not convert a finished file
        // twice.
        EXPECT_NE(Tree(), old);
        EXPECT_TRUE(ConvertDatesToFourDigitYears());
        EXPECT_EQ(Tree(), whole);
    }
}

}  // namespace
