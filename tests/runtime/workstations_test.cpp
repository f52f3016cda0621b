#include "workstations.h"

#include "runtime/locks.h"
#include "runtime/share_table.h"

#include <gtest/gtest-spi.h>

#include <csignal>
#include <thread>

namespace {

class WorkstationsTest : public RuntimeTest {
protected:
    tFastClock Fast;
    tScopedClock UseFast{Fast};
};

TEST_F(WorkstationsTest, SharedLocksCoexist) { SharedLocksOfTwoWorkstationsCoexist(Log); }

TEST_F(WorkstationsTest, ExclusiveWaitsForShared) { AnExclusiveOpenWaitsForTheSharedOne(); }

TEST_F(WorkstationsTest, TwoThousandIncrementsUnderExclusiveLocks) { ExclusiveUpdatesNeverLoseAnIncrement(Data); }

TEST_F(WorkstationsTest, AKilledWorkstationDoesNotBlockTheShareTable) {
    tSignal held;
    pid_t other = StartWorkstation("02", [&] {
        tHostFile table;
        OpenShareTable(table, "D:\\DATA\\");
        held.Raise();
        ::pause();
    });
    ASSERT_TRUE(held.Wait(10000));
    bool killed = false;
    Fast.OnAdvance = [&](int64_t elapsed) {
        if (elapsed < 3000 || killed) return;
        killed = true;
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    };
    LockFile("D:\\DATA\\SK03.DTA", "W");
    EXPECT_TRUE(killed);
    EXPECT_GE(TimedMessages(Log), 1);
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").substr(0, 20), std::string("\x0C" "SK03.DTA    " "\x04" "01  " "\x01" "W"));
}

pid_t gForked = 0;

// A test process that has locked as user 01 (preparing a document copy does) runs as a
// workstation of 01 for the rest of its run, and a workstation of 01 forked from it shares its
// session byte: killed with a lock, it would never count as gone, and the next workstation of 01
// would wait for that lock for ever. A thread running at a fork would be missing in the child.
// Both are told at the fork.
TEST_F(WorkstationsTest, AForkAfterAThreadOrAsTheTestsOwnUserIsToldAtTheFork) {
    LockFile("D:\\DATA\\SK03.DTA", "");
    UnlockFile("D:\\DATA\\SK03.DTA");
    EXPECT_NONFATAL_FAILURE(gForked = StartWorkstation("01", [] {}), "runs as workstation 01 itself");
    EXPECT_TRUE(Finished(gForked));
    tSignal done;
    std::thread running([&] { done.Wait(10000); });
    EXPECT_NONFATAL_FAILURE(gForked = StartWorkstation("02", [] {}), "a thread runs when workstation 02 is forked");
    done.Raise();
    running.join();
    EXPECT_TRUE(Finished(gForked));
    EXPECT_TRUE(Finished(StartWorkstation("02", [] {})));
}

}  // namespace
