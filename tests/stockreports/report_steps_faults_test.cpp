// The stock cards of selected items of a past closing put the selection in place of the
// snapshot sk03.uzv: a kill at any moment leaves the old snapshot or the new one whole, and
// while a closing holds the store the step waits for it.
#include "report_fixture.h"

#include "tests/runtime/other_holder.h"
#include "tests/stock/lock_waits.h"
#include "tests/stockreports/recording_steps.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

class SnapshotReplacementTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
        gCurrentClosingNo = "007";
        gSelectedClosingNo = "006";
        gClosingRangeFrom = "";
        Steps.Start = Start;
        SetReportSteps(&Steps);
    }
    void TearDown() override {
        SetReportSteps(nullptr);
        tReportTest::TearDown();
    }
    tRecordingSteps Steps;
};

// Killed ever later, and at last left to finish.
TEST_F(SnapshotReplacementTest, AKilledStepLeavesTheOldSnapshotOrTheNewOne) {
    const std::string old(216 * 1000, 'o');
    Steps.Selection = std::string(216 * 20'000, 'n');
    bool sawOld = false;
    for (int delay = 0; delay <= 42; delay += 2) {
        WriteBytes(Start / "sk03.uzv", old);
        pid_t pid = ::fork();
        if (pid == 0) {
            RunSelectedItemStockCards();
            ::_exit(0);
        }
        int status = 0;
        if (delay < 42) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            ::kill(pid, SIGKILL);
        }
        ::waitpid(pid, &status, 0);
        std::string snapshot = ReadBytes(Start / "sk03.uzv");
        bool isOld = snapshot == old, isNew = snapshot == Steps.Selection;
        EXPECT_TRUE(isOld || isNew) << "killed after " << delay << " ms: " << snapshot.size() << " bytes";
        sawOld = sawOld || isOld;
        if (delay == 42) {
            EXPECT_TRUE(WIFEXITED(status) && isNew);
        }
    }
    EXPECT_TRUE(sawOld);
}

TEST_F(SnapshotReplacementTest, TheStepWaitsWhileAClosingHoldsTheStore) {
    WriteBytes(Start / "sk03.uzv", "old");
    tOtherHolder closing("SKxxx.DTA", "W");
    ASSERT_TRUE(closing.Held);
    bool waited = false;
    Ui().Wait(1100).Do([&] {
        waited = Ui().ActiveFormName() == "fErr";
        EXPECT_EQ(ReadBytes(Start / "sk03.uzv"), "old");
        closing.Let();
        WhenLockWaitsEnd(Ui(), [] {});
    });
    RunSelectedItemStockCards();
    EXPECT_TRUE(waited);
    EXPECT_EQ(ReadBytes(Start / "sk03.uzv"), Steps.Selection);
    EXPECT_EQ(Steps.Calls, (std::vector<std::string>{"items skn3.006 $1110 shown", "entries V006", "cards 006"}));
}

}  // namespace
