// The item reports as the listing menu starts them, on the report fixture.
#include "report_fixture.h"

#include "framework/shell_state.h"
#include "reports/text_scrambler.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "stock/item_selection.h"
#include "stockreports/item_report_frame.h"

#include <functional>

namespace {

struct tReportCase {
    const char* Golden;
    const char* Code;
    int Line;                                  // of PREHLSKP; 19 is the designation submenu's first
    std::function<void(tHeadless&)> Answers;   // the report's questions
    std::string Settings = {};
    std::function<void()> Before = {};         // once the main form set its globals
};

class ReportsTest : public tReportTest {
protected:
    // Runs the report from its menu line and leaves the viewer.
    std::string RunReport(const tReportCase& c) {
        UseFolder({false, c.Settings});
        if (c.Before) Ui().Wait(100).Do(c.Before);
        if (c.Line == 19) {
            TakeLine("PREHLSKP", 19);
            Ui().DblClick("Entry1");
        } else {
            TakeLine("PREHLSKP", c.Line);
        }
        c.Answers(Ui());
        Ui().Key(vkEscape);  // the viewer
        if (c.Line == 19) Ui().Key(vkEscape);
        LeaveAndRun();
        EXPECT_FALSE(SideFileLeft(c.Code)) << c.Golden;
        return ReportText(c.Code);
    }
};

void RoundDown() { gVatRoundDown = true; }

class ReportGoldens : public ReportsTest, public ::testing::WithParamInterface<tReportCase> {};

TEST_P(ReportGoldens, PrintsItsGolden) { ExpectGolden(RunReport(GetParam()), GetParam().Golden); }

INSTANTIATE_TEST_SUITE_P(Reports, ReportGoldens, ::testing::ValuesIn(std::vector<tReportCase>{
        {"sk50.txt", "SK50", 3, [](tHeadless& ui) { ui.Key(vkDown).Key(vkEnter).Key('A'); }, "", RoundDown},
        {"sk50_designation.txt", "SK50", 19, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); }},
        {"sk50a.txt", "SK50A", 4, [](tHeadless& ui) { ui.Key(vkEscape).Key(vkEnter).Key('N'); }},
        {"sk50a_totals.txt", "SK50A", 4, [](tHeadless& ui) { ui.Key(vkEscape).Key(vkEnter).Key('A'); }},
        {"sk51_codes.txt", "SK51", 5, [](tHeadless& ui) { ui.Key(vkEnter); }, "ItemCodeVariant=RAVO\n"},
        {"sk52_stock.txt", "SK52", 6, [](tHeadless& ui) { ui.Key(vkEnter); }},
        {"sk52_sales2.txt", "SK52", 6, [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); }, "", RoundDown},
        {"sk52a.txt", "SK52A", 7, [](tHeadless& ui) { ui.Key(vkEnter); }},
        {"sk57.txt", "SK57", 8, [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); }},
        {"sk56.txt", "SK56", 9, [](tHeadless& ui) { ui.Key(vkEnter); }},
        {"sk55.txt", "SK55", 10, [](tHeadless& ui) { ui.Key(vkEnter).Key(vkEnter).Key(vkEnter).Key(vkEnter); }},
        {"sk58.txt", "SK58", 11, [](tHeadless& ui) { ui.Key(vkDown).Key(vkEnter).Key(vkEnter); }, "", RoundDown},
}),
                         [](const ::testing::TestParamInfo<tReportCase>& info) {
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(ReportsTest, ScrambledLinesUnscrambleToTheListing) {
    tReportCase c{"sk50.txt", "SK50", 3, [](tHeadless& ui) { ui.Key(vkDown).Key(vkEnter).Key('A'); }, "", [] {
                      RoundDown();
                      gScrambleOutput = true;
                  }};
    std::string text = RunReport(c);
    std::string plain;
    for (std::size_t at = 0; at + 133 <= text.size(); at += 133)
        plain += UnscrambleText(text.substr(at, 131), gScrambleKey) + "\r\n";
    EXPECT_NE(text, plain);
    ExpectGolden(plain, "sk50.txt");
}

// The value of every item line stands in columns 70-84 with its point in 81, as the central
// office reads the listing back.
TEST_F(ReportsTest, TheListingsValuesReadBackByColumn) {
    std::string text = RunReport({"", "SK50", 3, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); }});
    std::vector<double> values;
    for (std::size_t at = 0; at + 131 <= text.size(); at += 133) {
        std::string line = text.substr(at, 131);
        std::string number = line.substr(0, 9);
        if (number.find_first_not_of(' ') == std::string::npos || number.find_first_not_of(" 0123456789") != std::string::npos)
            continue;
        EXPECT_EQ(line[80], '.') << line;
        values.push_back(StrToReal(line.substr(69, 15)));
    }
    std::vector<double> stored;
    for (const tStockItem& item : FixtureItems()) stored.push_back(Round2(item.Value));
    EXPECT_EQ(values, stored);
}

TEST_F(ReportsTest, AQuantityIntervalIsAskedAgainWhenReversedAndLeavesOthersOut) {
    std::string text = RunReport({"", "SK50", 3,
                                  [](tHeadless& ui) {
                                      ui.Key(vkEnter).Key('N');
                                      ui.Key('A', ssCtrl).Text("10").Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter);
                                      ui.Key('A', ssCtrl).Text("11").Key(vkDown).Key('A', ssCtrl).Text("100").Key(vkEnter);
                                  },
                                  "", [] { gSelOrder = "5"; }});
    EXPECT_TRUE(Said("Chybný interval"_cp));
    ExpectGolden(text, "sk50_interval.txt");
}

TEST_F(ReportsTest, AnEmptyItemFileGivesAnEmptyReport) {
    UseFolder();
    WriteBytes(Start / "sk03v.wrk", "");
    Ui().Wait(100).Do([] { gListingItemFile = "=sk03v.wrk"; });
    TakeLine("PREHLSKP", 6);
    Ui().Key(vkEnter);
    LeaveAndRun();
    EXPECT_TRUE(Said("Prázdná tisková sestava"_cp));
}

// Another routine's selection is never listed as the user's.
TEST_F(ReportsTest, AnInternalSelectionSendsTheListingsBackToTheItemFile) {
    UseFolder();
    TakeLine("PREHLSKP", 2);
    Ui().Key(vkEscape).Key(vkEnter).Key('A').Key(vkDown).Key(vkEnter);
    Ui().Do([] {
        EXPECT_EQ(gListingItemFile, "=sk03v.wrk");
        ItemSelection().PrepareItemSelection("sk03.dta", "$0100", false);
        EXPECT_EQ(gListingItemFile, "sk03.dta");
        EXPECT_EQ(gSelOrder, "1");
    });
    TakeLine("PREHLSKP", 3);
    Ui().Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    std::string text = ReportText("SK50");
    // File order: the appended items come last, after the second warehouse.
    EXPECT_LT(text.find("Sklad: 00002"), text.find("      125 "));
    EXPECT_LT(text.find("      125 "), text.find("       50 "));
}

TEST_F(ReportsTest, ADeletedSelectionIsNotOpened) {
    UseFolder();
    TakeLine("PREHLSKP", 2);
    Ui().Key(vkEscape).Key(vkEnter).Key('A').Key(vkEnter);
    Ui().Do([] { DeleteSelectionFile(); });
    TakeLine("PREHLSKP", 3);
    Ui().Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(Said("Chyba")) << ::testing::PrintToString(Log.Log);
    EXPECT_NE(ReportText("SK50").find("      125 "), std::string::npos);
}

TEST_F(ReportsTest, TheListingByItemSelectsFromThePeriodWorkedOn) {
    UseFolder();
    Ui().Wait(100).Do([] { gSelectedClosingNo = "006"; });
    TakeLine("PREHLSKP", 4);
    Ui().Key(vkEscape).Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk").size(), 3u * kStockItemSize);
    EXPECT_EQ(gListingItemFile, "=sk03v.wrk");
}

TEST_F(ReportsTest, TheCentralListingByItemSelectsTheCentralItems) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    WriteBytes(Start / "sk04c.wrk", std::string(reinterpret_cast<const char*>(items.data()), 2 * sizeof(tStockItem)));
    TakeLine("SKCENT", 4);
    Ui().Key(vkEscape).Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk").size(), 2u * kStockItemSize);
}

}  // namespace
