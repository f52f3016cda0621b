// The breakdown sorted by item and plan, the finished products' materials added to the stock
// copy, and report RM06 with its shortage list.
#include "tests/production/plan_evaluation_fixture.h"

#include "documents/pipeline_keys.h"
#include "production/breakdown_sort.h"
#include "production/plan_vs_stock.h"
#include "runtime/text_format.h"
#include "tests/golden_file.h"

#include <sstream>

namespace {

// Writes the breakdown and the stock copy as local work files, runs one step of the plan
// evaluation on them and checks what it leaves. The sort turns rm03.wrk into rm04.wrk; the report
// sets rm04.wrk against sk03ro.wrk and leaves RM06.TXT and the shortage list rmpl.wrk; the
// finished products' breakdown in rm03od.wrk raises sk03ro.wrk. Each test writes its step's input
// directly, so none depends on another step having run. The pipeline key has to name the plan
// before the report is called.
class PlanVsStockTest : public PlanEvaluationTest {
protected:
    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadLocal("RM06.TXT"));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(Cp1250ToUtf8(TrimRightBlanks(line)));
        }
        return lines;
    }
    // The lines after the first page's heading.
    std::vector<std::string> Body() const {
        std::vector<std::string> lines = ReportLines();
        // A report of six lines or fewer comes back whole, so a failed comparison shows what was
        // printed and the iterator does not pass the end.
        return lines.size() > 6 ? std::vector<std::string>(lines.begin() + 6, lines.end()) : lines;
    }
};

TEST_F(PlanVsStockTest, TheBreakdownIsSortedByItemThenPlanAndLeavesTheSortedFileOnly) {
    std::vector<tIssueLine> lines = {Line("000002", "00001", "000000002", "P", "000000000", 1),
                                     Line("000001", "00001", "000000002", "P", "000000000", 2),
                                     Line("000001", "00001", "000000001", "P", "000000000", 3),
                                     Line("000001", "00001", "000000002", "Q", "000000000", 4)};
    WriteLocal("rm03.wrk", Bytes(lines));
    SortBreakdownByItem();
    // Equal keys come back in the reverse of the order they were put.
    EXPECT_EQ(ReadLocal("rm04.wrk"), Bytes(std::vector{lines[2], lines[3], lines[1], lines[0]}));
    EXPECT_FALSE(LocalExists("rm03.wrk"));
}

// A shortage goes to =rmpl.wrk with the stock copy's record, quantity the shortage; a surplus
// does not; an item missing on stock gets the placeholder record.
TEST_F(PlanVsStockTest, ShortagesArePrintedAndListedSurplusesOnlyPrinted) {
    tStockItem flour = Item("000000001", "Mouka", 12.5), salt = Item("000000002", "Sůl"_cp, 4);
    flour.Quantity = 4;
    WriteLocal("sk03ro.wrk", ItemsBytes({flour, salt}));
    // The flour's two lines are summed before the stock is set against them: 6 + 4 = 10 needed, 4
    // in stock, 6 short at 12.50 = 75.00. Salt needs 4 of its 10, and item 555 is short by its
    // whole 2.
    WriteLocal("rm04.wrk", Bytes(std::vector{Line("000001", "00001", "000000001", "P", "", 6),
                                             Line("000001", "00001", "000000001", "P", "", 4),
                                             Line("000001", "00001", "000000002", "P", "", 4),
                                             Line("000001", "00001", "000000555", "P", "", 2)}));
    SetPipelineKey(tPipelineKey::Plan, "000001");
    PrintPlanVsStockReport();
    tStockItem flourShort = flour;
    flourShort.Quantity = 6;
    flourShort.Value = 75.0;
    std::string bytes = ReadLocal("rmpl.wrk");
    // Two records, flour and item 555, show that the salt's surplus was left out; the check also
    // keeps the copies below within the string.
    ASSERT_EQ(bytes.size(), 2 * sizeof(tStockItem));
    EXPECT_EQ(bytes.substr(0, sizeof(tStockItem)), ItemBytes(flourShort));
    tStockItem placeholder;
    std::memcpy(static_cast<void*>(&placeholder), bytes.data() + sizeof(tStockItem), sizeof placeholder);
    EXPECT_EQ(placeholder.Name1.Get(), "NENÍ POLOŽKA ** !!!!"_cp);
    EXPECT_EQ(placeholder.Nomenclature.Get(), "*********");
    EXPECT_EQ(placeholder.Unit.Get(), "????");
    EXPECT_EQ(placeholder.VatRateNo.Get(), "00");
    EXPECT_EQ(double(placeholder.Quantity), 2.0);
    EXPECT_EQ(Body(), (std::vector<std::string>{
        "        1 Mouka                               12.50 kg          4.00       10.00        125.00        6.00         75.00",
        "        2 Sůl                                  4.00 kg         10.00        4.00         16.00                                 6.00",
        "      555 NENÍ POLOŽKA ** !!!! *********            ????                    2.00                      2.00",
        std::string(131, '-'),
        "CELKEM Sklad  00001                                                                     141.00                     75.00",
        "",
        "CELKEM Plán   000001 Týden 1                                               141.00                     75.00"}));
    EXPECT_TRUE(ReportLines()[1].find("POROVNÁNÍ PLÁN VÝROBY - ZÁSOBY      Plán:000001 Týden 1  SKLAD: 00001") != std::string::npos);
}

// Per plan of a composite plan the stock is allotted in plan order: the second plan's shortage
// holds the first's.
TEST_F(PlanVsStockTest, PlansOfACompositePlanShareTheStockInTheirOrder) {
    tCompositePlanHeader composite{};
    composite.PlanNo.Set("000009");
    composite.Name.Set("Měsíc"_cp);
    WriteBytes("plsh.dta", Bytes(std::vector{composite}));
    WriteBytes("pl01h.dta", Bytes(std::vector{Plan("000001", "Týden 1"_cp), Plan("000002", "Týden 2"_cp)}));
    tStockItem salt = Item("000000002", "Sůl"_cp, 4);
    WriteLocal("sk03ro.wrk", ItemsBytes({salt}));
    // Of the 10 in stock the first plan needs 15 and is 5 short; the second is 15 + 4 - 10 = 9
    // short, not 4, which is also the item's own shortage.
    WriteLocal("rm04.wrk", Bytes(std::vector{Line("000001", "00001", "000000002", "P", "", 15),
                                             Line("000002", "00001", "000000002", "P", "", 4)}));
    // The key names the composite plan, while the breakdown lines carry the numbers of the plans
    // in it.
    SetPipelineKey(tPipelineKey::Plan, "000009");
    ui->Key('A');
    PrintPlanVsStockReport();
    EXPECT_TRUE(ui->ScriptDone());
    EXPECT_EQ(Body(), (std::vector<std::string>{
        "        2 Sůl                                  4.00 kg         10.00       19.00         76.00        9.00         36.00",
        "",
        "        *                      Plán:       1   Týden 1        15.00         60.00        5.00         20.00",
        "        *                                  2   Týden 2         4.00         16.00        9.00         36.00",
        "",
        std::string(131, '-'),
        "CELKEM Sklad  00001                                                                      76.00                     36.00",
        "",
        "CELKEM Plán   000009 Měsíc                                                76.00                     36.00"}));
}

// Requirements and values wider than their columns (plan rows of 34,567,890 and 99,999,999.999
// pieces, prices that take the values past a billion) are printed whole, each line keeping the
// report's width by narrowing its gaps; and a requirement summed from noisy quantities is exact.
TEST_F(PlanVsStockTest, NumbersPastTheirColumnsArePrintedWhole) {
    tStockItem tin = Item("000001006", "Plech"_cp, 10), oil = Item("000001003", "Olej"_cp, 21.67),
               salt = Item("000000002", "Sůl"_cp, 4);
    tin.Quantity = 0;
    oil.Quantity = 3;
    // The stock copy stands in the reverse of the breakdown's item order, so a record has to be
    // found by its number and not by walking both files side by side.
    WriteLocal("sk03ro.wrk", ItemsBytes({tin, oil, salt}));
    // As a double, 0.1 + 0.2 is slightly more than 0.3; the salt's requirement still has to come
    // out as 1.
    WriteLocal("rm04.wrk", Bytes(std::vector{Line("000001", "00001", "000000002", "P", "", 0.1 + 0.2),
                                             Line("000001", "00001", "000000002", "P", "", 0.7),
                                             Line("000001", "00001", "000001003", "P", "", 99999999.999),
                                             Line("000001", "00001", "000001006", "P", "", 34567890),
                                             Line("000001", "00001", "000001006", "P", "", 72345687.999)}));
    SetPipelineKey(tPipelineKey::Plan, "000001");
    PrintPlanVsStockReport();
    ExpectGolden(ReadLocal("RM06.TXT"), "production/rm06_wide.txt");
    std::string bytes = ReadLocal("rmpl.wrk");
    ASSERT_EQ(bytes.size(), 2 * sizeof(tStockItem)) << "salt's requirement of 1 is no shortage of its stock of 10";
    tStockItem shortage;
    // The second record is the tin, as shortages are listed in the breakdown's order: with no
    // stock its whole 34567890 + 72345687.999 is short, and ten times that is the value.
    std::memcpy(static_cast<void*>(&shortage), bytes.data() + sizeof(tStockItem), sizeof shortage);
    // The expected numbers go through Real6 as well, so both sides carry the same rounding.
    EXPECT_EQ(double(shortage.Quantity), double(Real6(106913577.999)));
    EXPECT_EQ(double(shortage.Value), double(Real6(1069135779.99)));
}

// The yeast goes from 10 to 13 and its value grows by 3 * 2 = 6. The line for warehouse 00002
// matches no record, as the flour is kept in 00001; comparing the whole file shows that it neither
// changes the flour nor adds a record.
TEST_F(PlanVsStockTest, FinishedProductsMaterialsRaiseTheStockCopyOnly) {
    tStockItem flour = Item("000000001", "Mouka", 12.5), appended = Item("000000003", "Droždí"_cp, 2), salt = Item("000000002", "Sůl"_cp, 4);
    WriteLocal("sk03ro.wrk", ItemsBytes({flour, appended, salt}));  // 00001/3 appended since the sort
    SetJob("SK03", "    1");
    WriteLocal("rm03od.wrk", Bytes(std::vector{Line("$$$$$$", "00001", "000000003", "P", "", 3),
                                               Line("$$$$$$", "00002", "000000001", "P", "", 5)}));
    AddBreakdownToStockCopy();
    appended.Quantity = 13;
    appended.Value = double(appended.Value) + 6;
    EXPECT_EQ(ReadLocal("sk03ro.wrk"), ItemsBytes({flour, appended, salt}));
}

}  // namespace
