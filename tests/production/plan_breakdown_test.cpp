// The breakdown of a plan into materials through the norms: what =rm03.wrk holds, and what a
// missing norm leaves behind.
#include "tests/production/plan_evaluation_fixture.h"

#include "documents/pipeline_keys.h"
#include "production/plan_breakdown.h"
#include "production/plan_records.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/settings.h"
#include "stock/item_selection.h"

#include <cstdlib>
#include <fstream>
#include "framework/info_board.h"
#include "runtime/text_format.h"

namespace {

class PlanBreakdownTest : public PlanEvaluationTest {
protected:
    void SetUp() override {
        PlanEvaluationTest::SetUp();
        SetJob("SKLETNOR", "A");
        WriteBytes("rmmod.dta", std::string("\x05" "00002") + std::string("\x05" "00009"));  // 00002 -> 00009
    }
    // The summer breakdown of plan 000001 times m, warehouse 00002 substituted by 00009.
    static std::string Week(const std::string& plan, double m) {
        return Bytes(std::vector{Line(plan, "00009", "000000001", "000000100", "000000000", 100 * m),
                                 Line(plan, "00009", "000000002", "000000100", "200000050", 15 * m),
                                 Line(plan, "00001", "200000090", "000000100", "200000050", 0.25 * m),
                                 Line(plan, "00001", "000000002", "000000060", "000000000", 8 * m),
                                 Line(plan, "00001", "200000080", "000000060", "000000000", 0.4 * m)});
    }
    void Explode(int planDown) {
        ui->Key(vkHome);
        for (int k = 0; k < planDown; ++k) ui->Key(vkDown);
        ui->Key(vkEnter).ExpectTop("fDotaz").Key('A');
        ExplodePlan("");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    }
};

TEST_F(PlanBreakdownTest, APlanBreaksDownThroughNormsAndSemiProductsOneLevelDeep) {
    SetJob("PLNORM", "old");
    Explode(0);
    EXPECT_EQ(ReadLocal("rm03.wrk"), Week("000001", 1));
    EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "000001");
    EXPECT_EQ(PipelineKey(tPipelineKey::ReceiptPlan), "000001");
    EXPECT_EQ(Job("PLNORM"), "000001");
    EXPECT_EQ(Job("PLSLOZ"), "");
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
}

// A substitution file of a wrong length is named before the plan is picked: the last
// evaluation's keys and breakdown stay.
TEST_F(PlanBreakdownTest, ASubstitutionFileOfAWrongLengthStopsTheEvaluation) {
    SetJob("PLNORM", "old");
    WriteLocal("rm03.wrk", "earlier");
    WriteBytes("rmmod.dta", ReadBytes("rmmod.dta") + "x");
    ExplodePlan("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Chybná délka souboru rmmod.dta"_cp});
    EXPECT_EQ(Job("PLNORM"), "old");
    EXPECT_EQ(ReadLocal("rm03.wrk"), "earlier");
}

TEST_F(PlanBreakdownTest, ACompositePlanBreaksDownEachPlanTimesItsCount) {
    WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp, 2, 0), Plan("000002", "Složený"_cp)}));
    tCompositePlanHeader composite{};
    composite.PlanNo.Set("000002");
    composite.RowCount = 1;
    tCompositePlanRow row{CStr<6>("000001"), Real6(2.0)};
    WriteBytes("plsh.dta", Bytes(std::vector{composite}));
    WriteBytes("plsr.dta", Bytes(std::vector{row}));
    Explode(1);
    EXPECT_EQ(ReadLocal("rm03.wrk"), Week("000001", 2));
    EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "000002");
    EXPECT_EQ(Job("PLSLOZ"), "000002");
    EXPECT_EQ(Job("PLNORM"), "");
}

// A count of 0.3 times the plan times the norms gives 30 kg of flour, not 30.000000000029: the
// lines hold the quantities at their three decimals.
TEST_F(PlanBreakdownTest, QuantitiesComputedThroughTheNormsAreExactToTheirDecimals) {
    WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp, 2, 0), Plan("000002", "Složený"_cp)}));
    tCompositePlanHeader composite{};
    composite.PlanNo.Set("000002");
    composite.RowCount = 1;
    WriteBytes("plsh.dta", Bytes(std::vector{composite}));
    WriteBytes("plsr.dta", Bytes(std::vector{tCompositePlanRow{CStr<6>("000001"), Real6(0.3)}}));
    Explode(1);
    EXPECT_EQ(ReadLocal("rm03.wrk"), Week("000001", 0.3));
}

TEST_F(PlanBreakdownTest, AnEmptyPlanGivesAnEmptyBreakdownWithoutAMessage) {
    Explode(1);
    EXPECT_TRUE(LocalExists("rm03.wrk"));
    EXPECT_EQ(ReadLocal("rm03.wrk"), "");
    EXPECT_TRUE(Warnings().empty());
}

// A missing norm of a product or of a semi-product: the board, no breakdown, the keys empty.
TEST_F(PlanBreakdownTest, AMissingNormShowsTheBoardAndLeavesNoBreakdown) {
    struct Case {
        const char* name;
        tPlanRow row;
        bool summer;
        const char* boardLine;
    } cases[] = {
        {"product", PlanRow("00001", "000000999", 5), true, "      00001/000000999"},
        {"semi-product in winter", PlanRow("00001", "000000100", 5), false,
         " Polotovar: 00002/100000050 zařazený ve výrobku: 00001/000000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes("pl01r.dta", Bytes(std::vector{c.row}));
        WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp, 1, 0)}));
        SetJob("SKLETNOR", c.summer ? "A" : "");
        SetPipelineKey(tPipelineKey::Plan, "old");
        WriteLocal("rmpl.wrk", "the last evaluation's shortages");
        std::string boardLine;
        ui->Key(vkEnter).Key('A').ExpectTop("fTabule").Do([&] {
            if (fTabule().Lines[1]) boardLine = fTabule().Lines[1]->Caption;
        });
        ui->Key(vkEscape);
        ExplodePlan("");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(TrimRightBlanks(boardLine), Utf8ToCp1250(c.boardLine));
        EXPECT_FALSE(LocalExists("rm03.wrk"));
        EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "");
        EXPECT_FALSE(LocalExists("rmpl.wrk")) << "no later step may take it for this evaluation's";
    }
}

// Leaving the plan picker ends the evaluation with nothing changed: the last evaluation's keys
// and shortage list stay with its documents, and a breakdown left over is not taken up.
TEST_F(PlanBreakdownTest, LeavingThePlanPickerChangesNothing) {
    SetJob("PLNORM", "000007");
    SetPipelineKey(tPipelineKey::Plan, "000007");
    WriteLocal("rmpl.wrk", "the last evaluation's shortages");
    WriteLocal("rm03.wrk", "a breakdown a failed sort left");
    ui->Key(vkEscape);
    ExplodePlan("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(Job("PLNORM"), "000007");
    EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "000007");
    EXPECT_EQ(ReadLocal("rmpl.wrk"), "the last evaluation's shortages");
    EXPECT_FALSE(LocalExists("rm03.wrk"));
    EXPECT_TRUE(Warnings().empty()) << ::testing::PrintToString(Warnings());
}

// The plan of receipts is taken whatever its number, and all its rows are broken down.
TEST_F(PlanBreakdownTest, TheReceiptPlanIsBrokenDownWholeBeyondTwoHundredRows) {
    std::vector<tPlanRow> rows(250, PlanRow("00001", "000000060", 100));
    tPlanHeader header = Plan("R00007", "", 250, 0);
    WriteLocal("plhpr.wrk", Bytes(std::vector{header}));
    WriteLocal("plrpr.wrk", Bytes(rows));
    ui->Key('N');
    ExplodePlan("PR");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(ReadLocal("rm03.wrk").size(), 500 * sizeof(tIssueLine));
    EXPECT_EQ(PipelineKey(tPipelineKey::Plan), "R00007");
}

// The item selection as the stock reports install it: the chosen items written to =sk03v.wrk.
class tChosenItems : public tItemSelection {
public:
    explicit tChosenItems(std::vector<tStockItem> items) : Items(std::move(items)) {}
    bool PrepareItemSelection(const std::string& sourceFile, const std::string& letters, bool show) override {
        Asked = sourceFile + " " + letters + (show ? " shown" : "");
        std::ofstream("sk03v.wrk", std::ios::binary) << ItemsBytes(Items);
        return true;
    }
    std::vector<tStockItem> Items;
    std::string Asked;
};

// With the netting setting, 250 finished products on stock (each with a norm of one flour row)
// become the pseudo-plan "$$$$$$"; a product without a norm is named and left out, one not on
// stock is not taken.
TEST_F(PlanBreakdownTest, FinishedProductsOnStockAreBrokenDownWhole) {
    WriteLocal("ravoro.conf", "FinishedProductNetting=A\n");
    ::setenv("RAVORO_SETTINGS", (folder / "ravoro.conf").c_str(), 1);
    ResetGlobalSettings();
    std::vector<tNormHeader> norms = {NormHeader("000000060", "Těsto"_cp, 2, 0, "P"), NormHeader("000000100", "Chléb"_cp, 2, 2)};
    std::vector<tNormRow> rows = {NormRow(" ", "000000002", 200), NormRow("P", "100000080", 10),
                                  Row(" ", "00002", "000000001", 200), Row("P", "00002", "100000050", 10),
                                  Row(" ", "00002", "000000002", 300), NormRow("P", "100000090", 5)};
    std::vector<tStockItem> stocked;
    std::vector<tIssueLine> expected;
    for (int k = 0; k < 250; ++k) {
        std::string product = "00000" + std::to_string(1000 + k);
        norms.push_back(NormHeader(product, "", 1, static_cast<int32_t>(rows.size())));
        rows.push_back(NormRow(" ", "000000001", 50));
        stocked.push_back(Item(product, "Výrobek"_cp, 1));  // 10 on stock
        tIssueLine line = Line("$$$$$$", "00001", "000000001", product, "000000000", 5);
        line.CostCentre.Set("00000");
        line.Job.Set(std::string(10, ' '));
        expected.push_back(line);
    }
    norms.push_back(Norm("00002", "200000050", 2, 4, "P"));
    WriteBytes("rm01h.dta", Bytes(norms));
    WriteBytes("rm01r.dta", Bytes(rows));
    stocked.push_back(Item("000000777", "Bez normy", 1));
    tStockItem empty = Item("000001000", "Prázdný"_cp, 1);
    empty.Quantity = 0.0;
    stocked.push_back(empty);
    tChosenItems selection(stocked);
    SetItemSelection(&selection);
    ui->Key(vkHome).Key(vkEnter).Key('A').ExpectTop("fDotaz").Key('A');
    ExplodePlan("");
    SetItemSelection(nullptr);
    ::unsetenv("RAVORO_SETTINGS");
    ResetGlobalSettings();
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_EQ(selection.Asked, "sk03.dta $1110 shown");
    EXPECT_EQ(ReadLocal("rm03od.wrk"), Bytes(expected));
    EXPECT_EQ(Warnings(), (std::vector<std::string>{"Pro výrobek 00001 / 000000777 nenalezena norma !!!"_cp}));
    EXPECT_EQ(ReadLocal("rm03.wrk"), Week("000001", 1));
}

// The line of UZIVATEL names the sales program's order export of this user; only a plain name
// may name a file to delete.
TEST_F(PlanBreakdownTest, OnlyAPlainUserNameDeletesTheOrderExport) {
    struct Case {
        const char* line;
        bool deleted;
    } cases[] = {{"abc", true}, {"../../x", false}, {"abc def", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteBytes("UZIVATEL", std::string(c.line) + "\r\n");
        for (const char* name : {"DLabch.sss", "DLabcr.sss"}) WriteBytes(name, "x");
        std::filesystem::create_directories(Data("DL.."));  // "DL../../xh.sss" would be DATA/xh.sss
        WriteBytes("xh.sss", "keep");
        ui->Key(vkEnter).Key('N');
        ExplodePlan("");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(std::filesystem::exists(Data("DLabch.sss")), !c.deleted);
        EXPECT_EQ(std::filesystem::exists(Data("DLabcr.sss")), !c.deleted);
        EXPECT_TRUE(std::filesystem::exists(Data("xh.sss")));
    }
}

}  // namespace
