// The stock rebuild and the storno of marked documents killed at each step: a new process finds
// the old files or the new ones, never a mixture, and no temporary of the killed run.
#include "backup/toolbox/document_stornos.h"
#include "backup/toolbox/stock_rebuild.h"
#include "backup/toolbox/toolbox_kit.h"
#include "runtime/file_switch.h"
#include "runtime/host_file.h"
#include "stock_rebuild_fixture.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

using tPoint = std::pair<tSwitchPoint, int>;

void KillAt(std::optional<tPoint> point) {
    if (!point) return SetFileSwitchHook({});
    SetFileSwitchHook([point](tSwitchPoint at, int index) {
        if (at == point->first && index == point->second) ::_exit(kCrashedExit);
    });
}

class ToolboxCrashTest : public RebuildTest {
protected:
    void SetUp() override {
        RebuildTest::SetUp();
        Items({RebuildItem("000000001", 16, 7, 112), RebuildItem("000000002", 6, 10.1, 60.6)});
        Items({RebuildItem("000000001", 10, 5, 50), RebuildItem("000000002", 10, 10, 100)}, "SKN3.004");
        Documents({{"100", "PR0001", "011209", "   ", {{"000000001", 3, 6, 18}}},
                   {"200", "VY0001", "021209", "   ", {{"000000002", 4, 10.1, 40.4}}}});
        Fixture = FolderFiles(Data);
    }
    // The data files that the runs change, by name.
    std::map<std::string, std::string> DataFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"}) files[name] = ReadBytes(Data / name);
        return files;
    }
    // The run in a workstation of its own, killed at the point when given.
    int RunKilled(std::optional<tPoint> point, const std::function<void()>& run) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            KillAt(point);
            Log.DefaultAnswer = true;
            run();
            return true;
        }));
    }
    // A new start: its recovery, then the whole store taken and let go.
    int Restart() {
        return ExitStatusOf(StartWorkstation("01", [] {
            RecoverInterruptedToolbox();
            tFileLock store(DataPath("SKxxx.DTA"), "W");
            return true;
        }));
    }
    static std::vector<std::string> Leftovers(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(".ravoro-", 0) == 0 || name.rfind("~", 0) == 0) names.push_back(name);
        }
        return names;
    }
    // Each point: killed there, a new start, then the files old or new as the point says; the run
    // once more then gives what an uninterrupted one gives, and leaves no temporary of the
    // killed one.
    void ExpectOldOrNew(const std::vector<std::pair<tPoint, bool>>& points, const std::function<void()>& run) {
        std::map<std::string, std::string> before = DataFiles();
        ASSERT_EQ(RunKilled(std::nullopt, run), 0);
        std::map<std::string, std::string> after = DataFiles();
        ASSERT_NE(after, before);
        for (const auto& [point, committed] : points) {
            SCOPED_TRACE(static_cast<int>(point.first) * 10000 + point.second);
            RestoreFolder(Data, Fixture);
            ASSERT_EQ(RunKilled(point, run), kCrashedExit);
            ASSERT_EQ(Restart(), 0);
            EXPECT_EQ(DataFiles(), committed ? after : before);
            EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{}) << "after the new start";
            ASSERT_EQ(RunKilled(std::nullopt, run), 0);  // the killed run's locks went with it
            EXPECT_EQ(DataFiles(), after);
            EXPECT_EQ(Leftovers(Data), std::vector<std::string>{});
        }
    }

    static std::set<fs::path> Entries(const fs::path& folder) {
        std::set<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(folder)) entries.insert(entry.path());
        return entries;
    }

    std::map<std::string, std::string> Fixture;
};

TEST_F(ToolboxCrashTest, TheRebuildLeavesTheOldItemsOrTheNew) {
    ExpectOldOrNew({{{tSwitchPoint::RunStep, kRebuildStaged}, false}, {{tSwitchPoint::RunStep, kRebuildCommitted}, true}},
                   [] { fSOS().Button("bAllInOne").Click(); });
}

// The backup of the rebuild goes to the disk while the new balances are worked out: killed then,
// it leaves the copy whole or not at all, and once the new item file is staged the copy is there.
TEST_F(ToolboxCrashTest, TheRebuildsBackupIsInPlaceBeforeTheNewItemsAreStaged) {
    std::string items = ReadBytes(Data / "sk03.dta");
    for (auto [step, inPlace] : std::vector<std::pair<int, bool>>{{kRebuildComputed, false}, {kRebuildStaged, true}}) {
        SCOPED_TRACE(step);
        RestoreFolder(Data, Fixture);
        std::set<fs::path> before = Entries(Start);
        // The backup's copy slow to take its name: the rebuild must wait for it before staging.
        auto run = [] {
            SetReplacementHook([](const std::string& target) {
                if (target.find("/DATA/") == std::string::npos) ::usleep(300000);
            });
            fSOS().Button("bAllInOne").Click();
        };
        ASSERT_EQ(RunKilled(tPoint{tSwitchPoint::RunStep, step}, run), kCrashedExit);
        std::set<fs::path> made = Entries(Start);
        for (const fs::path& old : before) made.erase(old);
        ASSERT_EQ(made.size(), 1u);
        fs::path copy = *made.begin() / "sk03.dta";
        if (inPlace || fs::exists(copy)) {
            EXPECT_EQ(ReadBytes(copy), items);
        }
        EXPECT_EQ(DataFiles().at("sk03.dta"), items);
        // A killed run's folder may be left empty, and the next run would take it again.
        fs::remove_all(*made.begin());
    }
}

// "All in one" cut by a power cut before each of its syncs: after the new start the items are the
// old ones (the run once more then gives the new ones) or the new ones, and the run's backup of
// the old ones is there once the new ones are. (The new items take the old ones' place by one
// rename: no cut leaves a recovery anything to finish.)
TEST_F(ToolboxCrashTest, EveryPowerCutOfAllInOneLeavesTheOldItemsOrTheNewWithTheirBackup) {
    std::string items = ReadBytes(Data / "sk03.dta");
    std::map<std::string, std::string> before = DataFiles();
    tFolderTree start = SaveFolderTree(Root);
    auto run = [] { fSOS().Button("bAllInOne").Click(); };
    ASSERT_EQ(RunKilled(std::nullopt, run), 0);
    std::map<std::string, std::string> after = DataFiles();
    PutFolderTree(Root, start);
    auto backups = [&] {
        std::vector<fs::path> made;
        // The backups are named by their time; the run's other new folders (its export's XLS) are not.
        auto timed = [](const std::string& name) {
            return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        for (const fs::path& entry : Entries(Start))
            if (!start.Folders.count(entry.filename().string()) && fs::is_directory(entry) &&
                timed(entry.filename().string()))
                made.push_back(entry);
        return made;
    };
    int trials = SweepPowerCuts(
        Root, {},
        [&](int cut) {
            return RunWithPowerCut("01", {{Root}, cut, {}, {}}, [&] {
                Log.DefaultAnswer = true;
                run();
            });
        },
        [&](int) {
            ASSERT_EQ(Restart(), 0);
            EXPECT_EQ(Leftovers(Data), std::vector<std::string>{});
            std::vector<fs::path> made = backups();
            if (DataFiles() == after) {
                ASSERT_EQ(made.size(), 1u);
                EXPECT_EQ(ReadBytes(made[0] / "sk03.dta"), items);
                return;
            }
            EXPECT_EQ(DataFiles(), before);
            for (const fs::path& folder : made) fs::remove_all(folder);  // the next run would take it again
            ASSERT_EQ(RunKilled(std::nullopt, run), 0);
            EXPECT_EQ(DataFiles(), after);
        });
    RecordProperty("trials", trials);
}

// "All in one" killed before each rename of a file it writes whole (the backup copy in its dated
// folder of the start folder, the item file): the new start leaves the old items or the new and
// no temporary of the killed run, in the data folder or in a backup folder.
TEST_F(ToolboxCrashTest, NoTemporaryOfAKilledRebuildOutlivesTheNextStart) {
    std::map<std::string, std::string> before = DataFiles();
    ASSERT_EQ(RunKilled(std::nullopt, [] { fSOS().Button("bAllInOne").Click(); }), 0);
    std::map<std::string, std::string> after = DataFiles();
    int kills = 0;
    for (;; ++kills) {
        SCOPED_TRACE(kills);
        RestoreFolder(Data, Fixture);
        int status = RunKilled(std::nullopt, [kills] {
            KillBeforeRename(kills);
            fSOS().Button("bAllInOne").Click();
        });
        if (status == 0) break;
        ASSERT_EQ(status, kCrashedExit);
        ASSERT_FALSE(ReplacementTemporaries(Root).empty());
        ASSERT_EQ(Restart(), 0);
        EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{});
        std::map<std::string, std::string> now = DataFiles();
        EXPECT_TRUE(now == before || now == after);
    }
    EXPECT_GE(kills, 2) << "the backup copy and the item file";
}

TEST_F(ToolboxCrashTest, TheMarkedStornoLeavesTheOldItemsAndHeadersOrTheNew) {
    auto run = [] {
        tToolboxGuard guard;
        if (guard.Begin("Storno označených dokladů"_cp, {"sk03.dta", "sk01h.dta"})) StornoMarked({2, 1});
    };
    ExpectOldOrNew({{{tSwitchPoint::Staged, 0}, false},
                    {{tSwitchPoint::Committed, 0}, true},
                    {{tSwitchPoint::Renamed, 0}, true},
                    {{tSwitchPoint::Renamed, 1}, true},
                    {{tSwitchPoint::TailDone, 0}, true}},
                   run);
}

}  // namespace
