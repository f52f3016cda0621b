// A switch whose run was cut off after its commit, met by another workstation that was running
// all along: whichever way that one locks a file the switch names, the switch is finished
// before it reads or writes the file, so that the run's restart keeps what it wrote.
#include "runtime/file_switch.h"

#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "platform/host_path.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

// The cut-off run replaces b.dta and then a.dta, four-byte records, and sets a data key; its
// tail may also run an action, which leaves a mark each time it runs.
constexpr const char* kCutSwitch = "TS";
const std::string kNewA = "NEW1NEW2";
const std::string kNewB = "oldbmore";

class FileSwitchFinishTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        WriteBytes("a.dta", "OLD1");
        WriteBytes("b.dta", "oldb");
        RegisterSwitchAction("TSMARK", [](const std::string& mark) {
            std::ofstream(MapHostPath(DataPath("mark.txt")), std::ios::app) << mark;
        });
    }
    void TearDown() override {
        SetFileSwitchHook({});
        RegisterSwitchAction("TSMARK", {});
        tDataFolderTest::TearDown();
    }

    static void CutRun(bool action = false) {
        tFileSwitch run(kCutSwitch);
        run.StageCopy("b.dta").Append("more");
        run.Stage("a.dta").Append(kNewA);
        run.SetDataKeyAfter("TSKEY", "done");
        if (action) run.RunAfter("TSMARK", "M");
        run.Commit();
    }

    // Workstation 01's run, ended at the point as a crash ends it.
    static void CutAt(tSwitchPoint point, int index, bool action = false) {
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", [=] {
                      SetFileSwitchHook([=](tSwitchPoint at, int atIndex) {
                          if (at == point && atIndex == index) ::_exit(kCrashedExit);
                      });
                      CutRun(action);
                  })),
                  kCrashedExit);
    }

    // Appends one record to a.dta as a writer does once its lock is held: the file opened then.
    static void AppendToA(const std::string& record) {
        tHostFile file;
        if (file.Open(DataPath("a.dta"), O_RDWR) != 0) throw std::runtime_error("a.dta");
        if (file.WriteAt(record.data(), record.size(), file.Size()) != 0) throw std::runtime_error("write");
    }

    // The run's restart, here in the test's process (it locks nothing): every switch finished,
    // nothing left.
    void ExpectRestartKeeps(const std::string& a) {
        RecoverFileSwitch(kCutSwitch);
        EXPECT_EQ(ReadBytes("a.dta"), a);
        EXPECT_EQ(ReadBytes("b.dta"), kNewB);
        EXPECT_EQ(GetJobParamIn(DataPath(""), "TSKEY"), "done");
        EXPECT_FALSE(SwitchLeftovers(kCutSwitch));
    }
};

// Each way a workstation locks a file before it writes it: the writer that was running before
// the run and writes after its cut finds a.dta as the finished switch leaves it, and its record
// is kept by the restart.
TEST_F(FileSwitchFinishTest, EveryWayOfLockingANamedFileFinishesTheSwitchFirst) {
    struct Case {
        const char* Way;
        std::function<void()> Lock;  // takes the lock that guards the append, and keeps it
        bool Action = false;         // the run's tail runs an action
    };
    const std::string a = DataPath("a.dta"), append = DataPath("+a.dta"), store = DataPath("SKxxx.DTA");
    const std::vector<Case> ways{
        {"shared, as a register or a read opens it", [=] { LockFile(a, ""); }},
        {"shared, the run's tail with an action", [=] { LockFile(a, ""); }, true},
        {"exclusive, as an update opens it", [=] { LockFile(a, "W"); }},
        {"the append lock alone", [=] { LockFile(append, "W"); }},
        {"taken at once with another", [=] {
             std::vector<std::string> both{DataPath("skmon.dta"), append};
             if (!LockFilesAtOnce(both))
                 for (const std::string& path : both) LockFile(path, "W");
         }},
        {"turned exclusive", [=] {
             if (!LockExclusive(a)) throw std::runtime_error("refused");
         }},
        {"the whole store", [=] { LockFile(store, ""); }},
    };
    struct Cut {
        tSwitchPoint Point;
        int Index;
    };
    const std::vector<Cut> cuts{{tSwitchPoint::Committed, 0}, {tSwitchPoint::Renamed, 0}, {tSwitchPoint::TailDone, 0}};
    for (std::size_t w = 0; w < ways.size(); ++w) {
        // Every way after the commit; the first also at the steps after it.
        for (std::size_t c = 0; c < (w == 0 ? cuts.size() : 1); ++c) {
            SCOPED_TRACE(std::string(ways[w].Way) + ", cut " + std::to_string(static_cast<int>(cuts[c].Point)));
            WriteBytes("a.dta", "OLD1");
            WriteBytes("b.dta", "oldb");
            std::filesystem::remove(Data("mark.txt"));
            SetJobParamIn(DataPath(""), "TSKEY", "");
            tSignal cut;
            pid_t running = StartWorkstation("02", [&] {
                if (!cut.Wait(20000)) return false;
                ways[w].Lock();
                AppendToA("B2B2");
                return true;
            });
            CutAt(cuts[c].Point, cuts[c].Index, ways[w].Action);
            cut.Raise();
            ASSERT_EQ(ExitStatusOf(running), 0);
            ExpectRestartKeeps(kNewA + "B2B2");
            if (ways[w].Action) {
                EXPECT_EQ(ReadBytes("mark.txt"), "M") << "the action ran once";
            }
        }
    }
}

// A run still finishing its switch keeps its files: the other workstation's lock waits for the
// switch's end and writes into the new file.
TEST_F(FileSwitchFinishTest, ASwitchStillBeingFinishedByItsRunIsWaitedFor) {
    tSignal held, go, locked;
    pid_t run = StartWorkstation("01", [&] {
        SetFileSwitchHook([&](tSwitchPoint point, int) {
            if (point != tSwitchPoint::Committed) return;
            held.Raise();
            go.Wait(20000);
        });
        CutRun();
    });
    ASSERT_TRUE(held.Wait(20000));
    pid_t writer = StartWorkstation("02", [&] {
        LockFile(DataPath("a.dta"), "W");
        locked.Raise();
        AppendToA("B2B2");
    });
    EXPECT_FALSE(locked.Wait(300)) << "the lock was had while the run was finishing its switch";
    go.Raise();
    EXPECT_TRUE(locked.Wait(20000));
    ASSERT_EQ(ExitStatusOf(run), 0);
    ASSERT_EQ(ExitStatusOf(writer), 0);
    ExpectRestartKeeps(kNewA + "B2B2");
}

// A finish that is itself cut off, by the crash of the workstation finishing it, is finished
// by the next one: the restart of the run.
TEST_F(FileSwitchFinishTest, AFinishCutOffIsFinishedByTheNext) {
    CutAt(tSwitchPoint::Committed, 0);
    ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [] {
                  SetFileSwitchHook([](tSwitchPoint point, int) {
                      if (point == tSwitchPoint::Renamed) ::_exit(kCrashedExit);
                  });
                  LockFile(DataPath("a.dta"), "");
              })),
              kCrashedExit);
    EXPECT_TRUE(SwitchLeftovers(kCutSwitch));
    ExpectRestartKeeps(kNewA);
}

}  // namespace
