/*
 * Prints price list 005 into SK63.TXT and compares the text byte for byte with stored reports,
 * once with the items' sales prices and once without. The fixture fills all the report draws on: a
 * cost centre, two items, three quantity breaks of one item, and the global VAT rate, firm name
 * and page length. The VAT conversion is also checked by itself with numbers.
 */
#include "stock/price_list_print.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "platform/ui/headless.h"
#include "price_list_fixture.h"
#include "reports/report_files.h"
#include "tests/golden_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

class PrintTest : public PriceListTest {
protected:
    void SetUp() override {
        PriceListTest::SetUp();
        InstallReportFiles();
        tCostCentre centre;
        centre.Code.Set("00100");
        centre.Name.Set("Sklad materiálu"_cp);
        centre.Heading.Set(" ");
        centre.Account.Set("131000");
        WriteBytes("CI30.DTA", std::string(reinterpret_cast<const char*>(&centre), sizeof centre));
        tStockItem nail = TestItem("00100", "000000001", "Hřebík"_cp, 5);
        nail.Unit.Set("ks  ");
        nail.VatRateNo.Set("1 ");
        nail.Nomenclature.Set("N-1      ");
        nail.SalesPrice1 = 121;
        tStockItem screw = TestItem("00200", "000000002", "Šroub"_cp, 1);
        screw.VatRateNo.Set("1 ");
        screw.SalesPrice2 = 10.125;
        WriteItems({nail, screw});
        WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 121), PriceRow("00100", "000000001", 10, 10.125),
                                  PriceRow("00100", "000000001", 100, 99.5)});
        // Globals the report reads. The stored texts were laid out with these values, so changing
        // one here changes the reports.
        gVatRate1 = 21;
        gFirmName = "Firma s.r.o.            ";
        gPageLines = 64;
    }
    void TearDown() override {
        // The cost centre table and the report output outlive a test, so both are let go before
        // the base class tears down.
        fCis30().CloseForGood();
        SetReportOutput(nullptr);
        PriceListTest::TearDown();
    }
    // The report as the viewer would get it, its date line cut off (the date is today's).
    std::string Report(bool salesPrices) {
        tHeadless ui;
        SetMessageSink(&log);
        // Queued before the call, because the question about sales prices comes up inside
        // PrintPriceList.
        ui.Key(salesPrices ? 'A' : 'N');
        PrintPriceList("005");
        std::string text = ReadBytes(folder / "SK63.TXT");
        std::size_t date = text.find("Datum:");
        // The date begins 7 characters on, after the six of "Datum:" and a space. Its replacement
        // is 8 characters long as well, so nothing behind it moves.
        if (date != std::string::npos) text.replace(date + 7, 8, "DD.MM.YY");
        return text;
    }
    // With RAVORO_UPDATE_GOLDEN set, the present output is first stored as the expected one.
    // RAVORO_TEST_SOURCE must be set in every run, since the path is built from it.
    void Compare(const std::string& text, const std::string& golden) {
        std::filesystem::path path = std::filesystem::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/stock" / golden;
        if (std::getenv("RAVORO_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
        EXPECT_BYTES(text, GoldenBytes("stock/" + golden));
    }
};

TEST_F(PrintTest, PricesUpwardsWithTheBreaksOfOneItem) {
    Compare(Report(false), "sk63.txt");
}

TEST_F(PrintTest, PricesDownwardsWithTheItemsSalesPrices) {
    gVatRoundDown = true;
    Compare(Report(true), "sk63_sales.txt");
}

// Adds VAT or takes it off, by gVatRoundDown: 10.125 * 1.21 = 12.25125 is cut to three decimals,
// 12.251, and 121 / 1.21 gives back 100.
TEST_F(PrintTest, OtherSideOfVatKeepsTheDecimalsOfThePrice) {
    gVatRoundDown = false;
    EXPECT_DOUBLE_EQ(OtherSideOfVat(10.125, 21), 12.251);
    EXPECT_DOUBLE_EQ(OtherSideOfVat(10.1234, 21), 12.2493);
    EXPECT_DOUBLE_EQ(OtherSideOfVat(100, 21), 121);
    gVatRoundDown = true;
    EXPECT_DOUBLE_EQ(OtherSideOfVat(121, 21), 100);
}

}  // namespace
