// Plans made from the production requests cut off by a power cut before each sync and after the
// end of the chain (the plans built, merged into pl01h.dta/pl01r.dta, their requests marked
// planned), with nothing, the request file, the list of planned requests or the folders' names
// written back early. After the next start each request is marked with the plan exactly when the
// plan files hold that plan, and no temporary is left.
#include "production/pair_sort.h"
#include "production/planning_recovery.h"
#include "production/request_marks.h"
#include "production/request_plans.h"
#include "runtime/locks.h"
#include "tests/production/pair_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/runtime/power_cut.h"

namespace {

class PlansFromRequestsPowerCutTest : public tPairTest {
protected:
    void SetUp() override {
        tPairTest::SetUp();
        gUserCode = "01";
        WriteBytes(kPlanRowFile, Rows(tPairKind::Plans, {"a.1", "a.2"}));
        WriteBytes(kPlanHeaderFile, Bytes(std::vector{StoredPlanHeader("700000", "stary", 2, 0)}));
        WriteBytes(kRequestFile, Bytes(std::vector{Request({.Product = ProductNo(1)}), Request({.Product = ProductNo(2)}),
                                                   Request({.Product = ProductNo(3)})}));
    }

    // The next start; then the requests' marks against the plans on file.
    void Judge() {
        RecoverInterruptedPlanning();
        bool planned = false;
        for (const tPlanHeader& plan : Records<tPlanHeader>(ReadBytes(kPlanHeaderFile)))
            planned = planned || plan.PlanNo.Get() == "730600";
        for (const tProductionRequest& request : Records<tProductionRequest>(ReadBytes(kRequestFile))) {
            EXPECT_EQ(request.Plan.Get(), planned ? "730600" : "      ") << "the plan on file: " << planned;
            EXPECT_EQ(request.Indicator.Get(), planned ? "  P" : "   ");
        }
        EXPECT_EQ(ReplacementTemporaries(folder), std::vector<std::string>{});
        for (const auto& entry : fs::directory_iterator(folder / "DATA"))
            EXPECT_NE(entry.path().filename().string().rfind('~', 0), 0u) << entry.path();
    }
};

TEST_F(PlansFromRequestsPowerCutTest, EveryCutLeavesTheRequestsMarkedExactlyWhenTheirPlanIsOnFile) {
    auto chain = [] {
        tFileLock planning(DataPath("RMxxx.DTA"), "W");
        BuildPlansFromRequests(tPlanSelection{"250101", "250101", {}});
        AppendAndSortPlans();
        MarkRequestsPlanned();
        return true;
    };
    tFolderTree fixture = SaveFolderTree(folder);
    ASSERT_EQ(ExitStatusOf(StartWorkstation("02", chain)), 0);
    Judge();
    ASSERT_EQ(Records<tProductionRequest>(ReadBytes(kRequestFile))[0].Plan.Get(), "730600") << "the chain plans them";
    PutFolderTree(folder, fixture);
    int trials = 0;
    for (const fs::path& kept : {fs::path(), Data(kRequestFile), folder / "skpnv.vyb", folder, folder / "DATA"}) {
        SCOPED_TRACE(kept.empty() ? std::string("nothing written back early") : kept.string() + " written back early");
        trials += SweepPowerCuts(
            folder, {}, [&](int cut) { return RunWithPowerCut("02", {{folder}, cut, kept, {}}, chain); },
            [&](int) { Judge(); });
    }
    RecordProperty("trials", trials);
}

}  // namespace
