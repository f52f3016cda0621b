// The plan listing RM08 and the composite-plan listing RM08S, by plans and by products.
#include "tests/golden_file.h"
#include "tests/production/listing_fixture.h"

#include "production/plan_listings.h"

#include <algorithm>

namespace {

// Each test queues its answers and keys first, since the report call consumes them in the order it
// asks, and ScriptDone() then shows that none was left over.
class PlanListingsTest : public tListingTest {
protected:
    void SetUp() override {
        tListingTest::SetUp();
        // P00001: 10 breads and a product without a norm; P00002 without rows; P00003 (appended
        // since the sort): 5 breads and 20 rolls.
        WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("P00001", "Týden 1"_cp, 2, 0), PlanHeader("P00002", "Prázdný"_cp),
                                                  PlanHeader("P00003", "Týden 3"_cp, 2, 2)}));
        // Headers point into these rows by a zero-based FirstRow and a count: P00001 takes rows 0
        // and 1, P00003 rows 2 and 3, so inserting or reordering rows changes which plan owns
        // them.
        WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("120000100", 10), PlanRow("000000555", 1.5), PlanRow("120000100", 5),
                                                  PlanRow("000000100", 20, "ZAK0000002")}));
        // One header lies behind the sorted part, so P00001 and P00002 count as sorted and P00003
        // has to be found in the tail.
        SetJob("PL01H", "    1");
    }
    // Splits the rows between two composite plans: the first firstCount go to S00001, the rest to
    // S00002. Three rows with firstCount 1 give S00002 two rows from row 1. firstCount must not
    // exceed the number of rows, or the unsigned count of S00002 wraps around.
    void WriteComposites(const std::vector<tCompositePlanRow>& rows, uint16_t firstCount) {
        tCompositePlanHeader first{}, second{};
        first.PlanNo.Set("S00001");
        first.Name.Set(Padded("Měsíc"_cp, 20));
        first.RowCount = firstCount;
        first.FirstRow = 0;
        second.PlanNo.Set("S00002");
        second.Name.Set(Padded("Zbytek", 20));
        second.RowCount = static_cast<uint16_t>(rows.size() - firstCount);
        second.FirstRow = firstCount;
        WriteBytes("plsh.dta", Bytes(std::vector{first, second}));
        WriteBytes("plsr.dta", Bytes(rows));
    }
    static tCompositePlanRow CompositeRow(const std::string& plan, double count) {
        tCompositePlanRow row{};
        row.PlanNo.Set(plan);
        row.Count = count;
        return row;
    }
};

TEST_F(PlanListingsTest, AllPlansWithEmptyAndTailPlansAndAProductWithoutANorm) {
    Answer("0");
    No();
    PrintPlansReport("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    ExpectGolden(Report("RM08"), "production/rm08.txt");
    // A product without a norm keeps its line and its quantity of 1.50.
    EXPECT_NE(LineStarting("RM08", "    1        555  ** VÝROBEK NENALEZEN  *********          1.50  ????"_cp), "");
}

TEST_F(PlanListingsTest, OnePlanFromItsRegisterAndAPlanNotFound) {
    PrintPlansReport("P00003");
    EXPECT_NE(LineStarting("RM08", "  PLÁN: P00003"_cp), "");
    EXPECT_EQ(LineStarting("RM08", "  PLÁN: P00001"_cp), "");

    // The typed number is brought to the stored form, upper case and filled with zeros to six
    // places, so "x9" is looked up as 0000X9.
    Answer("x9");
    PrintPlansReport("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_NE(LineStarting("RM08", "   PLÁN: 0000X9  NENALEZEN   ************"_cp), "");
}

TEST_F(PlanListingsTest, ByProductsOneProductOfOneCentreAndOrderInTwoPlansIsOneLine) {
    // All three rows belong to S00001, which leaves S00002 empty. P00009 has no plan header, so
    // the listing also meets a plan it cannot find.
    WriteComposites({CompositeRow("P00001", 1), CompositeRow("P00003", 2), CompositeRow("P00009", 1)}, 3);
    No();
    PrintCompositePlansReport("S00001");
    // Taken before the second run, which reports under the same name.
    std::vector<std::string> byPlans = Lines("RM08S");
    ui->Key('A', ssShift);
    PrintCompositePlansReport("S00001");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    ExpectGolden(Report("RM08S"), "production/rm08s_products.txt");

    auto breadLines = [](const std::vector<std::string>& lines) {
        int count = 0;
        for (const std::string& line : lines) count += line.rfind("     1 120000100", 0) == 0;
        return count;
    };
    EXPECT_EQ(breadLines(byPlans), 2);
    EXPECT_EQ(breadLines(Lines("RM08S")), 1);
    std::string bread = LineStarting("RM08S", "     1 120000100");
    // P00001 counts once with 10 breads and P00003 twice with 5, so the single line must show 20.
    EXPECT_NE(bread.find(FormatPic("#########.##-", 10 + 2 * 5)), std::string::npos) << bread;
}

// A plan's quantity times its count, and the sum of such products, as the plans hold them:
// 4,999,999.995 breads in two plans counted 1000 times each are 9,999,999,990.
TEST_F(PlanListingsTest, ByProductsQuantitiesTimesCountsAreSummedAsThePlansHoldThem) {
    // Each plan gives 4,999,999.995 * 1000 = 4,999,999,995. Rounding the quantity to two decimals
    // before multiplying would give 5,000,000,000 each and a sum 10 too high.
    WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("120000100", 4999999.995), PlanRow("000000555", 1.5),
                                              PlanRow("120000100", 4999999.995), PlanRow("000000100", 20, "ZAK0000002")}));
    WriteComposites({CompositeRow("P00001", 1000), CompositeRow("P00003", 1000)}, 2);
    ui->Key('A', ssShift);
    PrintCompositePlansReport("S00001");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    // The line grew by the number's digit and gave up blanks of its gaps, its first ones too.
    std::vector<std::string> lines = Lines("RM08S");
    // Searched anywhere in the line, because the shifted columns would defeat a match on the
    // line's start.
    auto bread = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" 120000100 ") != std::string::npos; });
    ASSERT_NE(bread, lines.end());
    EXPECT_NE(bread->find(" 9999999990.00 "), std::string::npos) << *bread;
}

TEST_F(PlanListingsTest, ByProductsTheSumsEndTheRunPastTheirLimit) {
    // Every row carries a different product number, so no two rows share a sum and the number of
    // sums equals the number of rows.
    std::vector<tPlanRow> rows;
    for (int k = 1; k <= 1998; ++k) rows.push_back(PlanRow(PadStr(std::to_string(k), "P", "0", 9), 1));
    WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("P00001", "Velký"_cp, 1997, 0), PlanHeader("P00002", "Další"_cp, 1, 1997)}));
    WriteBytes("pl01r.dta", Bytes(rows));
    SetJob("PL01H", "");
    // S00001 holds only P00001 with its 1997 products. S00002 holds P00002 and P00001, 1 + 1997 =
    // 1998 different products, which is enough to end the run.
    WriteComposites({CompositeRow("P00001", 1), CompositeRow("P00002", 1), CompositeRow("P00001", 1)}, 1);

    // Each composite plan starts with empty sums: 1997 entries of the first one are allowed.
    Answer("S00001");
    ui->Key('A', ssShift);
    PrintCompositePlansReport("");
    EXPECT_FALSE(Said("nelze zpracovat"));
    EXPECT_NE(Report("RM08S").find("Složený plán: S00001"_cp), std::string::npos);

    Answer("0");
    // Choosing "0" brings one more question ahead of the choice by products; the run for S00001
    // alone has none.
    No();
    ui->Key('A', ssShift);
    std::filesystem::remove(folder / "RM08S.TXT");
    PrintCompositePlansReport("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_TRUE(Said("Ve složeném plánu více než 1998 výrobků - nelze zpracovat"_cp));
}

TEST_F(PlanListingsTest, MissingFilesEndTheRunBeforeAnyQuestion) {
    struct Case {
        const char* removed;
        const char* message;
    } cases[] = {{"plsr.dta", "Nejsou vytvořeny složené plány výroby"},
                 {"pl01r.dta", "Nejsou vytvořeny plány výroby"},
                 {"rm01r.dta", "Nejsou vytvořeny normy spotřeby"},
                 {"sk03.dta", "Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek"}};
    // Removed files stay removed, so each case also runs without those of the cases before it. The
    // expected messages therefore fix the order of the checks, sk03.dta first and plsr.dta last,
    // and the table must stay in the reverse of that order.
    for (const Case& c : cases) {
        std::filesystem::remove(Data(c.removed));
        PrintCompositePlansReport("");
        EXPECT_TRUE(Said(Utf8ToCp1250(c.message))) << c.removed;
    }
    EXPECT_TRUE(ui->ScriptDone());
}

}  // namespace
