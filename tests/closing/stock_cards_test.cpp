// The stock cards SK42 over the period data of the open period, at both valuations.
#include "closing/stock_cards.h"

#include "closing/stock_card_entries.h"
#include "closing_fixture.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "reports/report_files.h"
#include "runtime/settings.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/golden_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

class StockCardsTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        gFirmName = "Firma s.r.o.";
        WriteBytes("CI30.DTA",
                   BytesOf(std::vector<tCostCentre>{Centre("00001", "Sklad materiálu"_cp, " ", "131000", "240101")}));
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

// A receipt of 12,345,678 pieces at 1,000 passes the quantity's and the amounts' columns: its
// line shows the numbers whole at the report's width.
TEST_F(StockCardsTest, NumbersPastTheirColumnsAreShownWhole) {
    WriteDocuments({{"00001", "00050", "100", "PR0009", "090124", " ", 12345678000, {Row("000000123", 12345678, 1000, 12345678000)}}});
    std::string report = Cards();
    std::string line = LineWith(report, " =PR0009/01");
    EXPECT_EQ(line.size(), 130u) << line;
    EXPECT_NE(line.find("12345678.00"), std::string::npos) << line;
    EXPECT_NE(line.find("12345678000.00"), std::string::npos) << line;
}

TEST_F(StockCardsTest, ProtectedOutputIsScrambled) {
    gScrambleOutput = true;
    std::string report = Cards();
    gScrambleOutput = false;
    ExpectGolden(report, "closing/SK42-scrambled.TXT");
}

TEST_F(StockCardsTest, AnIntervalIsNamedInTheHeading) {
    EXPECT_TRUE(BuildStockCardEntries(" "));
    PrintStockCards("UZ", "240101", "240115");
    EXPECT_NE(Unpadded(Local("SK42.TXT")).find("\r\nZápisy vybrány z období 01.01.24-15.01.24\r\n"_cp), std::string::npos);
}

// Three warehouses of many items, the middle one with more entries than a batch of items laid
// out together takes, on short pages: warehouse starts and ends, batch ends and page breaks fall
// among one another's lines. Item 45 of the middle warehouse can be given a price or a value that
// is no amount.
class StockCardBatchesTest : public StockCardsTest {
protected:
    void SetUp() override {
        StockCardsTest::SetUp();
        gPageLines = 20;
        WriteItems(10, 0);
        std::vector<tTestDocument> documents;
        for (int w = 1; w <= 3; ++w) {
            for (int d = 0; d < Documents(w); ++d) {
                std::vector<tDocRow> rows;
                double quantity = 1 + d % 4;
                for (int i = 1; i <= Items(w); ++i) rows.push_back(Row(Number(i), quantity, 1.5 * i, quantity * 1.5 * i));
                static const char* const kKinds[] = {"100", "200", "100", "300"};
                documents.push_back({Warehouse(w), "00050", kKinds[d % 4], "D" + std::to_string(w) + Digits(d, 4),
                                     Digits(1 + d % 28, 2) + "0124", " ", 0, rows});
            }
        }
        WriteDocuments(documents);
    }
    static std::string Warehouse(int w) { return "0000" + std::to_string(w); }
    static int Items(int w) { return w == 2 ? 90 : 30; }
    static int Documents(int w) { return w == 2 ? 60 : 10; }
    static std::string Digits(int n, std::size_t width) {
        std::string digits = std::to_string(n);
        return std::string(width - digits.size(), '0') + digits;
    }
    static std::string Number(int i) { return Digits(i, 9); }
    void WriteItems(double price45, double value45) {
        std::vector<tStockItem> items;
        for (int w = 1; w <= 3; ++w) {
            for (int i = 1; i <= Items(w); ++i) {
                tStockItem item = ValuedItem(Warehouse(w), Number(i), "Položka "_cp + std::to_string(i), 100 + i, 1.5 * i);
                if (w == 2 && i == 45 && price45 != 0) item.Price = price45;
                if (w == 2 && i == 45 && value45 != 0) item.Value = value45;
                items.push_back(item);
            }
        }
        WriteLocal("sk03.uzv", ItemsBytes(items));
    }
    // The report as far as it came, and the failure's text.
    std::pair<std::string, std::string> FailedCards(int threads) {
        std::string failure;
        try {
            PrintStockCards("UZ", "", "", threads);
        } catch (const std::overflow_error& e) {
            failure = e.what();
        }
        CloseReport();
        return {Local("SK42.TXT"), failure};
    }
};

TEST_F(StockCardBatchesTest, TheLinesLaidOutOnThreadsAreTheLinesOfOne) {
    ASSERT_TRUE(BuildStockCardEntries(" "));
    ASSERT_GT(Entries().size(), 4096u);  // a batch's entries
    PrintStockCards("UZ", "", "", 0);
    std::string alone = Local("SK42.TXT");
    EXPECT_GT(std::count(alone.begin(), alone.end(), '\f'), 300);
    // Each warehouse's header and total once, around its cards.
    std::vector<std::string> groups;
    int cards = 0;
    std::string report = Unpadded(alone);
    for (std::size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::string_view line(report.data() + at, end - at);
        if (line.starts_with("Sklad: ") || line.starts_with("Celkem ")) groups.emplace_back(line.substr(0, 12));
        if (line == std::string(130, '-')) ++cards;
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"Sklad: 00001", "Celkem 00001", "Sklad: 00002", "Celkem 00002",
                                                "Sklad: 00003", "Celkem 00003"}));
    EXPECT_EQ(cards, 150);
    for (int threads : {1, 3}) {
        PrintStockCards("UZ", "", "", threads);
        EXPECT_TRUE(Local("SK42.TXT") == alone) << threads << " threads";
    }
}

// An item whose figures are no amount ends the report where a single pass stops: at the end of
// its entries, after its names, when its value fails; after its movements when its average price
// does, on the summary line. The lines before it are printed, laid out ahead or not.
TEST_F(StockCardBatchesTest, AFailedItemEndsTheReportAfterTheLinesBeforeIt) {
    struct Case {
        bool AveragePrices;
        double Price, Value;
        std::string LastLineStart;
    };
    for (const Case& c : {Case{false, 0, 1e30, "       45 Položka 45 "_cp}, Case{true, 1e30, 0, " =D20059/45 "}}) {
        gAveragePrices = c.AveragePrices;
        WriteItems(c.Price, c.Value);
        ASSERT_TRUE(BuildStockCardEntries(" "));
        auto [alone, failure] = FailedCards(0);
        EXPECT_EQ(failure, "Currency: value out of range");
        std::string report = Unpadded(alone);
        std::size_t lastLine = report.rfind("\r\n", report.size() - 3) + 2;
        EXPECT_EQ(report.substr(lastLine, c.LastLineStart.size()), c.LastLineStart) << report.substr(lastLine);
        for (int threads : {1, 3}) {
            EXPECT_TRUE(FailedCards(threads) == std::make_pair(alone, failure)) << threads << " threads";
        }
    }
    gAveragePrices = false;
}

}  // namespace
