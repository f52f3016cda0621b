// The item reports as the listing menu starts them, on the report fixture.
#include "report_fixture.h"

#include "framework/shell_state.h"
#include "reports/text_scrambler.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_register.h"
#include "stock/item_selection.h"
#include "stockreports/item_report_frame.h"
#include "stockreports/unit_recap.h"
#include "tests/record_bytes.h"
#include "runtime/master_job.h"
#include "runtime/folders.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Rows are filled by position, so the member order is part of every table row below. The last
// three have defaults: a row that needs only SubLine still writes "" and {} for Settings and
// Before to reach it, as the designation rows with 2, 3 and 4 do.
struct tReportCase {
    // RunReport uses this only to label a failure, so tests that check the text themselves pass
    // "". The table also takes the test's name from it.
    const char* Golden;
    // Names the printed report: RunReport reads the report text by it and checks by it that no
    // side file remains.
    const char* Code;
    int Line;                                  // of PREHLSKP; 19 is the designation submenu's first
    std::function<void(tHeadless&)> Answers;   // the report's questions
    std::string Settings = {};
    std::function<void()> Before = {};         // once the main form set its globals
    int SubLine = 1;                           // of the designation submenu
};

// Tests with plain answers hand a case to RunReport. Those that must change data between the
// folder set-up and the menu, or look at state midway, make the same calls themselves in the same
// order: UseFolder, TakeLine, answers, LeaveAndRun, then ReportText.
class ReportsTest : public tReportTest {
protected:
    // Runs the report from its menu line and leaves the viewer.
    std::string RunReport(const tReportCase& c) {
        // The folder is laid out here, so a case that needs its own data or globals has to supply
        // them through Before; this call comes after anything its test did earlier.
        UseFolder({false, c.Settings});
        if (c.Before) Ui().Wait(100).Do(c.Before);
        if (c.Line == 19) {
            TakeLine("PREHLSKP", 19);
            Ui().DblClick("Entry" + std::to_string(c.SubLine));
        } else {
            TakeLine("PREHLSKP", c.Line);
        }
        c.Answers(Ui());
        Ui().Key(vkEscape);  // the viewer
        // The submenu is still open under the viewer, so this path needs one more Escape before
        // the menu can be left.
        if (c.Line == 19) Ui().Key(vkEscape);
        LeaveAndRun();
        EXPECT_FALSE(SideFileLeft(c.Code)) << c.Golden;
        return ReportText(c.Code);
    }
};

void RoundDown() { gVatRoundDown = true; }

// Joins the fixture with the case table, so each row runs as a test of its own with its own set-up
// and tear-down.
class ReportGoldens : public ReportsTest, public ::testing::WithParamInterface<tReportCase> {};

TEST_P(ReportGoldens, PrintsItsGolden) { ExpectGolden(RunReport(GetParam()), GetParam().Golden); }

// The keys must follow the order of the report's questions: Enter takes the offered choice, Down
// moves to another one first, 'A' is yes and 'N' is no. A question added to or dropped from a
// report shifts the later keys onto the wrong questions, so the rows of that report have to change
// with it.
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
        // Recapitulation and paging on; no zero items.
        {"sk53.txt", "SK53", 12, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('A').Key(vkEnter); }},
        {"sk53a.txt", "SK53A", 13, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N').Key(vkEnter); }},
        {"sk53_designation.txt", "SK53", 19, [](tHeadless& ui) { ui.Key(vkEnter).Key('A').Key('N').Key('N').Key(vkEnter); },
         "", {}, 2},
        {"sk53a_designation.txt", "SK53A", 19, [](tHeadless& ui) { ui.Key(vkEnter).Key('A').Key('N').Key(vkEnter); },
         "", {}, 3},
        // The grouped sheet: paging on, without and with the book state.
        {"sk53a_grouped.txt", "SK53A", 14, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('N').Key(vkEnter); }},
        {"sk53a_grouped_states.txt", "SK53A", 14,
         [](tHeadless& ui) { ui.Key(vkEnter).Key('A').Key('N').Key('A').Key(vkEnter); }},
        {"sk54.txt", "SK54", 15, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N'); }},
        {"sk54_without_excluded.txt", "SK54", 21, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N'); }},
        {"sk54_designation.txt", "SK54", 19, [](tHeadless& ui) { ui.Key(vkEnter).Key('A').Key('A'); }, "", {}, 4},
}),
                         [](const ::testing::TestParamInfo<tReportCase>& info) {
                             // "sk50a_totals.txt" gives the test name "sk50a_totals". GoogleTest
                             // wants these names unique and made of letters, digits and
                             // underscores, so two rows can't share a golden and its name may hold
                             // no hyphen or blank before the dot.
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

// SK57 whose first listed item lies in the second warehouse starts with that warehouse: the page
// heading and the first group name it, and the first warehouse's items before it give no empty
// group; a warehouse after it without deviations still gets its total with the count 0.
TEST_F(ReportsTest, DeviationsStartWithTheFirstWarehouseThatHasOne) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    // Clearing both limits on all items leaves the one item given a minimum of 10 as the single
    // deviation, which the count of 1 in the total below relies on.
    for (tStockItem& item : items) {
        item.MinQuantity = 0.0;
        item.MaxQuantity = 0.0;
        if (item.Warehouse.Get() == "00002" && item.ItemNo.Get() == "000000120") item.MinQuantity = 10.0;
    }
    WriteBytes(Data / "sk03.dta", Bytes(items));
    TakeLine("PREHLSKP", 8);
    Ui().Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    std::vector<std::string> lines;
    std::string text = ReportText("SK57");
    // Cuts the text at each CR LF. For a last line without one, find gives npos, min turns that
    // into the text's size, and the next start of size + 2 ends the loop.
    for (std::size_t start = 0, end; start < text.size(); start = end + 2) {
        end = std::min(text.find("\r\n", start), text.size());
        std::string line = TrimRightBlanks(text.substr(start, end - start));
        // Blank lines and lines opening with a form feed are dropped, so the fixed offsets used
        // below count printed lines only.
        if (!line.empty() && line[0] != '\f') lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Sklad: 00002   Datum:"), std::string::npos) << lines[0];
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Sklad: "); });
    // The checks reach at[4], so a shorter report has to stop here. From at on, the lines are the
    // group heading, its item, a line that isn't checked, the group's total and the next group's
    // heading.
    ASSERT_LT(at + 4, lines.end());
    EXPECT_TRUE(at[0].starts_with("Sklad: 00002 ")) << at[0];
    EXPECT_EQ(at[0].find("131000"), std::string::npos) << "00002 has no cost centre of its own";
    EXPECT_TRUE(at[1].starts_with("      120 ŠROUB M 8 ZINK"_cp)) << at[1];
    EXPECT_EQ(at[3], "Celkem 00002     Počet položek :     1"_cp);
    EXPECT_TRUE(at[4].starts_with("Sklad: 00001 ")) << at[4];
    // The first total in the whole report must be that of 00002; an empty group for 00001 printed
    // ahead of it would put another "Celkem" line first.
    EXPECT_EQ(*std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Celkem"); }),
              at[3]);
}

// A warehouse worth more than its column holds, on the first line after the page heading: the
// line gives up blanks of its gaps, as it would further down the page, and keeps its counts.
TEST_F(ReportsTest, AWideValueOnTheFirstLineAfterTheHeadingKeepsTheLinesLastColumn) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    // One item is enough to widen the whole line, because SK56 prints a sum per warehouse. The
    // golden fixes which blanks are given up.
    items[0].Value = 123456789012.25;
    WriteBytes(Data / "sk03.dta", Bytes(items));
    TakeLine("PREHLSKP", 9);
    Ui().Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    ExpectGolden(ReportText("SK56"), "sk56_wide_first_line.txt");
}

// The excluded receipt (5 at 10.00 of 20 worth 230.00) and issue (10 at 12.00 of 5) are backed
// out of a copy: the files themselves stay as they were.
TEST_F(ReportsTest, TheSheetWithoutExcludedDocumentsBacksThemOutOfACopy) {
    UseFolder();
    std::map<std::string, std::string> before;
    // The bytes are taken before the run and compared after it. RunReport lays the folder out
    // again in between, so the comparison counts on UseFolder writing the same contents both
    // times.
    for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta"}) before[name] = ReadBytes(Data / name);
    std::string text = RunReport({"", "SK54", 21, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N'); }});
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadBytes(Data / name), bytes) << name;
    // Steps through the report in fixed strides of 103, which is 101 columns and CR LF. The number
    // is compared over its full 9 columns, so "      125" can't match inside a longer number or
    // another column. An item that isn't listed gives an empty string.
    auto lineOf = [&](const std::string& number) {
        for (std::size_t at = 0; at + 101 <= text.size(); at += 103)
            if (text.substr(at, 9) == number) return TrimRightBlanks(text.substr(at, 101));
        return std::string();
    };
    std::string washer = lineOf("      125"), peg = lineOf("       50");
    // Backing out the receipt leaves 20 - 5 = 15 pieces worth 230.00 - 5 * 10.00 = 180.00. The
    // price column still reads 10.00, so it is not the value divided by the quantity, which would
    // be 12.00.
    EXPECT_EQ(washer.substr(58), "  10.00 ks          15.00           180.00") << washer;
    // Backing out the issue puts the pieces back: 5 + 10 = 15. Their 10 * 12.00 = 120.00 is part
    // of the 180.00 shown, here equal to 15 * 12.00.
    EXPECT_EQ(peg.substr(58), "  12.00 ks          15.00           180.00") << peg;
}

TEST_F(ReportsTest, ScrambledLinesUnscrambleToTheListing) {
    // Menu line, answers and rounding are those of the sk50.txt row in the table, so the
    // unscrambled text can be held against the same golden. Changing one means changing the other.
    tReportCase c{"sk50.txt", "SK50", 3, [](tHeadless& ui) { ui.Key(vkDown).Key(vkEnter).Key('A'); }, "", [] {
                      RoundDown();
                      gScrambleOutput = true;
                  }};
    std::string text = RunReport(c);
    std::string plain;
    // Each line is scrambled by itself: 131 columns go through UnscrambleText and the 2 characters
    // of the line end, which are not scrambled, are put back by hand. Fixed strides are used so
    // that nothing depends on which characters the scrambled text holds.
    for (std::size_t at = 0; at + 133 <= text.size(); at += 133)
        plain += UnscrambleText(text.substr(at, 131), gScrambleKey) + "\r\n";
    // Guards against a run that ignored gScrambleOutput.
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
        // An item line has only digits and blanks in its first 9 columns, and at least one digit.
        // Headings, totals and rules fail one of the two tests and are passed over.
        if (number.find_first_not_of(' ') == std::string::npos || number.find_first_not_of(" 0123456789") != std::string::npos)
            continue;
        EXPECT_EQ(line[80], '.') << line;
        // Offsets count from 0, so 69 with length 15 is columns 70-84 and line[80] above is column
        // 81.
        values.push_back(StrToReal(line.substr(69, 15)));
    }
    std::vector<double> stored;
    for (const tStockItem& item : FixtureItems()) stored.push_back(Round2(item.Value));
    // Comparing whole vectors also proves the number and order of the lines: each fixture item is
    // listed once, in file order, with its value rounded to two places.
    EXPECT_EQ(values, stored);
}

TEST_F(ReportsTest, AQuantityIntervalIsAskedAgainWhenReversedAndLeavesOthersOut) {
    std::string text = RunReport({"", "SK50", 3,
                                  [](tHeadless& ui) {
                                      ui.Key(vkEnter).Key('N');
                                      // The first pair, 10 to 5, is reversed and must bring the
                                      // message and the question again; the second, 11 to 100, is
                                      // accepted. Ctrl+A ahead of each text makes the typing
                                      // replace what the field holds, without which the second
                                      // pair would be added to the first.
                                      ui.Key('A', ssCtrl).Text("10").Key(vkDown).Key('A', ssCtrl).Text("5").Key(vkEnter);
                                      ui.Key('A', ssCtrl).Text("11").Key(vkDown).Key('A', ssCtrl).Text("100").Key(vkEnter);
                                  },
                                  "", [] { gSelOrder.assign(1, '5'); }});
    EXPECT_TRUE(Said("Chybný interval"_cp));
    ExpectGolden(text, "sk50_interval.txt");
}

TEST_F(ReportsTest, AnEmptyItemFileGivesAnEmptyReport) {
    UseFolder();
    WriteBytes(Start / "sk03v.wrk", "");
    // The leading "=" marks a file in the start folder, where the line above wrote it; a plain
    // name such as "sk03.dta" is looked for in the data folder. It is set after the wait because
    // the main form sets the globals as it starts.
    Ui().Wait(100).Do([] { gListingItemFile = "=sk03v.wrk"; });
    TakeLine("PREHLSKP", 6);
    // No Escape follows, unlike in the runs that print something: the message takes the place of
    // the viewer.
    Ui().Key(vkEnter);
    LeaveAndRun();
    EXPECT_TRUE(Said("Prázdná tisková sestava"_cp));
}

// Another routine's selection is never listed as the user's.
TEST_F(ReportsTest, AnInternalSelectionSendsTheListingsBackToTheItemFile) {
    UseFolder();
    TakeLine("PREHLSKP", 2);
    Ui().Key(vkEscape).Key(vkEnter).Key('A').Key(vkDown).Key(vkEnter);
    // The user's selection is in force at this point. Preparing one for another routine must take
    // the listings back to the item file and reset the order to "1", so that the next listing
    // can't pick up the foreign records.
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
    // Removes the selection between making it and listing it, as happens when it is dropped while
    // the menu stays open. The next listing has to fall back to the item file without reporting an
    // error.
    Ui().Do([] { DeleteSelectionFile(); });
    TakeLine("PREHLSKP", 3);
    Ui().Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(Said("Chyba")) << ::testing::PrintToString(Log.Log);
    // The absence of an error alone would also hold for a listing that printed nothing, so an item
    // line is looked for too.
    EXPECT_NE(ReportText("SK50").find("      125 "), std::string::npos);
}

TEST_F(ReportsTest, TheListingByItemSelectsFromThePeriodWorkedOn) {
    UseFolder();
    Ui().Wait(100).Do([] { gSelectedClosingNo = "006"; });
    TakeLine("PREHLSKP", 4);
    Ui().Key(vkEscape).Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    // Three records are what the closing 006 holds, as BrowseTest also sees in skn3.006; the open
    // period's item file would give another number.
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk").size(), 3u * kStockItemSize);
    EXPECT_EQ(gListingItemFile, "=sk03v.wrk");
}

TEST_F(ReportsTest, TheCentralListingByItemSelectsTheCentralItems) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    // The records are written raw, as they lie in memory. Two of the ten fixture items are enough
    // to tell the central file from the item file by its size alone.
    WriteBytes(Start / "sk04c.wrk", std::string(reinterpret_cast<const char*>(items.data()), 2 * sizeof(tStockItem)));
    TakeLine("SKCENT", 4);
    Ui().Key(vkEscape).Key(vkEnter).Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_EQ(ReadBytes(Start / "sk03v.wrk").size(), 2u * kStockItemSize);
}

}  // namespace

namespace {

// Answers of SK53: stock prices, no zero items, the recapitulation, no paging, the working date.
void Sk53WithRecap(tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('N').Key(vkEnter); }

TEST_F(ReportsTest, TheCountSheetsScrambledLinesUnscrambleToTheSheet) {
    tReportCase c{"sk53.txt", "SK53", 12, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('A').Key('A').Key(vkEnter); },
                  "", [] { gScrambleOutput = true; }};
    std::string text = RunReport(c);
    std::string plain;
    // A line of the count sheet is 129 columns and CR LF, so the stride is 131, where the SK50
    // listing has 131 columns and a stride of 133.
    for (std::size_t at = 0; at + 131 <= text.size(); at += 131)
        plain += UnscrambleText(text.substr(at, 129), gScrambleKey) + "\r\n";
    EXPECT_NE(text, plain);
    ExpectGolden(plain, "sk53.txt");
}

// A full table of units gives its last place to each new unit; the sum of the old one is lost.
TEST_F(ReportsTest, TheFiftyFirstUnitTakesTheFiftiethsPlace) {
    // The items are written from Before because RunReport lays out the folder itself. They are 51
    // copies of one item that differ in unit and quantity, so each unit's sum equals its number.
    std::string text = RunReport({"", "SK53", 12, Sk53WithRecap, "", [this] {
                                      std::vector<tStockItem> items;
                                      for (int k = 1; k <= 51; ++k) {
                                          tStockItem item = FixtureItems()[0];
                                          item.Unit.Set("U" + IntToStrW(k, 2));
                                          item.Quantity = k;
                                          items.push_back(item);
                                      }
                                      WriteBytes(Start / "sk03v.wrk", std::string(reinterpret_cast<const char*>(items.data()),
                                                                                  items.size() * sizeof(tStockItem)));
                                      gListingItemFile = "=sk03v.wrk";
                                  }});
    std::size_t recap = text.find("Rekapitulace za druhy jednotek");
    ASSERT_NE(recap, std::string::npos);
    // The item lines above the recapitulation print the units as well, so a search for U50 in the
    // whole text would find it there.
    std::string tail = text.substr(recap);
    EXPECT_NE(tail.find("     U49  :          49.000"), std::string::npos);
    EXPECT_EQ(tail.find("U50"), std::string::npos);
    // The sum is 51.000 and not 50 + 51 = 101.000: the new unit starts from zero in the place it
    // takes.
    EXPECT_NE(tail.find("     U51  :          51.000"), std::string::npos);
}

TEST_F(ReportsTest, TheCentralMenuPrintsTheCountSheetsOfTheCentralItems) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    WriteBytes(Start / "sk04c.wrk", std::string(reinterpret_cast<const char*>(items.data()), 2 * sizeof(tStockItem)));
    TakeLine("SKCENT", 12);
    Sk53WithRecap(Ui());
    // Closes the first report's viewer; both sheets are printed in one run and the second menu
    // line can be taken only from the menu.
    Ui().Key(vkEscape);
    TakeLine("SKCENT", 13);
    Ui().Key(vkEnter).Key('N').Key('N').Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    for (const char* code : {"SK53", "SK53A"}) {
        std::string text = ReportText(code);
        // Item 121 is among the two central items and 130 is not, so the pair of checks shows
        // which file was listed. The blanks after "uzávěrky:" are the closing number, which the
        // centre doesn't have.
        EXPECT_NE(text.find("      121 "), std::string::npos) << code;
        EXPECT_EQ(text.find("      130 "), std::string::npos) << code;
        EXPECT_NE(text.find("uzávěrky:   "_cp), std::string::npos) << code;
    }
}

}  // namespace

namespace {

TEST(UnitRecap, TheTwoSheetsKeyAndOverflowTheirOwnWay) {
    // The count sheet's key ignores case and diacritics, so "ks", "KS" and "kš" fall together as 1
    // + 2 + 4 = 7. The closing sheet's key ignores case only, which gives KS with 3 and KŠ with 4.
    // Both keep the unit in capitals.
    tUnitRecap count = tUnitRecap::CountSheet(), closing = tUnitRecap::ClosingSheet();
    for (tUnitRecap* recap : {&count, &closing}) {
        recap->Add("ks  ", 1);
        recap->Add("KS  "_cp, 2);
        recap->Add("kš  "_cp, 4);
    }
    ASSERT_EQ(count.Entries().size(), 1u);
    EXPECT_EQ(count.Entries()[0].Unit, "KS  ");
    EXPECT_EQ(double(count.Entries()[0].Sum), 7);
    ASSERT_EQ(closing.Entries().size(), 2u);
    EXPECT_EQ(closing.Entries()[1].Unit, "KŠ  "_cp);

    // Nineteen more units after KS and KŠ make 21 for 20 places. U20 gets the last place, then U21
    // takes over its name but adds to its sum, giving 41. This differs from the count sheet, which
    // drops the old sum.
    for (int k = 3; k <= 21; ++k) closing.Add("U" + std::to_string(k), k);
    ASSERT_EQ(closing.Entries().size(), 20u);
    EXPECT_EQ(closing.Entries()[19].Unit, "U21");
    EXPECT_EQ(double(closing.Entries()[19].Sum), 20 + 21);
    // Nothing is lost from the total: 7 for the first two units and 3 + ... + 21 = 12 * 19 = 228
    // for the rest.
    EXPECT_EQ(closing.Total(), 7 + 12 * 19);
}

// Quantities of billions are summed as exact decimals, per unit and in all.
TEST(UnitRecap, SumsOfBillionsAreExactDecimals) {
    tUnitRecap recap = tUnitRecap::ClosingSheet();
    recap.Add("kg  ", 12345678901.25);
    recap.Add("kg  ", 0.01);
    EXPECT_EQ(recap.Entries().at(0).Sum, 12345678901.26);
    EXPECT_EQ(recap.Total(), 12345678901.26);
}

// Answers of SK54 from the item states: no zero items, no paging.
void Sk54FromStates(tHeadless& ui) { ui.Key('N').Key('N'); }

// For sheets printed from item states that another step left in the start folder, instead of from
// the item file.
class ClosingSheetTest : public ReportsTest {
protected:
    // Call it after UseFolder and before TakeLine. The source is a letter followed by the date as
    // yymmdd: "S250110" stands for converted states and prints as 10.01.25, "I250110" for plain
    // ones. The lambda copies the string because it may run after this method has returned.
    void WriteStates(const std::string& source) {
        std::vector<tStockItem> items = FixtureItems();
        items.resize(3);
        WriteBytes(Start / "sk03i.wrk", std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tStockItem)));
        Ui().Wait(100).Do([source] { gSheetSource = source; });
    }
};

TEST_F(ClosingSheetTest, ConvertedStatesCarryTheIntervalsDateAndUnitAndStay) {
    UseFolder();
    // The unit printed in the sheet's third line comes from this job parameter, so it has to be
    // set before the sheet starts.
    SetJobParamIn(DataPath(""), "SLMJ1", "KG");
    WriteStates("S250110");
    TakeLine("PREHLSKP", 15);
    Sk54FromStates(Ui());
    Ui().Key(vkEscape);
    LeaveAndRun();
    std::string text = ReportText("SK54");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size() && lines.size() < 3; at = text.find("\r\n", at) + 2)
        lines.push_back(text.substr(at, text.find("\r\n", at) - at));
    EXPECT_NE(lines[1].find("SOUPIS ZÁSOB  k 10.01.25  "_cp), std::string::npos) << lines[1];
    EXPECT_EQ(TrimRightBlanks(lines[2]), Spaces(41) + "Množství je přepočítáno na KG        "_cp + "    Číslo uzávěrky:007"_cp);
    EXPECT_EQ(text.find("      130 "), std::string::npos) << "only the states are listed";
    // Converted states outlive the sheet while plain ones are deleted, as the next test shows. In
    // both cases gSheetSource is cleared, so the states serve a single sheet.
    EXPECT_TRUE(fs::exists(Start / "sk03i.wrk"));
    EXPECT_EQ(gSheetSource, "");
}

// Plain states serve one sheet; the next sheet from the menu lists the item file.
TEST_F(ClosingSheetTest, PlainStatesAreDeletedAndTheNextSheetListsTheItemFile) {
    UseFolder();
    WriteStates("I250110");
    TakeLine("PREHLSKP", 15);
    Sk54FromStates(Ui());
    // These checks have to run between the two sheets: the second one prints under the same code
    // and would replace the text read here.
    Ui().Key(vkEscape).Do([this] {
        EXPECT_FALSE(fs::exists(Start / "sk03i.wrk"));
        EXPECT_EQ(gSheetSource, "");
        EXPECT_EQ(ReportText("SK54").find("       50 "), std::string::npos);
    });
    TakeLine("PREHLSKP", 15);
    // One key more than in Sk54FromStates: a sheet from the item file first asks a question that a
    // sheet from the states skips.
    Ui().Key(vkEnter).Key('N').Key('N').Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(Said("Chyba")) << ::testing::PrintToString(Log.Log);
    // Item 50 is not among the three states but is in the item file, so its absence above and
    // presence here tell the two sources apart.
    EXPECT_NE(ReportText("SK54").find("       50 "), std::string::npos);
}

}  // namespace

namespace {

class InventoryExportTest : public ReportsTest {
protected:
    // The second warehouse's ŠROUB priced at exactly 1.
    void UseFolderWithAServiceLine() {
        UseFolder();
        std::vector<tStockItem> items = FixtureItems();
        // A price of exactly 1 is what marks a service line for the export, so this item must not
        // appear in the expected texts below.
        items[5].Price = 1;
        WriteBytes(Data / "sk03.dta", std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tStockItem)));
    }
    // Answers the two questions, the cut-off date and then the warehouse, and returns the finished
    // CSV. The folder must be set up beforehand.
    std::string Export(const std::string& date, const std::string& mask) {
        TakeLine("PREHLSKP", 17);
        Type(date).Key(vkEnter);
        Type(mask).Key(vkEnter);
        LeaveAndRun();
        return ReadBytes(Start / "XLS" / "InvSkExc.CSV");
    }
};

TEST_F(InventoryExportTest, AMaskOrANumberTakesTheItemsToCount) {
    // Both forms mean warehouse 00002: each "*" stands for any character in the five-place code,
    // and a bare number is filled up with zeros from the left.
    for (const char* mask : {"***02", "2"}) {
        SCOPED_TRACE(mask);
        UseFolderWithAServiceLine();
        // Names are written as stored. Prach holds almost nothing but was issued on the cut-off;
        // Zrnko is in stock; the service line is never counted.
        EXPECT_EQ(Export("10.01.25", mask), "sklad;polozka;nazev\r\n00002;000000300;Prach               \r\n00002;000000310;Zrnko               \r\n");
        EXPECT_TRUE(Said("Inventurní soubor XLS\\InvSkExc.CSV pro EXCEL,WORD je hotov"_cp));
        // Runs the fixture's own cycle by hand so that the next mask starts afresh; GoogleTest
        // does the final tear-down after the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(InventoryExportTest, MovementsBeforeTheCutOffLeaveAnEmptyItemOut) {
    UseFolderWithAServiceLine();
    // With the cut-off one day later the issue of Prach on 10.01.25 lies before it and no longer
    // counts, so an item holding almost nothing drops out. A movement on the cut-off day itself
    // does count, as the test above shows.
    EXPECT_EQ(Export("11.01.25", "00002"), "sklad;polozka;nazev\r\n00002;000000310;Zrnko               \r\n");
}

TEST_F(InventoryExportTest, EscAtEitherQuestionWritesNothing) {
    for (int question : {1, 2}) {
        UseFolder();
        TakeLine("PREHLSKP", 17);
        // Enter accepts the offered date, so that the Escape below meets the second question.
        if (question == 2) Ui().Key(vkEnter);
        Ui().Key(vkEscape);
        LeaveAndRun();
        EXPECT_FALSE(fs::exists(Start / "XLS" / "InvSkExc.CSV")) << question;
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

class ItemExportTest : public ReportsTest {
protected:
    // Writes the first count fixture items into the start folder. Zero makes a file that exists
    // but is empty; count must not go beyond the number of fixture items, since the bytes are read
    // straight from the vector.
    void WriteItems(const std::string& file, std::size_t count) {
        std::vector<tStockItem> items = FixtureItems();
        WriteBytes(Start / file, std::string(reinterpret_cast<const char*>(items.data()), count * sizeof(tStockItem)));
    }
    std::string Export(const std::string& button, int line) {
        TakeLine(button, line);
        Ui().Key(vkEscape);  // the menu again
        LeaveAndRun();
        EXPECT_TRUE(Said("Vytvoření souboru XLS\\SKPOL.CSV pro EXCEL,WORD"_cp));
        // The text form of the export must not be left behind once the CSV is in the XLS folder.
        EXPECT_FALSE(fs::exists(Start / "SKPOL.TXT"));
        return ReadBytes(Start / "XLS" / "SKPOL.CSV");
    }
    // Counts line ends, so the heading line is included; the expected numbers are therefore 1 plus
    // the items.
    static std::size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }
};

TEST_F(ItemExportTest, TheSelectionIsExportedFieldByFieldWithItsNumbersAsSpreadsheetsReadThem) {
    UseFolder();
    WriteItems("sk03v.wrk", 2);
    ExpectGolden(Export("PREHLSKP", 16), "skpol.csv");
}

TEST_F(ItemExportTest, AnEmptySelectionExportsTheItemFileAndTheCentreItsItems) {
    UseFolder();
    WriteItems("sk03v.wrk", 0);
    EXPECT_EQ(Lines(Export("PREHLSKP", 16)), 1 + FixtureItems().size());
    TearDown();
    SetUp();
    UseFolder();
    WriteItems("sk04c.wrk", 3);
    EXPECT_EQ(Lines(Export("SKCENT", 15)), 1u + 3u);
}

}  // namespace

namespace {

class BrowseTest : public ReportsTest {
protected:
    // Opens the browse from the menu line and checks the register shown.
    void Browse(const std::string& button, const std::string& form, int records, const std::string& itemFile) {
        TakeLine(button, 1);
        // The parameters are captured by value because the step may run after Browse has returned;
        // references to them would then dangle.
        Ui().Do([=, this] {
            EXPECT_EQ(Ui().ActiveFormName(), form);
            TfSK& items = form == "fSK" ? fSK() : fSK1();
            EXPECT_EQ(items.RecordCount, records);
            EXPECT_EQ(gCurrentItemFile, itemFile);
        });
    }
};

TEST_F(BrowseTest, TheOpenPeriodIsBrowsedInACopyThatTakesNoNewItems) {
    UseFolder();
    // Each index file gets 8 copies of its own digit, so a copy put under the wrong extension
    // would show up in the comparison after the run.
    for (char k : {'1', '2', '3'}) WriteBytes(Data / (std::string("sk03.dt") + k), std::string(8, k));
    std::string items = ReadBytes(Data / "sk03.dta");
    Browse("PREHLSKP", "fSK", 10, "=sk33.wrk");
    // F4 must open no form for a new item, so the browse stays the active form.
    Ui().Key(vkF4).Do([this] { EXPECT_EQ(Ui().ActiveFormName(), "fSK"); });
    Ui().Key(vkEscape).Key(vkEscape);
    LeaveAndRun();
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), items);
    EXPECT_EQ(ReadBytes(Start / "sk33.wrk"), items);
    for (char k : {'1', '2', '3'})
        EXPECT_EQ(ReadBytes(Start / (std::string("sk33.wr") + k)), std::string(8, k)) << k;
    // The browse points gCurrentItemFile at its copy while it is open and has to put the period's
    // file back when it closes.
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
}

TEST_F(BrowseTest, APastClosingIsBrowsedInItsArchive) {
    UseFolder();
    Ui().Wait(100).Do([] { gSelectedClosingNo = "006"; });
    Browse("PREHLSKP", "fSK", 3, "skn3.006");
    Ui().Key(vkEscape).Key(vkEscape);
    LeaveAndRun();
    // An archived closing is opened directly, so no working copy is made, unlike for the open
    // period.
    EXPECT_FALSE(fs::exists(Start / "sk33.wrk"));
}

// The centre has no closing number; the period's item file stays the registers' file.
TEST_F(BrowseTest, TheCentralItemsAreBrowsedAndThePeriodsItemFileKept) {
    UseFolder();
    std::vector<tStockItem> items = FixtureItems();
    WriteBytes(Start / "sk04c.wrk", std::string(reinterpret_cast<const char*>(items.data()), 2 * sizeof(tStockItem)));
    std::string before;
    // Read after the wait, once the main form has set it. The lambdas hold before by reference, so
    // it has to live until LeaveAndRun is done.
    Ui().Wait(100).Do([&before] { before = gCurrentItemFile; });
    TakeLine("SKCENT", 1);
    Ui().Do([this] {
        EXPECT_EQ(Ui().ActiveFormName(), "fSK1");
        EXPECT_EQ(fSK1().RecordCount, 2);
    });
    Ui().Key(vkEscape).Key(vkEscape);
    Ui().Do([&before] { EXPECT_EQ(gCurrentItemFile, before); });
    // Opening the ordinary register afterwards shows that it still reads the period's ten items
    // and not the two central ones.
    TakeLine("SKDATA", 2);
    Ui().Do([this] {
        EXPECT_EQ(Ui().ActiveFormName(), "fSK");
        EXPECT_EQ(fSK().RecordCount, 10);
    });
    Ui().Key(vkEscape);
    LeaveAndRun();
    // "skn3." with three blanks is the archive name an empty closing number would give; browsing
    // the centre must not create such a file in either folder.
    for (const fs::path& folder : {Start, Data}) EXPECT_FALSE(fs::exists(folder / "skn3.   ")) << folder;
}

}  // namespace
