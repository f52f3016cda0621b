// A posting into a past closing's copies cut off after its first row: it leaves no crash marker
// for the open period, this user's parked open-period document is left alone by the next
// document entry, and the next entry into the closing starts from fresh copies.
#include "documents/entry_recovery.h"
#include "documents/past_closing_posting.h"
#include "past_closing_fixture.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

namespace {

class PastClosingPostingCrashTest : public tPastClosingPostingTest {};

TEST_F(PastClosingPostingCrashTest, AKillAfterTheFirstRowLeavesTheOpenPeriodAlone) {
    WriteGoldenFixture();  // user 01's parked receipt PR0042 in skh01.dta / skr01.dta
    std::string parked = ReadBytes(HeaderWorkFile("01")) + ReadBytes(RowsWorkFile("01"));
    WriteArchive();
    std::string archive = Archive();
    WriteDocument(TestHeader("101", "PR0008", "010724", 40),
                  {TestEditRow("000000123", 3, 10, 30), TestEditRow("000000456", 2, 5, 10)});

    pid_t pid = StartWorkstation("01", [] {
        SetPostingHook([](tPostingPoint at, int) {
            if (at == tPostingPoint::RowAppended) ::_exit(kCrashedExit);
        });
        PostIntoPastClosing();
    });
    ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
    EXPECT_EQ(Marker(), "");
    EXPECT_EQ(WorkRows().size(), 3u);  // the first row went in

    EXPECT_EQ(RecoverAtEntry(), tEntryRecovery::Nothing);
    EXPECT_EQ(ReadBytes(HeaderWorkFile("01")) + ReadBytes(RowsWorkFile("01")), parked);
    EXPECT_EQ(Marker(), "");

    ASSERT_TRUE(CopyClosingIntoWorkFiles("005"));
    EXPECT_EQ(Copies(), archive);
}

// The same posting cut by a power cut before each of its syncs and after its end, also with the
// work copies of the items or of the rows written back early: whatever of the work copies the cut
// took back, the archive and the open period are as they were, and the next entry into the
// closing starts from fresh copies.
TEST_F(PastClosingPostingCrashTest, APowerCutLeavesTheArchiveAndTheOpenPeriodAlone) {
    WriteGoldenFixture();
    std::string parked = ReadBytes(HeaderWorkFile("01")) + ReadBytes(RowsWorkFile("01"));
    std::string open = ReadBytes("sk03.dta") + ReadBytes(kDocHeaderFile) + ReadBytes(kDocRowFile) + ReadBytes("sk02.dta");
    WriteArchive();
    std::string archive = Archive();
    WriteDocument(TestHeader("101", "PR0008", "010724", 40),
                  {TestEditRow("000000123", 3, 10, 30), TestEditRow("000000456", 2, 5, 10)});
    int trials = 0;
    for (const fs::path& kept : {fs::path(), folder / (kPastItemsFile + 1), folder / (kPastRowsFile + 1)}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : kept.filename().string() + " written back early");
        trials += SweepPowerCuts(
            folder, {}, [&](int cut) { return RunWithPowerCut("01", {{folder}, cut, kept, {}}, PostIntoPastClosing); },
            [&](int) {
                EXPECT_EQ(Marker(), "");
                EXPECT_EQ(Archive(), archive);
                // The next entries in a workstation of their own: the test process never joins
                // the session of the user whose next run is cut.
                EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [] {
                              return RecoverAtEntry() == tEntryRecovery::Nothing && CopyClosingIntoWorkFiles("005");
                          })),
                          0);
                EXPECT_EQ(ReadBytes(HeaderWorkFile("01")) + ReadBytes(RowsWorkFile("01")), parked);
                EXPECT_EQ(ReadBytes("sk03.dta") + ReadBytes(kDocHeaderFile) + ReadBytes(kDocRowFile) + ReadBytes("sk02.dta"),
                          open);
                EXPECT_EQ(Copies(), archive);
            });
    }
    RecordProperty("trials", trials);
}

}  // namespace
