// The plan evaluation of the planning menu with the real breakdown, sort and stock comparison:
// a plan picked from the menu ends in the sorted breakdown, the shortage list and RM06, with the
// item file as it was.
#include "tests/production/register_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "documents/issue_line.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "runtime/dates.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

namespace {

class PlanEvaluationMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        InstallReportFiles();
        gPageLines = 60;
        gCurrentItemFile = "sk03.dta";
        WriteState("001", " ");
        tStockItem flour = TestItem("00001", "000000001", "Mouka", 10), salt = TestItem("00001", "000000002", "Sůl"_cp, 4);
        flour.Price = 12.5;
        salt.Price = 4;
        Items = ItemsBytes({flour, salt});
        WriteBytes(Data / "sk03.dta", Items);
        WriteBytes(Data / "rm01h.dta", Bytes(std::vector{NormHeader("000000100", "Chléb"_cp, 2, 0)}));
        WriteBytes(Data / "rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 20), NormRow(" ", "000000001", 200)}));
        WriteBytes(Data / "pl01h.dta", Bytes(std::vector{PlanHeader("000001", "Týden"_cp, 1, 0)}));
        tPlanRow row{};
        row.Warehouse.Set("00001");
        row.Product.Set("000000100");
        row.Quantity = 50.0;
        row.CostCentre.Set("00000");
        row.Job.Set("");
        WriteBytes(Data / "pl01r.dta", Bytes(std::vector{row}));
        InstallProductionRoutines();
        tShellRoutines& r = ShellRoutines();
        r.CreateIssuesFromPlanEvaluation = r.LaunchDeliveryNotes = r.GenerateReceiptIssueDocuments =
            r.PrintGeneratedDocuments = [] {};
        r.CollectPlanReceiptLines = [] { return true; };
        r.CollectProductionReceiptLines = [](int) { return true; };
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    std::string Items;
};

TEST_F(PlanEvaluationMenuTest, APlanEvaluatedFromTheMenuLeavesItsSortedBreakdownAndShortages) {
    Ui().Click("Entry9").Key(vkEnter);
    Ui().ExpectTop("fDotaz").Key('N');                    // not projected into stock
    Ui().Key(vkHome).Key(vkEnter);                         // the plan picked
    Ui().ExpectTop("fDotaz").Key('N').Key(vkEscape);       // no delivery note
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::vector<tIssueLine> sorted = Records<tIssueLine>(ReadBytes(Start / "rm04.wrk"));
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].ItemNo.Get(), "000000001");
    EXPECT_EQ(double(sorted[0].Quantity), 100.0);
    EXPECT_EQ(sorted[1].ItemNo.Get(), "000000002");
    EXPECT_EQ(double(sorted[1].Quantity), 10.0);
    std::vector<tStockItem> shortages = Records<tStockItem>(ReadBytes(Start / "rmpl.wrk"));
    ASSERT_EQ(shortages.size(), 2u);
    EXPECT_EQ(double(shortages[0].Quantity), 90.0);
    EXPECT_EQ(double(shortages[0].Value), 1125.0);
    EXPECT_EQ(double(shortages[1].Quantity), 6.0);
    EXPECT_FALSE(fs::exists(Start / "rm03.wrk"));
    EXPECT_GT(fs::file_size(Start / "RM06.TXT"), 0u);
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), Items);
}

}  // namespace
