// The plan register and its rows: products under norms with their cost centres and orders,
// the plan left unsaved, and the row editor's wrap after its last row.
#include "production/norm_register.h"
#include "production/plan_register.h"
#include "production/plan_rows.h"
#include "tests/production/register_fixture.h"

namespace {

class PlanRegisterTest : public PlanningRegisterTest {
protected:
    void SetUp() override {
        PlanningRegisterTest::SetUp();
        WritePlans();
    }
    void Run() {
        fPLH().OpenPlanRegister();
        ShowAndClose(fPLH());
    }
    void NewPlan() {
        ui->Key(vkF4);
        Type(*ui, "P00009").Key(vkTab);
        Type(*ui, "Nový"_cp).Key(vkF2);
    }
};

tPlanRow PlanRowOf(const std::string& product, double quantity, const std::string& centre, const std::string& job) {
    tPlanRow row{};
    row.Warehouse.Set("00001");
    row.Product.Set(product);
    row.Quantity = quantity;
    row.CostCentre.Set(centre);
    row.Job.Set(Padded(job, 10));
    return row;
}

// The norm picker fills an empty cost centre from the item's revenue centre, but keeps one
// typed before; one product stands twice for two cost centres.
TEST_F(PlanRegisterTest, TheNormPickerFillsOnlyAnEmptyCostCentre) {
    NewPlan();
    ui->Key(vkSpace);
    Type(*ui, "00001").Key(vkTab);
    ui->Key(vkEnter).Key(vkEnter);  // the picker opens on the bread's norm, which Enter takes
    Type(*ui, "5").Key(vkTab).Key(vkTab);
    Type(*ui, "Z1").Key(vkTab);
    ui->Key(vkSpace);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Type(*ui, "7").Key(vkTab);
    Type(*ui, "00300").Key(vkTab, ssShift).Key(vkTab, ssShift);
    ui->Key(vkEnter).Key(vkEnter).Key(vkTab).Key(vkTab);
    Type(*ui, "Z1").Key(vkTab);
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    EXPECT_EQ(ReadBytes("pl01r.dta"), Bytes(std::vector{PlanRowOf("000000100", 7, "00300", "Z1"),
                                                        PlanRowOf("000000100", 5, "00700", "Z1")}));
    std::vector<tPlanHeader> plans = Records<tPlanHeader>(ReadBytes("pl01h.dta"));
    ASSERT_EQ(plans.size(), 7u);
    EXPECT_EQ(plans[6].PlanNo.Get(), "P00009");
    EXPECT_EQ(int{plans[6].RowCount}, 2);
    EXPECT_EQ(Job("PL20"), "A");
}

// The same product for two orders is two rows of the plan.
TEST_F(PlanRegisterTest, OneProductStandsOnceForEachOrder) {
    NewPlan();
    for (const char* job : {"Z1", "Z2"}) {
        ui->Key(vkSpace);
        Type(*ui, "00001").Key(vkTab);
        Type(*ui, "000000100").Key(vkTab);
        Type(*ui, "5").Key(vkTab).Key(vkTab);
        Type(*ui, job).Key(vkTab);
    }
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_EQ(Warnings(), std::vector<std::string>{});
    // Rows of one key come out of the sort in the reverse of their order.
    EXPECT_EQ(ReadBytes("pl01r.dta"), Bytes(std::vector{PlanRowOf("000000100", 5, "00700", "Z2"),
                                                        PlanRowOf("000000100", 5, "00700", "Z1")}));
}

TEST_F(PlanRegisterTest, APlanNotSavedChangesNothingButAsksForTheSort) {
    std::string headers = ReadBytes("pl01h.dta");
    NewPlan();
    ui->Key(vkSpace);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Type(*ui, "5").Key(vkTab).Key(vkTab).Key(vkTab);
    ui->Key(vkEscape).Key(vkDown).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(ReadBytes("pl01h.dta"), headers);
    EXPECT_EQ(ReadBytes("pl01r.dta"), "");
    EXPECT_EQ(Job("PL20"), "A");
    EXPECT_FALSE(std::filesystem::exists("plr1.wrk"));
    EXPECT_FALSE(std::filesystem::exists("plr2.wrk"));
}

TEST_F(PlanRegisterTest, AfterTheLastRowTheCursorGoesBackToTheFirst) {
    NewPlan();
    ui->Key(vkEnd).Key(vkSpace);
    Type(*ui, "00001").Key(vkTab);
    Type(*ui, "000000100").Key(vkTab);
    Type(*ui, "5").Key(vkTab).Key(vkTab).Key(vkTab);
    int current = 0;
    ui->Do([&] { current = fPLR().CurrentRecord; });
    ui->Key(vkEscape).Key(vkEnter).Key(vkEscape);
    Run();

    EXPECT_EQ(current, 1);
    EXPECT_EQ(ReadBytes("pl01r.dta"), Bytes(std::vector{PlanRowOf("000000100", 5, "00700", "")}));
}

}  // namespace
