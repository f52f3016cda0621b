// Both postings of generated documents killed at every point of their switch: the recovery of a
// new process leaves the data as before the posting (killed before the commit; a new posting
// then gives what an uninterrupted one gives) or as after it (killed after the commit).
#include "documents/waiting_set_origin.h"
#include "generated_posting_fixture.h"
#include "platform/ui/application.h"
#include "runtime/locks.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

#include <sys/wait.h>

namespace {

class GeneratedPostingCrashTest : public GeneratedPostingTest {
protected:
    // The posting in a workstation of its own, the date typed; killed at the point when given.
    int Post(const std::string& waitingSet, std::optional<std::pair<tSwitchPoint, int>> crash) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            if (crash)
                SetFileSwitchHook([crash](tSwitchPoint point, int index) {
                    if (point == crash->first && index == crash->second) ::_exit(kCrashedExit);
                });
            ui.Key('A', ssCtrl).Text("20.01.24").Key(vkEnter);
            if (waitingSet == "RM") PostGeneratedDocuments("ROZP");
            else AddGeneratedIssuesToStock();
        }));
    }
    // The same with the power cut of the plan.
    int PostCut(const std::string& waitingSet, const tPowerCutPlan& plan) {
        return RunWithPowerCut("01", plan, [&] {
            ui.Key('A', ssCtrl).Text("20.01.24").Key(vkEnter);
            if (waitingSet == "RM") PostGeneratedDocuments("ROZP");
            else AddGeneratedIssuesToStock();
        });
    }
    int Recover() { return ExitStatusOf(StartWorkstation("01", RecoverGeneratedPosting)); }
    // The files without the backup folders' traces: the posting in place names them by the time.
    std::map<std::string, std::string> Compared() {
        std::map<std::string, std::string> files = Files();
        files.erase("master.job");
        files["VYDEJKY"] = Job("VYDEJKY");
        return files;
    }
};

TEST_F(GeneratedPostingCrashTest, EveryPointOfBothPostings) {
    std::map<std::string, std::string> fixture = Files();
    for (const std::string waitingSet : {"PPV", "RM", "SK"}) {
        SCOPED_TRACE(waitingSet);
        Restore(fixture);
        SetJob("VYDEJKY", waitingSet);
        std::map<std::string, std::string> before = Compared();
        ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
        std::map<std::string, std::string> after = Compared();
        ASSERT_NE(after, before);
        // sk03, sk01h, sk01r and sk02 are renamed in this order.
        std::vector<std::pair<tSwitchPoint, int>> points = {{tSwitchPoint::Staged, 0},   {tSwitchPoint::Committed, 0},
                                                            {tSwitchPoint::Renamed, 0},  {tSwitchPoint::Renamed, 1},
                                                            {tSwitchPoint::Renamed, 2},  {tSwitchPoint::Renamed, 3},
                                                            {tSwitchPoint::TailDone, 0}};
        for (auto point : points) {
            SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
            Restore(fixture);
            SetJob("VYDEJKY", waitingSet);
            ASSERT_EQ(Post(waitingSet, point), kCrashedExit);
            ASSERT_EQ(Recover(), 0);
            bool committed = point.first != tSwitchPoint::Staged;
            EXPECT_EQ(Compared(), committed ? after : before);
            EXPECT_FALSE(SwitchLeftovers("PV"));
            if (!committed) {
                ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
                EXPECT_EQ(Compared(), after);
            }
        }
    }
}

// Both postings cut by a power cut before each of their syncs: after the recovery the data are as
// before the posting (a new posting then gives what an uninterrupted one gives) or as after it.
// The recovery after the first cut that leaves the commit record is cut at each of its syncs too.
TEST_F(GeneratedPostingCrashTest, EveryPowerCutLeavesTheDataBeforeOrAfter) {
    std::map<std::string, std::string> fixture = Files();
    int trials = 0;
    for (const std::string waitingSet : {"RM", "SK"}) {
        SCOPED_TRACE(waitingSet);
        Restore(fixture);
        SetJob("VYDEJKY", waitingSet);
        std::map<std::string, std::string> before = Compared();
        tFolderTree start = SaveFolderTree(folder);
        ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
        std::map<std::string, std::string> after = Compared();
        PutFolderTree(folder, start);
        auto judged = [&](int) {
            ASSERT_EQ(Recover(), 0);
            EXPECT_FALSE(SwitchLeftovers("PV"));
            if (Compared() == after) return;
            EXPECT_EQ(Compared(), before);
            ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
            EXPECT_EQ(Compared(), after);
        };
        auto recoveryCut = [&](int cut) { return RunWithPowerCut("01", {{folder}, cut, {}, {}}, RecoverGeneratedPosting); };
        bool recoveriesCut = false;
        trials += SweepPowerCuts(folder, {}, [&](int cut) { return PostCut(waitingSet, {{folder}, cut, {}, {}}); },
                                 [&](int cut) {
                                     if (!recoveriesCut && std::filesystem::exists(Data("~PV.swr"))) {
                                         recoveriesCut = true;
                                         trials += SweepPowerCuts(folder, {}, recoveryCut, judged);
                                     }
                                     judged(cut);
                                 });
        EXPECT_TRUE(recoveriesCut);
    }
    RecordProperty("trials", trials);
}

tIssueLine Sale(const std::string& date) {
    tIssueLine line{};
    line.Warehouse.Set("00001");
    line.ItemNo.Set("000000456");
    line.Date.Set(date);
    line.Quantity = 1.0;
    return line;
}

// The sales program meets a source that a posting consumed and then crashed between its commit
// and the end of its tail: it appends its new sales (or writes them anew, the source removed),
// under the source's lock when it gets it. The recovery takes that lock too, and removes only
// what the posting read: the new sales stay, behind the rest the posting left.
TEST_F(GeneratedPostingCrashTest, NewSalesInAConsumedSourceOutliveTheRecovery) {
    std::vector<tIssueLine> read = {Sale("150124"), Sale("010224"), Sale("200124")};
    std::string fresh = BytesOf(std::vector<tIssueLine>{Sale("250124"), Sale("260124")});
    struct tCase {
        std::string Name;
        bool January;  // the origin's window: the February sale stays; else every sale read goes
        std::pair<tSwitchPoint, int> Crash;
        std::string Left;  // of the source after the recovery
    };
    const std::vector<tCase> cases = {
        {"all read, cut off before the tail", false, {tSwitchPoint::Committed, 0}, fresh},
        {"all read, cut off after removing it", false, {tSwitchPoint::TailDone, 0}, fresh},
        {"a rest left, cut off before the tail", true, {tSwitchPoint::Committed, 0}, BytesOf(read[1]) + fresh},
    };
    std::map<std::string, std::string> fixture = Files();
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Restore(fixture);
        WriteBytes("skvy.dta", BytesOf(read));
        StoreWaitingSetOrigin({"skvy.dta", 3, c.January ? "240101" : "", c.January ? "240131" : ""});
        SetJob("VYDEJKY", "SK");
        ASSERT_EQ(Post("SK", c.Crash), kCrashedExit);
        tSignal held, go;
        pid_t sales = StartWorkstation("02", [&] {
            tFileLock source(DataPath("skvy.dta"), "W");
            held.Raise();
            go.Wait(30000);
            std::ofstream(Data("skvy.dta"), std::ios::binary | std::ios::app) << fresh;
        });
        ASSERT_TRUE(held.Wait(20000));
        tSignal recovered;
        pid_t recovery = StartWorkstation("01", [&] {
            Application().SetFrontEnd(nullptr);  // the wait for the source passes through the messages
            RecoverGeneratedPosting();
            recovered.Raise();
        });
        EXPECT_FALSE(recovered.Wait(500)) << "the recovery did not wait for the source's lock";
        go.Raise();
        EXPECT_EQ(ExitStatusOf(sales), 0);
        EXPECT_EQ(ExitStatusOf(recovery), 0);
        EXPECT_EQ(ReadBytes("skvy.dta"), c.Left);
        EXPECT_FALSE(SwitchLeftovers("PV"));
    }
}

}  // namespace
