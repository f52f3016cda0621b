// The copy of the open period into the archive files of its own number: against a posting that
// runs meanwhile on another workstation, and cut off by a crash.
#include "closing/open_period_copy.h"
#include "runtime/file_switch.h"
#include "framework/shell_state.h"
#include "tests/documents/documents_fixture.h"

#include <gtest/gtest.h>

namespace {

const char* const kOpenFiles[] = {"sk03.dta", "sk01h.dta", "sk01r.dta", "sk02.dta"};
const char* const kCopies[] = {"skn3.001", "skn1h.001", "skn1r.001", "sk02.001"};

class OpenPeriodCopyTest : public tPostingTest {
protected:
    void SetUp() override {
        tPostingTest::SetUp();
        WriteGoldenFixture();
        gCurrentClosingNo = "001";
        for (const char* copy : kCopies) WriteBytes(copy, "old " + std::string(copy));
    }
    void TearDown() override {
        SetFileSwitchHook({});
        ResetShellState();
        tPostingTest::TearDown();
    }
    bool CopiesAreTheOpenFiles() {
        for (int i = 0; i < 4; ++i)
            if (ReadBytes(kCopies[i]) != ReadBytes(kOpenFiles[i])) return false;
        return true;
    }
};

// B's posting holds "ZAPIS P-V" between its rows and its header: A's copy waits for the whole
// posting, so the copied headers, rows and state are of one moment.
TEST_F(OpenPeriodCopyTest, TheCopyWaitsForAPostingAndHoldsItWhole) {
    tSignal held, go, copied;
    pid_t b = StartWorkstation("01", [&] {
        SetPostingHook([&](tPostingPoint point, int row) {
            if (point != tPostingPoint::RowAppended || row != 1) return;
            held.Raise();
            go.Wait(30000);
        });
        tNumberSnapshot snapshot{"PR0041", "000000"};
        return PostDocument(snapshot).Outcome == tPostOutcome::Posted;
    });
    ASSERT_TRUE(held.Wait(20000));
    pid_t a = StartWorkstation("02", [&] {
        bool done = CopyOpenPeriod();
        copied.Raise();
        return done;
    });
    EXPECT_FALSE(copied.Wait(500)) << "the copy ran during the posting";
    go.Raise();
    EXPECT_TRUE(copied.Wait(20000));
    EXPECT_EQ(ExitStatusOf(b), 0);
    EXPECT_EQ(ExitStatusOf(a), 0);

    std::vector<tDocHeader> headers = RecordsOf<tDocHeader>(ReadBytes("skn1h.001"));
    std::vector<tDocRow> rows = RecordsOf<tDocRow>(ReadBytes("skn1r.001"));
    tWarehouseState state = RecordsOf<tWarehouseState>(ReadBytes("sk02.001")).at(0);
    ASSERT_EQ(headers.size(), 2u);
    for (const tDocHeader& header : headers)
        EXPECT_LE(header.FirstRow + header.RowCount, static_cast<int32_t>(rows.size())) << header.DocNo.Get();
    EXPECT_EQ(state.DocCount, 2);
    EXPECT_EQ(state.RowCount, static_cast<int32_t>(rows.size()));
    EXPECT_TRUE(CopiesAreTheOpenFiles());
}

// Killed before the commit: the old copies stay; killed after the first rename: the next start
// finishes all four. Nothing of the switch is left either way.
TEST_F(OpenPeriodCopyTest, ACrashLeavesTheOldCopiesOrTheNextStartFinishesTheNew) {
    struct Case {
        tSwitchPoint Point;
        bool NewCopies;
    };
    for (const Case& c : {Case{tSwitchPoint::Staged, false}, Case{tSwitchPoint::Renamed, true}}) {
        for (const char* copy : kCopies) WriteBytes(copy, "old " + std::string(copy));
        pid_t a = StartWorkstation("02", [&] {
            SetFileSwitchHook([&](tSwitchPoint point, int index) {
                if (point == c.Point && index == 0) ::_exit(kCrashedExit);
            });
            CopyOpenPeriod();
        });
        ASSERT_EQ(ExitStatusOf(a), kCrashedExit);
        EXPECT_TRUE(SwitchLeftovers(kOpenPeriodCopySwitch));
        RecoverOpenPeriodCopy();
        EXPECT_FALSE(SwitchLeftovers(kOpenPeriodCopySwitch));
        EXPECT_EQ(CopiesAreTheOpenFiles(), c.NewCopies);
        if (!c.NewCopies) {
            EXPECT_EQ(ReadBytes("sk02.001"), "old sk02.001");
        }
    }
}

}  // namespace
