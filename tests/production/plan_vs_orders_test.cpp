// Report RM20: the plan's shortages against the exported orders, per warehouse, and the list of
// the orders that took part.
#include "tests/production/order_import_fixture.h"

#include "framework/report_output.h"
#include "production/plan_vs_orders.h"
#include "reports/report_files.h"
#include "runtime/text_format.h"

#include <sstream>

namespace {

// Feeds the report a shortage list and an order export, answers its question from the key script
// and compares the printed text line by line. One helper makes stock records whose quantity is a
// shortage; the other turns RM20.TXT into trimmed UTF-8 lines with the date masked. The input
// files and the key have to be in place before the report is called, because it runs to its end
// within that call. The tests also check which work files remain afterwards.
class PlanVsOrdersTest : public OrderImportTest {
protected:
    // The report's page length, firm name and plan number are global state; the job PLNORM
    // supplies the "Plán: 000001" of the heading.
    void SetUp() override {
        OrderImportTest::SetUp();
        InstallReportFiles();
        gPageLines = 60;
        gFirmName = Padded("Pekárna Testovací"_cp, 24);
        SetJob("PLNORM", "000001");
    }
    void TearDown() override {
        SetReportOutput(nullptr);
        OrderImportTest::TearDown();
    }
    // The quantity is the shortage itself and the value follows from it: 10 at 2.5 gives the 25.00
    // of the plan columns. The name takes the number from its eighth character on, "000000050"
    // giving "Položka 50", so a number shorter than seven characters would make substr throw.
    static tStockItem Short(const std::string& warehouse, const std::string& number, double quantity, double price) {
        tStockItem item = Item(number, "Položka "_cp + number.substr(7), price);
        item.Warehouse.Set(warehouse);
        item.Quantity = quantity;
        item.Value = quantity * price;
        return item;
    }
    // The report's lines without the date of its page headings.
    std::vector<std::string> ReportLines() const {
        std::vector<std::string> lines;
        std::istringstream text(ReadStart("RM20.TXT"));
        for (std::string line; std::getline(text, line);) {
            // getline stops at the line feed only; a carriage return left at the end would keep
            // the blanks before it from being trimmed.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::string shown = Cp1250ToUtf8(TrimRightBlanks(line));
            // The date starts 7 characters after the match, the length of "Datum: ", and eight
            // characters replace eight, so the columns to its right keep their places.
            if (std::size_t date = shown.find("Datum: "); date != std::string::npos) shown.replace(date + 7, 8, "DD.MM.YY");
            lines.push_back(shown);
        }
        return lines;
    }
};

TEST_F(PlanVsOrdersTest, ShortagesAgainstOrdersPerWarehouseWithTheOrderList) {
    WriteStart("rmpl.wrk", ItemsBytes({Short("00001", "000000001", 10, 2.5), Short("00001", "000000002", 4, 4),
                                       Short("00002", "000000050", 1, 3)}));
    using R = tTestOrderRow;
    R flour{.Item = "000000001", .Quantity = 4, .Amount = 12, .Name = "Mouka"};
    // Same item number as the flour but warehouse ".....": it adds nothing to the item's ordered
    // 7.00, yet an order holding only such a row still gets into the order list.
    R other{.Item = "000000001", .Warehouse = ".....", .Name = "Doprava"};
    // The cancelled order and the one of kind "S" carry the flour row too, so taking either by
    // mistake would raise the ordered 7.00 by 4.
    std::vector<tTestOrder> orders = {
        {.Number = "0000001", .Rows = {flour}, .Customer = "ZRUSENO \x01"},
        {.Number = "0000002"},
        {.Number = "0000003", .Rows = {flour}, .Kind = "xxxS "},
        {.Number = "0000004", .Rows = {flour, other, R{.Item = "000000100", .Quantity = 9, .Amount = 90}}},
        {.Number = "0000005", .Rows = {R{.Item = "000000001", .Quantity = 3, .Amount = 9}}, .Delivery = "210125"},
    };
    // With these three the list has six orders, one more than fit on a line, so its wrap is tested
    // too.
    for (const char* number : {"0000006", "0000007", "0000008"}) orders.push_back({.Number = number, .Rows = {other}});
    orders.push_back({.Number = "0000009", .Rows = {R{.Item = "000000050", .Quantity = 2, .Warehouse = "00002", .Amount = 8}}});
    WriteExport(orders);
    ui->Key('A');  // each warehouse on its own page
    PrintPlanVsOrdersReport();
    EXPECT_TRUE(ui->ScriptDone());
    // Short 10 at 2.50 against orders of 4 and 3: ordered 7.00 / 21.00, difference -3.00 /
    // -7.50; salt, which nobody ordered, short by its whole shortage; the bread, ordered but not
    // short, not printed. The cancelled order, the one without rows and the one of kind "S" are
    // not listed; those of rows outside the stock are.
    std::vector<std::string> expected = {
        "\f",
        "Pekárna Testovací               POROVNÁNÍ PLÁNU S OBJEDNÁVKAMI               Plán: 000001                 Datum: DD.MM.YY   L:  1",
        "",
        "                                                  **** CHYBÍ V PLÁNU *****     ****** OBJEDNÁNO *******     ******* ROZDÍL ******",
        " Čís.pol. Název                 Skl. cena MJ      Množství Bez DPH [CZK]  |    Množství Bez DPH [CZK]  |    Množství   Cena [CZK]",
        "=================================================================================================================================",
        "",
        "Sklad: 00001  Účet:                                           ++++++++++++",
        "",
        "         1 Položka 01                 2.50 kg         10.00         25.00  |        7.00         21.00  |        3.00-        7.50-",
        "         2 Položka 02                 4.00 kg          4.00         16.00  |                            |        4.00-       16.00-",
        "---------------------------------------------------------------------------------------------------------------------------------",
        "                                              Celkem 00001        41.00                        21.00                       23.50-",
        "",
        "",
        "\f",
        "Pekárna Testovací               POROVNÁNÍ PLÁNU S OBJEDNÁVKAMI               Plán: 000001                 Datum: DD.MM.YY   L:  2",
        "",
        "                                                  **** CHYBÍ V PLÁNU *****     ****** OBJEDNÁNO *******     ******* ROZDÍL ******",
        " Čís.pol. Název                 Skl. cena MJ      Množství Bez DPH [CZK]  |    Množství Bez DPH [CZK]  |    Množství   Cena [CZK]",
        "=================================================================================================================================",
        "",
        "Sklad: 00002  Účet:                                           ++++++++++++",
        "",
        "        50 Položka 50                 3.00 kg          1.00          3.00  |        2.00          8.00  |        1.00         3.00",
        "---------------------------------------------------------------------------------------------------------------------------------",
        "                                              Celkem 00002         3.00                         8.00                        3.00",
        "",
        "",
        "                                              Celkem              44.00                        29.00                       20.50-",
        "\f",
        "Pekárna Testovací             SEZNAM OBJEDNÁVEK POUŽITÝCH V POROVNÁNÍ                Datum: DD.MM.YY     L:  3",
        "",
        "  Čís. DL/ČŘ  D.dodání  Čís. DL/ČŘ  D.dodání  Čís. DL/ČŘ  D.dodání  Čís. DL/ČŘ  D.dodání  Čís. DL/ČŘ  D.dodání",
        "==============================================================================================================",
        "",
        "  0000004/001 20.01.25  0000005/001 21.01.25  0000006/001 20.01.25  0000007/001 20.01.25  0000008/001 20.01.25",
        "  0000009/001 20.01.25"};
    // The price difference is the quantity difference at the stock price, (7 - 10) * 2.50 = -7.50,
    // and not 21.00 - 25.00 = -4.00; the ordered value is the sum of the orders' own amounts, 12 +
    // 9.
    EXPECT_EQ(ReportLines(), expected);
    EXPECT_FALSE(StartHas("dlh.rrr"));
    EXPECT_FALSE(StartHas("dlr.rrr"));
}

// Without a shortage list nothing is done; without a qualifying order the report says so.
TEST_F(PlanVsOrdersTest, NoShortagesOrNoOrders) {
    // The only order is cancelled, so one export serves both halves: the first run must leave it
    // in place, and the second finds no order in it to use.
    WriteExport({{.Rows = {tTestOrderRow{.Item = "000000001"}}, .Customer = "ZRUSENO \x01"}});
    WriteStart("rmpl.wrk", "");
    PrintPlanVsOrdersReport();
    EXPECT_FALSE(StartHas("RM20.TXT"));
    EXPECT_TRUE(StartHas("dlh.rrr"));

    WriteStart("rmpl.wrk", ItemsBytes({Short("00001", "000000001", 10, 2.5)}));
    ui->Key('N');
    PrintPlanVsOrdersReport();
    std::vector<std::string> lines = ReportLines();
    // An ASSERT, since the next line reads index 7 and a shorter report would be read past its
    // end.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[7], " Dle Vašeho výběru se pro toto porovnání nevybraly žádné objednávky");
    EXPECT_FALSE(StartHas("dlh.rrr"));
}

}  // namespace
