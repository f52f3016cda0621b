#include "workstations.h"

#include "runtime/locks.h"
#include "runtime/share_table.h"

#include <csignal>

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

}  // namespace
