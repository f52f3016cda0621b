// The planning menu's composite-plan register with the real sorts behind it: on its way out
// both plan pairs are sorted, the plans because the register marked them.
#include "tests/record_bytes.h"
#include "tests/shell/shell_fixture.h"

#include "production/plan_records.h"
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
    template <class tHeader>
    static tHeader Header(const std::string& planNo, uint16_t count, int32_t first) {
        tHeader header;
        header.PlanNo.Set(planNo);
        header.Name.Set("Plán "_cp + planNo);
        header.RowCount = count;
        header.FirstRow = first;
        return header;
    }
    static tPlanRow PlanRow(const std::string& product) {
        tPlanRow row;
        row.Warehouse.Set("00001");
        row.Product.Set(product);
        row.Quantity = 10.0;
        row.CostCentre.Set("00000");
        row.Job.Set("ZAK0000001");
        return row;
    }
    static tCompositePlanRow CompositeRow(const std::string& planNo) {
        tCompositePlanRow row;
        row.PlanNo.Set(planNo);
        row.Count = 2.0;
        return row;
    }
    std::string DataJob(const std::string& key) {
        gJobCacheMode = -1;
        return GetJobParamIn(DataPath(""), key);
    }
};

TEST_F(PlanningSortsMenuTest, TheCompositePlanRegisterLeavesBothPlanPairsSorted) {
    using H = tPlanHeader;
    using S = tCompositePlanHeader;
    WriteBytes(Data / "pl01h.dta", Bytes(std::vector<H>{Header<H>("000002", 1, 0), Header<H>("000001", 1, 1)}));
    WriteBytes(Data / "pl01r.dta", Bytes(std::vector<tPlanRow>{PlanRow("000000002"), PlanRow("000000001")}));
    SetJobParamIn(DataPath(""), "PL01H", "    1");
    WriteBytes(Data / "plsh.dta", Bytes(std::vector<S>{Header<S>("000020", 1, 0)}));
    WriteBytes(Data / "plsr.dta", Bytes(std::vector<tCompositePlanRow>{CompositeRow("000002")}));
    // The register appends composite plan 000010 and marks the plans for a sort.
    ShellRoutines().OpenCompositePlanRegister = [this] {
        WriteBytes(Data / "plsh.dta", ReadBytes(Data / "plsh.dta") + Bytes(std::vector<S>{Header<S>("000010", 2, 1)}));
        WriteBytes(Data / "plsr.dta", ReadBytes(Data / "plsr.dta") +
                                          Bytes(std::vector<tCompositePlanRow>{CompositeRow("000001"), CompositeRow("000002")}));
        SetJobParamIn(DataPath(""), "PLSH", "    1");
        SetJobParamIn(DataPath(""), "PL20", "A");
    };

    Ui().Click("Entry3").Key(vkEnter).Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Data / "plsh.dta"), Bytes(std::vector<S>{Header<S>("000010", 2, 0), Header<S>("000020", 1, 2)}));
    EXPECT_EQ(ReadBytes(Data / "plsr.dta"), Bytes(std::vector<tCompositePlanRow>{CompositeRow("000001"), CompositeRow("000002"),
                                                                                 CompositeRow("000002")}));
    EXPECT_EQ(ReadBytes(Data / "pl01h.dta"), Bytes(std::vector<H>{Header<H>("000001", 1, 0), Header<H>("000002", 1, 1)}));
    EXPECT_EQ(ReadBytes(Data / "pl01r.dta"), Bytes(std::vector<tPlanRow>{PlanRow("000000001"), PlanRow("000000002")}));
    for (const char* key : {"PL20", "PL01H", "PLS20", "PLSH"}) EXPECT_EQ(DataJob(key), "") << key;
}

}  // namespace
