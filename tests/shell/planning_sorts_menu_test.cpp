// The planning menu's composite-plan register with the real sorts behind it: on its way out
// both plan pairs are sorted, the plans because the register marked them.
#include "tests/production/pair_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "runtime/master_job.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

namespace {

class PlanningSortsMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        WriteBytes(Data / "sk03.dta", std::string(216, 'i'));  // the menu checks the item file after a pick
        InstallProductionRoutines();
    }
    std::string DataJob(const std::string& key) {
        gJobCacheMode = -1;
        return GetJobParamIn(DataPath(""), key);
    }
};

TEST_F(PlanningSortsMenuTest, TheCompositePlanRegisterLeavesBothPlanPairsSorted) {
    constexpr tPairKind kPlans = tPairKind::Plans, kComposite = tPairKind::CompositePlans;
    WriteBytes(Data / "pl01h.dta", Headers(kPlans, {{2, "B", 1, 0}, {1, "A", 1, 1}}));
    WriteBytes(Data / "pl01r.dta", Rows(kPlans, {"B.1", "A.1"}));
    SetJobParamIn(DataPath(""), "PL01H", "    1");
    WriteBytes(Data / "plsh.dta", Headers(kComposite, {{2, "T", 1, 0}}));
    WriteBytes(Data / "plsr.dta", Rows(kComposite, {"T.1"}));
    // The register appends composite plan 1 and marks the plans for a sort.
    ShellRoutines().OpenCompositePlanRegister = [this] {
        WriteBytes(Data / "plsh.dta", ReadBytes(Data / "plsh.dta") + Headers(kComposite, {{1, "S", 2, 1}}));
        WriteBytes(Data / "plsr.dta", ReadBytes(Data / "plsr.dta") + Rows(kComposite, {"S.1", "S.2"}));
        SetJobParamIn(DataPath(""), "PLSH", "    1");
        SetJobParamIn(DataPath(""), "PL20", "A");
    };

    Ui().Click("Entry3").Key(vkEnter).Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Data / "plsh.dta"), Headers(kComposite, {{1, "S", 2, 0}, {2, "T", 1, 2}}));
    EXPECT_EQ(ReadBytes(Data / "plsr.dta"), Rows(kComposite, {"S.1", "S.2", "T.1"}));
    EXPECT_EQ(ReadBytes(Data / "pl01h.dta"), Headers(kPlans, {{1, "A", 1, 0}, {2, "B", 1, 1}}));
    EXPECT_EQ(ReadBytes(Data / "pl01r.dta"), Rows(kPlans, {"A.1", "B.1"}));
    for (const char* key : {"PL20", "PL01H", "PLS20", "PLSH"}) EXPECT_EQ(DataJob(key), "") << key;
}

}  // namespace
