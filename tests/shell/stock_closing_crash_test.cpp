// The month-end closing killed at every step: a new process finds the period as it was before
// the closing (killed before the commit; a new closing then gives what an uninterrupted one
// gives) or the closing complete (killed from the commit on), never a mixture.
#include "tests/shell/stock_closing_fixture.h"

#include "framework/merge_sort.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

#include <signal.h>
#include <sys/resource.h>

namespace {

using tPoint = std::pair<tSwitchPoint, int>;

// A point of its own, after SKUZ is set: inside the sort of the stock-card entries, once it has
// written its first run (of two records) to its work file.
constexpr auto kInTheSort = tClosingStep(kClosingListingPrinted + 1);

void KillAt(std::optional<tPoint> point) {
    if (!point) return SetFileSwitchHook({});
    if (*point == tPoint{tSwitchPoint::RunStep, kInTheSort})
        return SetFileSwitchHook([](tSwitchPoint at, int index) {
            if (at == tSwitchPoint::RunStep && index == kClosingMarked)
                SetSortTestHooks(2, [](int32_t) { ::_exit(kCrashedExit); });
        });
    SetFileSwitchHook([point](tSwitchPoint at, int index) {
        if (at == point->first && index == point->second) ::_exit(kCrashedExit);
    });
}

class StockClosingCrashTest : public StockClosingTest {
protected:
    // Every file of the data folder, master.job included, to start each case again.
    std::map<std::string, std::string> AllFiles() { return FolderFiles(Data); }
    void Restore(const std::map<std::string, std::string>& files) {
        RestoreFolder(Data, files);
        for (const char* name : {"sk03.uzv", "sk04.wrk"}) fs::remove(Start / name);
    }
    // The closing from the menu in a workstation of its own, killed at the point when given.
    int Close(std::optional<tPoint> point) {
        // Every run starts from the menus' first lines, not from where the last one left them.
        fs::remove(Start / "par" / "VYBER.IDX");
        return ExitStatusOf(StartWorkstation("01", [&] {
            SetClock(&Ui().Clock);  // the script's events run on the front end's own clock
            KillAt(point);
            CloseFromMenu(false);
            Ui().Key(vkEscape);
            return Run() == kExitNormal;
        }));
    }
    // The closing from the menu with the power cut of the plan.
    int CloseCut(const tPowerCutPlan& plan) {
        fs::remove(Start / "par" / "VYBER.IDX");
        return RunWithPowerCut("01", plan, [&] {
            SetClock(&Ui().Clock);
            CloseFromMenu(false);
            Ui().Key(vkEscape);
            return Run() == kExitNormal;
        });
    }
    // A new start of the program, killed in its recovery at the point when given.
    int Restart(std::optional<tPoint> point = std::nullopt) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            SetClock(&Ui().Clock);
            KillAt(point);
            return Run() == kExitNormal;
        }));
    }
};

TEST_F(StockClosingCrashTest, EveryStepLeavesThePeriodOrTheClosing) {
    std::map<std::string, std::string> fixture = AllFiles();
    std::map<std::string, std::string> before = DataFiles();
    ASSERT_EQ(Close(std::nullopt), 0);
    std::map<std::string, std::string> after = DataFiles();
    ASSERT_EQ(after.at("SKCUZ"), "005");

    std::vector<tPoint> points;
    for (int step : {kClosingGuarded, kClosingLocked, kClosingMarked, kInTheSort, kClosingEntriesBuilt,
                     kClosingSummaryPrinted, kClosingCardsPrinted, kClosingListingPrinted})
        points.push_back({tSwitchPoint::RunStep, step});
    for (int file = 0; file < 8; ++file) points.push_back({tSwitchPoint::RunStep, kClosingStagedFile + file});
    points.push_back({tSwitchPoint::Staged, 0});
    points.push_back({tSwitchPoint::Committed, 0});
    for (int rename = 0; rename < 8; ++rename) points.push_back({tSwitchPoint::Renamed, rename});
    points.push_back({tSwitchPoint::TailDone, 0});

    for (const tPoint& point : points) {
        SCOPED_TRACE(static_cast<int>(point.first) * 100 + point.second);
        Restore(fixture);
        ASSERT_EQ(Close(point), kCrashedExit);
        ASSERT_EQ(Restart(), 0);
        bool committed = point.first != tSwitchPoint::RunStep && point.first != tSwitchPoint::Staged;
        std::map<std::string, std::string> found = DataFiles();
        EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
        if (committed) {
            EXPECT_EQ(found, after);
            EXPECT_NE(Protocol().find("Dokončení uzávěrky 004 po havárii"_cp), std::string::npos);
            continue;
        }
        bool marked = point.first != tSwitchPoint::RunStep || point.second >= kClosingMarked;
        std::map<std::string, std::string> expected = before;
        expected["SKUZ"] = marked ? "A" : "";
        EXPECT_EQ(found, expected);
        ASSERT_EQ(Close(std::nullopt), 0);
        EXPECT_EQ(DataFiles(), after);
    }
}

TEST_F(StockClosingCrashTest, ARecoveryKilledIsFinishedByTheNext) {
    ASSERT_EQ(Close(std::nullopt), 0);
    std::map<std::string, std::string> after = DataFiles();
    TearDown();
    SetUp();
    ASSERT_EQ(Close(tPoint{tSwitchPoint::Renamed, 2}), kCrashedExit);
    ASSERT_EQ(Restart(tPoint{tSwitchPoint::Renamed, 5}), kCrashedExit);
    ASSERT_EQ(Restart(), 0);
    EXPECT_EQ(DataFiles(), after);
    EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
}

// The closing cut by a power cut: after the new start the period is as it was (a closing once
// more then closes it) or closed, never a mixture. Its syncs: two work files of the start folder
// and the folder after each (1-4), the eight staged files (5-12), the commit record and the data
// folder (13, 14), the tail's master.job and data folder (15, 16), the data folder once the
// record is gone (17); the cuts take one of each kind, and the end (18). The new start after the
// first cut that leaves the commit record is cut at each of its own syncs too.
TEST_F(StockClosingCrashTest, EveryPowerCutLeavesThePeriodOrTheClosing) {
    std::map<std::string, std::string> before = DataFiles();
    tFolderTree fixture = SaveFolderTree(Root);
    ASSERT_EQ(Close(std::nullopt), 0);
    std::map<std::string, std::string> after = DataFiles();
    PutFolderTree(Root, fixture);
    auto restartCut = [&](int cut) {
        return RunWithPowerCut("01", {{Root}, cut, {}, {}}, [&] {
            SetClock(&Ui().Clock);
            return Run() == kExitNormal;
        });
    };
    auto judged = [&](int) {
        ASSERT_EQ(Restart(), 0);
        std::map<std::string, std::string> found = DataFiles();
        EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
        if (found == after) return;
        std::map<std::string, std::string> expected = before;
        expected["SKUZ"] = found["SKUZ"];
        EXPECT_EQ(found, expected);
        ASSERT_EQ(Close(std::nullopt), 0);
        EXPECT_EQ(DataFiles(), after);
    };
    bool recoveriesCut = false;
    int trials = 0;
    const std::vector<int> cuts = {1, 2, 5, 12, 13, 14, 15, 16, 17, 18};
    trials += SweepPowerCuts(Root, cuts, [&](int cut) { return CloseCut({{Root}, cut, {}, {}}); }, [&](int cut) {
        if (!recoveriesCut && fs::exists(Data / ("~" + std::string(kClosingSwitch) + ".swr"))) {
            recoveriesCut = true;
            trials += SweepPowerCuts(Root, {}, restartCut, judged);
        }
        judged(cut);
    });
    EXPECT_TRUE(recoveriesCut);
    RecordProperty("trials", trials);
}

// The closing killed before each rename of a whole-file replacement it makes: after the new
// start (and the closing once more, when it was cut off before its commit) no temporary of it
// is left, and another workstation's temporary, in progress meanwhile, is.
TEST_F(StockClosingCrashTest, NoTemporaryOfAKilledClosingOutlivesItsRecovery) {
    std::map<std::string, std::string> fixture = AllFiles();
    ASSERT_EQ(Close(std::nullopt), 0);
    std::map<std::string, std::string> after = DataFiles();
    int renames = 0;
    for (;; ++renames) {
        SCOPED_TRACE(renames);
        Restore(fixture);
        tReplacementFile other;  // a code list that another workstation is sorting
        ASSERT_EQ(other.Create(DataPath("CI10.DTA")), 0);
        fs::remove(Start / "par" / "VYBER.IDX");  // from the menus' first lines, as Close does
        int status = ExitStatusOf(StartWorkstation("01", [&] {
            SetClock(&Ui().Clock);
            KillBeforeRename(renames);
            CloseFromMenu(false);
            Ui().Key(vkEscape);
            return Run() == kExitNormal;
        }));
        if (status == 0) break;  // the closing makes fewer replacements
        ASSERT_EQ(status, kCrashedExit);
        ASSERT_EQ(Restart(), 0);
        auto settled = [&] {
            std::map<std::string, std::string> files = DataFiles();
            std::erase_if(files, [](const auto& file) { return file.first.rfind(".ravoro-", 0) == 0; });
            return files;
        };
        if (settled() != after) {
            ASSERT_EQ(Close(std::nullopt), 0);  // cut off before its commit: the closing once more
        }
        EXPECT_EQ(settled(), after);
        std::vector<std::string> left = ReplacementTemporaries(Root);
        ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
        EXPECT_EQ(left[0].rfind("DATA/.ravoro-CI10.DTA-", 0), 0u) << left[0];
    }
    EXPECT_GE(renames, 3) << "the closing's journal, its snapshot and its commit record at least";
}

// A closing cut off after SKUZ was set leaves the reports of the open period refused.
TEST_F(StockClosingCrashTest, AClosingCutOffRefusesTheTurnoverSummary) {
    ASSERT_EQ(Close(tPoint{tSwitchPoint::RunStep, kClosingCardsPrinted}), kCrashedExit);
    EXPECT_EQ(Job("SKUZ"), "A");
    Ui().Click("UZSEST").Key(vkEnter).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("warning: "s + "Opakovaní skladové uzávěrky po přerušení"_cp));
}

// A write that fails while the archive is staged (the disk full) changes nothing of the data
// folder and clears SKUZ.
TEST_F(StockClosingCrashTest, AFullDiskWhileStagingLeavesThePeriod) {
    std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
    for (int k = 0; k < 20; ++k) items.push_back(ClosingItem("00000010" + std::to_string(k % 10), 1));
    WriteBytes(Data / "sk03.dta", Bytes(items));
    std::map<std::string, std::string> before = DataFiles();
    int status = ExitStatusOf(StartWorkstation("01", [&] {
        SetClock(&Ui().Clock);
        // From here on no file may grow past 4096 bytes: master.job (3600) still can, the staged
        // copy of the 26 items (5616) cannot.
        SetFileSwitchHook([](tSwitchPoint at, int index) {
            if (at != tSwitchPoint::RunStep || index != kClosingListingPrinted) return;
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        CloseFromMenu(false);
        Ui().Key(vkEscape);
        return Run() == kExitNormal && Logged("warning: "s + "Uzávěrka skladů nebyla provedena"_cp);
    }));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(DataFiles(), before);
    EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
}

}  // namespace
