// The stock cards SK42 over the period data of the open period, at both valuations.
#include "closing/stock_cards.h"

#include "closing/stock_card_entries.h"
#include "closing_fixture.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "tests/golden_file.h"

#include <gtest/gtest.h>


namespace {

tCostCentre Centre(const std::string& code, const std::string& name, const std::string& account) {
    tCostCentre centre;
    centre.Code.Set(code);
    centre.Name.Set(Padded(name, 30));
    centre.Name2.Set(Padded("", 30));
    centre.Heading.Set(" ");
    centre.Type.Set(" ");
    centre.Account.Set(account);
    centre.Activity.Set("   ");
    centre.ItemFrom.Set(Padded("", 6));
    centre.ItemTo.Set(Padded("", 6));
    centre.ChangeDate.Set("240101");
    return centre;
}

class StockCardsTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        gFirmName = "Firma s.r.o.";
        WriteBytes("CI30.DTA", BytesOf(std::vector<tCostCentre>{Centre("00001", "Sklad materiálu"_cp, "131000")}));
        tStockItem screw = ValuedItem("00001", "000000123", "Šroub"_cp, 8, 10);
        screw.Name2.Set(Padded("Šroub s šestihrannou hlavou"_cp, 30));
        // The snapshot: the states at the end of the period.
        WriteLocal("sk03.uzv", ItemsBytes({screw, ValuedItem("00001", "000000200", "Matice", 4, 5),
                                           ValuedItem("00001", "000000300", "Podložka"_cp, 2, 3),
                                           ValuedItem("00001", "000000500", "Hřebík"_cp, 20, 2),
                                           ValuedItem("00002", "000000001", "Deska", 5, 10)}));
        std::vector<tDocRow> seven;
        for (int k = 0; k < 5; ++k) seven.push_back(Row("000000500", 1, 2, 2));
        seven.push_back(Row("000000500", 2, 2, 4));
        seven.push_back(Row("000000999", 1, 1, 1));
        WriteDocuments({
            {"00001", "00050", "100", "PR0001", "020124", " ", 51, {Row("000000123", 5, 10.2, 50)}},
            {"00001", "00060", "200", "VY0001", "050124", " ", 30, {Row("000000123", 3, 10, 30)}},
            {"00001", "00060", "300", "PC0001", "060124", " ", 3, {Row("000000200", 0, 0, 3)}},
            {"00001", "00050", "100", "PR0002", "070124", " ", 13, seven},
            {"00002", "00050", "100", "PR0003", "080124", " ", 10, {Row("000000001", 1, 10, 10)}},
        });
    }
    void TearDown() override {
        fCis30().CloseList();
        SetReportOutput(nullptr);
        tClosingTest::TearDown();
    }
    std::string Cards() {
        EXPECT_TRUE(BuildStockCardEntries(" "));
        PrintStockCards("UZ");
        return Local("SK42.TXT");
    }
    static std::string LineWith(const std::string& report, const std::string& text) {
        std::size_t at = report.find(text);
        if (at == std::string::npos) return "";
        std::size_t start = report.rfind('\n', at) + 1;
        return report.substr(start, report.find('\r', at) - start);
    }
};

TEST_F(StockCardsTest, CardsAtStockPrices) {
    std::string report = Cards();
    ExpectGolden(report, "closing/SK42.TXT");
    report = Unpadded(report);
    // Opening 6 / 60.00, then 11 / 110.00 after the receipt and 8 / 80.00 after the issue.
    EXPECT_NE(LineWith(report, " =PR0001/01").find("11.00        110.00"), std::string::npos) << report;
    EXPECT_NE(LineWith(report, " =VY0001/01").find("8.00         80.00"), std::string::npos) << report;
    EXPECT_NE(report.find("???"), std::string::npos);
    EXPECT_NE(report.find("Sklad: 00002   Účet: ??????"_cp), std::string::npos);
    EXPECT_EQ(gCurrentItemFile, "=sk03.uzv");
}

TEST_F(StockCardsTest, CardsAtAveragePricesAndInBillions) {
    gAveragePrices = true;
    ExpectGolden(Cards(), "closing/SK42-average.TXT");
    gAveragePrices = false;
    gBillions = true;
    std::string report = Cards();
    gBillions = false;
    ExpectGolden(report, "closing/SK42-billions.TXT");
}

TEST_F(StockCardsTest, ProtectedOutputIsScrambled) {
    gScrambleOutput = true;
    std::string report = Cards();
    gScrambleOutput = false;
    ExpectGolden(report, "closing/SK42-scrambled.TXT");
}

TEST_F(StockCardsTest, AnIntervalIsNamedInTheHeading) {
    EXPECT_TRUE(BuildStockCardEntries(" ", "240101", "240115"));
    PrintStockCards("UZ", "240101", "240115");
    EXPECT_NE(Unpadded(Local("SK42.TXT")).find("\r\nZápisy vybrány z období 01.01.24-15.01.24\r\n"_cp), std::string::npos);
}

}  // namespace
