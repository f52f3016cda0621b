// The continuity check of a past closing against the closing before it.
#include "closing/continuity_check.h"

#include "closing/stock_card_entries.h"
#include "closing_fixture.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks that the opening stock of closing 003 follows on from closing 002. The fixture writes the
// item files of both closings, the state and the documents of 003; a test then builds the stock
// card entries, which has to come before the check, and reads the printed SK41003.TXT. Items carry
// a value set apart from quantity times price, so that quantity and value can fail to follow on
// independently.
tStockItem Valued(const std::string& number, double quantity, double value) {
    tStockItem item = ValuedItem("00001", number, "Položka "_cp + number.substr(8), quantity, 0);
    item.Price = 10.0;
    item.Value = value;
    return item;
}

class ContinuityCheckTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        InstallReportFiles();
        // Closing 002 ends where 003 has to start; item 5 sits in 003's unsorted tail.
        WriteBytes("skn3.002", ItemsBytes({Valued("000000001", 10, 100), Valued("000000002", 10, 100),
                                           Valued("000000003", 1, 100.004), Valued("000000004", 1, 100.01),
                                           Valued("000000005", 2, 20)}));
        // Item 1 gives 10 + 5 - 3 = 12 and 100 + 50 - 30 = 120, as stored here. Item 2 gives the
        // same 12 but is stored as 11. Item 4 has no movements and is 0.01 short in value. Item 9
        // stands before 5, which puts 5 out of order.
        WriteBytes("skn3.003", ItemsBytes({Valued("000000001", 12, 120), Valued("000000002", 11, 120),
                                           Valued("000000003", 1, 100.001), Valued("000000004", 1, 100.00),
                                           Valued("000000009", 1, 1), Valued("000000005", 2, 20)}));
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set("003");
        WriteBytes("sk02.003", BytesOf(state));
        // The documents go under the archive names of 003, not the open period's; only items 1 and
        // 2 move.
        WriteDocuments({{"00001", "00050", "100", "PR0001", "020124", " ", 100,
                         {Row("000000001", 5, 10, 50), Row("000000002", 5, 10, 50)}},
                        {"00001", "00060", "200", "VY0001", "030124", " ", 60,
                         {Row("000000001", 3, 10, 30), Row("000000002", 3, 10, 30)}}},
                       "skn1h.003", "skn1r.003");
    }
    void TearDown() override {
        // The output installed in SetUp is global, so it is taken away before the base fixture
        // goes.
        SetReportOutput(nullptr);
        tClosingTest::TearDown();
    }
};

TEST_F(ContinuityCheckTest, OnlyItemsThatDoNotFollowOnArePrinted) {
    // Set to something other than the "Kč " expected in the heading, so the last check can tell
    // the two sources apart.
    gCurrency = "CZK";
    BuildStockCardEntries(" 003");
    CheckClosingContinuity("003");
    // Trailing blanks are stripped, which lets the expected texts below end directly in a line
    // break.
    std::string report = Unpadded(Local("SK41003.TXT"));
    EXPECT_EQ(report.find("Položka 1"_cp), std::string::npos) << "10 + 5 - 3 = 12 follows on";
    EXPECT_EQ(report.find("Položka 3"_cp), std::string::npos) << "100.001 and 100.004 print alike";
    EXPECT_EQ(report.find("Položka 5"_cp), std::string::npos) << "found in the unsorted tail";
    EXPECT_NE(report.find("        2 Položka 2"_cp), std::string::npos) << report;
    // 11 - 5 + 3 = 9 against 10; the values agree.
    EXPECT_NE(report.find("\r\nMN         9.00       100.00        5.00        50.00                    3.00"
                          "        30.00         0.00        11.00        120.00\r\nRozd.      1.00-        0.00\r\n"),
              std::string::npos)
        << report;
    // Item 4 is marked HD because only its value differs, item 2 MN for quantity alone, and item 9
    // both. The difference 100.00 - 100.01 prints with its minus behind, as 0.01-.
    EXPECT_NE(report.find("\r\nHD         1.00       100.00"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRozd.      0.00         0.01-\r\n"), std::string::npos) << report;
    // Item 9 is new in 003: all of it differs.
    EXPECT_NE(report.find("\r\nHD MN      1.00         1.00"), std::string::npos) << report;
    // The value differences add up with their signs: 0.00 for item 2, -0.01 for item 4 and 1.00
    // for item 9 make 0.99.
    EXPECT_NE(report.find("\r\nRozdíl                  0.99\r\n"_cp), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nCelkový rozdíl          0.99\r\n"_cp), std::string::npos) << report;
    EXPECT_NE(report.find("P.stav(Kč )"_cp), std::string::npos) << "the currency of master.job, not gCurrency";
}

TEST_F(ContinuityCheckTest, WithoutThePreviousClosingNothingIsChecked) {
    // Only the item file of 002 goes; 003 stays complete, so the warning is due to the missing
    // predecessor.
    std::filesystem::remove(folder / "DATA" / "skn3.002");
    BuildStockCardEntries(" 003");
    CheckClosingContinuity("003");
    EXPECT_TRUE(Logged("U závěrku 003 nelze zkontrolovat, předchozí uzávěrka není k dispozici"_cp));
    EXPECT_FALSE(LocalExists("SK41003.TXT"));
}

}  // namespace
