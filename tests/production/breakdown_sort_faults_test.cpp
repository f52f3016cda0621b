// A sort of the breakdown that fails on a full disk: the breakdown stays for a repeat, and no
// part of the sorted lines is left for the steps after it.
#include "tests/production/plan_evaluation_fixture.h"

#include "framework/merge_sort.h"
#include "production/breakdown_sort.h"
#include "tests/framework/sort_faults.h"

namespace {

TEST_F(PlanEvaluationTest, AFailedSortKeepsTheBreakdownForARepeatAndLeavesNoSortedLines) {
    std::vector<tIssueLine> lines;
    for (int k = 0; k < 20; ++k) lines.push_back(Line("000001", "00001", "00000000" + std::to_string(k % 10), "P", "", k));
    WriteLocal("rm03.wrk", Bytes(lines));
    SetSortTestHooks(2, [](int32_t runs) {
        if (runs == 1) FillTheDiskUnderTheSortWorkFile();
    });
    SortBreakdownByItem();
    SetSortTestHooks(0, {});
    EXPECT_EQ(ReadLocal("rm03.wrk"), Bytes(lines));
    EXPECT_FALSE(LocalExists("rm04.wrk"));
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_TRUE(Warnings()[0].starts_with("Třízení skončilo chybou "_cp)) << Warnings()[0];
}

}  // namespace
