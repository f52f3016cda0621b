// The plan evaluations of the planning menu (ROZP 9, 19, 20) with the real breakdown, sort and
// reports: what a plan picked or receipts marked in the menu leave behind, the item file as it was.
#include "tests/shell/plan_evaluation_fixture.h"

#include "documents/generated_posting.h"
#include "documents/pipeline_keys.h"

namespace {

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

// The flour appended to the item file since its last sort is still found in the stock copy.
TEST_F(PlanEvaluationMenuTest, AnItemAppendedSinceTheSortIsFoundInTheStockCopy) {
    tStockItem flour = TestItem("00001", "000000001", "Mouka", 10), salt = TestItem("00001", "000000002", "Sůl"_cp, 4);
    flour.Price = 12.5;
    salt.Price = 4;
    Items = ItemsBytes({salt, flour});
    WriteBytes(Data / "sk03.dta", Items);
    SetJobParamIn(DataPath(""), "SK03", "    1");
    Ui().Click("Entry9").Key(vkEnter).Key('N').Key(vkHome).Key(vkEnter).Key('N').Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::vector<tStockItem> shortages = Records<tStockItem>(ReadBytes(Start / "rmpl.wrk"));
    ASSERT_EQ(shortages.size(), 2u);
    EXPECT_EQ(shortages[0].Name1.Get(), flour.Name1.Get());
    EXPECT_EQ(double(shortages[0].Value), 1125.0);
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), Items);
}

// ROZP 19: the receipt marked in the register becomes the plan that is evaluated.
TEST_F(PlanEvaluationMenuTest, AnEvaluationFromAMarkedReceiptBreaksDownWhatItProduced) {
    Ui().Click("Entry19").Key(vkEnter);
    Ui().ExpectTop("fDotaz").Key('N');
    Ui().ExpectTop("fPVHS").Key(vkInsert).Key(vkEscape);
    Ui().ExpectTop("fDotazy");
    Type(Ui(), "r7").Key(vkEnter);
    Ui().ExpectTop("fVyber").Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::vector<tIssueLine> sorted = Records<tIssueLine>(ReadBytes(Start / "rm04.wrk"));
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].Reference.Get(), "0000R7");
    EXPECT_EQ(sorted[0].Job.Get(), "    PR0001");
    EXPECT_EQ(double(sorted[0].Quantity), 100.0);
    EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "0000R7");
    std::vector<tReceiptMark> marks = Records<tReceiptMark>(ReadBytes(Start / "rmukpr.wrk"));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Plan.Get(), "0000R7");
}

// ROZP 20: the plan against the marked receipt in RM24.
TEST_F(PlanEvaluationMenuTest, ProductionAgainstThePlanComparesTheMarkedReceipt) {
    Ui().Click("Entry20").Key(vkEnter);
    Ui().ExpectTop("fPVHS").Key(vkInsert).Key(vkEscape);
    Type(Ui(), "1").Key(vkEnter);
    Ui().ExpectTop("fVyber").Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::string report = Cp1250ToUtf8(ReadBytes(Start / "RM24.TXT"));
    EXPECT_NE(report.find("00001       100 NENÍ POLOŽKA                                        50.000          50.000    "),
              std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(Start / "rm24.wrk"));
}

}  // namespace
