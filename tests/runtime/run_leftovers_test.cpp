// The temporaries that killed rewrites leave, removed at start-up where nobody holds their file,
// and kept where another workstation does: a rewrite of it may be under way there.
#include "runtime/run_leftovers.h"

#include "tests/runtime/other_holder.h"

namespace {

class RunLeftoversTest : public RuntimeTest {};

TEST_F(RunLeftoversTest, AFreeFilesTemporariesGoAHeldOnesStay) {
    const std::vector<fs::path> killed = {Data / ".ravoro-uc01.dta-4711-0.tmp", Data / ".ravoro-OF1501.dta-4711-3.tmp",
                                          Data / ".ravoro-ZF-2026.dta-12-1.tmp", Start / ".ravoro-opr.wrk-9-0.tmp"};
    const std::vector<fs::path> kept = {Data / ".ravoro-SKuc.dta-815-0.tmp",   // its file is held
                                        Data / ".ravoro-CI10.DTA-4711-0.tmp",  // not named
                                        Data / ".ravoro-OF1501.dta.tmp"};      // no temporary's name
    for (const fs::path& file : killed) WriteBytes(file, "half");
    for (const fs::path& file : kept) WriteBytes(file, "half");
    tOtherHolder other("SKuc.dta");
    ASSERT_TRUE(other.Held);
    for (const char* mask : {"uc01.dta", "SKuc.dta", "OF*.dta", "ZF*.dta", "=opr.wrk"}) RemoveLeftoversOfFreeFiles(mask);
    for (const fs::path& file : killed) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
    ASSERT_TRUE(other.Let());
    RemoveLeftoversOfFreeFiles("SKuc.dta");
    EXPECT_FALSE(fs::exists(kept[0]));
}

// A rewrite takes its file alone and clears the temporaries that earlier rewrites of it left,
// and nobody else's; while another workstation holds the file it takes and clears nothing.
TEST_F(RunLeftoversTest, ARewriteClearsItsOwnFilesTemporariesOnceItHasTheFile) {
    const fs::path own = Data / ".ravoro-CI30.DTA-4711-0.tmp", other = Data / ".ravoro-CI30.DTA.shf-4711-0.tmp";
    WriteBytes(own, "half");
    WriteBytes(other, "half");
    {
        tOtherHolder holder("CI30.DTA");
        ASSERT_TRUE(holder.Held);
        EXPECT_FALSE(LockExclusiveForRewrite("D:\\DATA\\CI30.DTA"));
        EXPECT_TRUE(fs::exists(own));
    }
    EXPECT_TRUE(LockExclusiveForRewrite("D:\\DATA\\CI30.DTA"));
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(fs::exists(other));
    UnlockFile("D:\\DATA\\CI30.DTA");
}

}  // namespace
