// The report comparisons, the correction by the closing report's difference lines and the
// restore of items missing since the archived closing.
#include "backup/toolbox/report_comparisons.h"

#include "framework/data_file.h"
#include "runtime/text_format.h"
#include "tests/stock/stock_fixture.h"

namespace {

// A line of blanks with texts put at positions counted from 1.
std::string At(std::initializer_list<std::pair<int, std::string>> parts, std::size_t width = 140) {
    // Parts are written in the order given, so a later one overwrites an earlier one where they
    // overlap. A position more than one past the width makes replace throw.
    std::string line(width, ' ');
    for (const auto& [position, text] : parts) line.replace(static_cast<std::size_t>(position - 1), text.size(), text);
    return line;
}

// The stars that mark an item line start at 63 in the turnover summary but at 62 in the stock
// cards, so the two helpers cannot be exchanged.
std::string TurnoverItem(const std::string& item) { return At({{1, item}, {63, "*****"}}); }
// The amount must be 13 characters wide with two decimals to bring its point to 127: in "
// 20.00" the point is the 11th character, and 117 + 10 = 127.
std::string TurnoverAmount(const std::string& amount) { return At({{117, amount}}); }  // "." at 127
std::string CardItem(const std::string& item) { return At({{1, item}, {62, "*****"}}); }
// The point at 100 is put in separately from the amount, whose own point moves with the text: 125
// for "  100000.00", 124 for "     21.00".
std::string CardAmount(const std::string& amount) { return At({{100, "."}, {117, amount}}); }

}  // namespace

TEST(ServiceReportComparison, TurnoverSummaryAgainstStockCards) {
    // The first line is a column heading. It has the stars of an item line but no item number, and
    // it must not become an item: three amounts are expected, not four.
    std::vector<std::string> summary{At({{1, " Čís."_cp}, {63, "*****"}}), TurnoverItem("000000001"),
                                     TurnoverAmount("    100000.00"), TurnoverItem("000000002"),
                                     TurnoverAmount("        20.00"), TurnoverItem("000000003"),
                                     TurnoverAmount("         3.50")};
    std::vector<std::string> cards{CardItem("000000001"), CardAmount("  100000.00"), CardItem("000000002"),
                                   CardAmount("     21.00"), CardAmount("     20.00")};
    std::vector<tReportAmount> outer = ReportAmounts(summary, tReportLayout::TurnoverSummary);
    ASSERT_EQ(outer.size(), 3u);
    EXPECT_EQ(outer[0].ItemNo, "000000001");
    EXPECT_DOUBLE_EQ(outer[0].Amount, 100000);
    std::vector<std::string> progress;
    // Warehouses are left out of this comparison, as the summary has none. Item 000000002 has
    // 20.00 against 21.00 and then 20.00 on the cards; the later match does not help it. The
    // callback gets each item of the outer report in order, whether it agrees, differs or is
    // missing.
    std::vector<std::string> lines = ReportDifferenceLines(outer, ReportAmounts(cards, tReportLayout::StockCards), false,
                                                           [&](const std::string& item) { progress.push_back(item); });
    // Of two amount lines of one item only the first counts.
    EXPECT_EQ(lines, (std::vector<std::string>{"000000002 nesedi castka", "000000003 Nenasla se polozka         3.50"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"000000001", "000000002", "000000003"}));
}

// The same item stands in both warehouses, and the listing has them in reverse order. Pairing by
// item alone would set the 10.00 of 00001 against the 12.00 of 00002; by warehouse it meets 11.00,
// and 00002 agrees. With the warehouse flag the line also shows both amounts, and an empty
// callback is accepted.
TEST(ServiceReportComparison, StockCardsAgainstTheListingByWarehouse) {
    std::vector<std::string> cards{At({{1, "Sklad: 00001"}}), CardItem("000000001"), CardAmount("     10.00"),
                                   At({{1, "Sklad: 00002"}}), CardItem("000000001"), CardAmount("     12.00")};
    std::vector<std::string> listing{At({{1, "Sklad: 00002"}}), At({{1, "000000001"}, {70, "         12.00 "}}),
                                     At({{1, "Sklad: 00001"}}), At({{1, "000000001"}, {70, "         11.00 "}})};
    std::vector<std::string> lines = ReportDifferenceLines(ReportAmounts(cards, tReportLayout::StockCards),
                                                           ReportAmounts(listing, tReportLayout::ItemListing), true, {});
    EXPECT_EQ(lines, (std::vector<std::string>{"00001 000000001 nesedi castka" + FormatPic(" ### ### ###.##-", 10) +
                                               FormatPic(" ### ### ###.##-", 11)}));
}

class ServiceReportCorrection : public tStockTest {};

TEST_F(ServiceReportCorrection, ClosingDifferencesLowerTheItems) {
    std::vector<std::string> report{At({{1, "Sklad: 00001"}}),
                                    At({{1, "000000001"}, {62, "*****"}}),
                                    At({{1, "Rozd."}, {6, "       2.00"}, {17, "        30.00"}}),
                                    At({{1, "000000002"}, {62, "*****"}}),
                                    At({{1, "Rozd."}, {6, "       0.00"}, {17, "         0.00"}}),
                                    At({{1, "000000009"}, {62, "*****"}}),
                                    At({{1, "Rozd."}, {6, "       1.00"}, {17, "         1.00"}})};
    // The zero line of item 000000002 is dropped, while 000000009 is kept although the stock file
    // has no such item, so two differences remain.
    std::vector<tClosingDifference> differences = ClosingDifferences(report);
    ASSERT_EQ(differences.size(), 2u);
    tStockItem first = TestItem("00001", "000000001", "Cihla", 10);
    first.Value = 100;
    WriteItems({first, TestItem("00001", "000000002", "Tvárnice"_cp, 5)});
    // The bytes after the first record are kept so that the later comparison shows neither a
    // change to the second record nor a change in the file's length.
    std::string second = ReadBytes("sk03.dta").substr(sizeof(tStockItem));
    // The result counts the items changed, not the differences given: 000000009 is not found and
    // does not count. For the first item 10 - 2 = 8 and 100 - 30 = 70.
    EXPECT_EQ(ApplyClosingDifferences("sk03.dta", differences), 1);
    EXPECT_DOUBLE_EQ(ReadItems()[0].Quantity, 8);
    EXPECT_DOUBLE_EQ(ReadItems()[0].Value, 70);
    EXPECT_EQ(ReadBytes("sk03.dta").substr(sizeof(tStockItem)), second);

    // Until the test writes sk02.dta, the number in the name is three blanks.
    EXPECT_EQ(ClosingReportFile(), "sk41   .txt");
    std::string state(100, '\0');
    // The number is stored as a length byte at offset 39 followed by its characters from offset
    // 40.
    state[39] = 3;
    state.replace(40, 3, "007");
    WriteBytes("sk02.dta", state);
    EXPECT_EQ(ClosingReportFile(), "sk41007.txt");
}

TEST_F(ServiceReportCorrection, ArchivedItemsMissingWithAQuantityAreRestored) {
    tStockItem kept = TestItem("00001", "000000001", "Cihla", 1);
    kept.Price = 2;
    tStockItem empty = TestItem("00001", "000000002", "Písek"_cp, 0);
    empty.Price = 4;
    tStockItem lost = TestItem("00001", "000000003", "Štěrk"_cp, 3);
    lost.Price = 5;
    lost.Value = 15;
    tStockItem current = kept;
    current.Price = 2.5;
    WriteItems({current});
    // A changed price gives a line with the old and the new one, here 2 and 2.5. A missing item
    // gives its quantity and price with "neni", even at quantity 0. The last line is the value of
    // what is missing, 15.
    tArchiveCheck check = CompareArchive({kept, empty, lost}, ReadItems());
    const char* picture = "### ### ###.##";
    EXPECT_EQ(check.Lines, (std::vector<std::string>{
                               "Polozka 00001 000000001" + FormatPic(picture, 2) + FormatPic(picture, 2.5),
                               "Polozka 00001 000000002" + FormatPic(picture, 0) + FormatPic(picture, 4) + " neni",
                               "Polozka 00001 000000003" + FormatPic(picture, 3) + FormatPic(picture, 5) + " neni",
                               FormatPic(picture, 15)}));
    // Positions count from 1 in the archive, so 3 is the lost item. The empty one is reported but
    // not restored, having no quantity.
    EXPECT_EQ(check.Restore, std::vector<int32_t>{3});

    std::string error;
    // Clearing the counter first makes the later value of 1 stand for exactly one appended record.
    ClearAppendCounter("SK03");
    ASSERT_TRUE(RestoreArchivedItems("sk03.dta", {kept, empty, lost}, check.Restore, error));
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 2u);
    // The archived record is added at the end of the file byte for byte, not rebuilt from its
    // fields.
    EXPECT_EQ(std::memcmp(&items[1], &lost, sizeof lost), 0);
    EXPECT_EQ(ReadAppendCounter("SK03"), 1);

    std::string before = ReadBytes("sk03.dta");
    // The parentheses make 1001 positions, all pointing to the single archived record. The number
    // of positions is checked before anything is written, so both the file and the counter stay as
    // they were.
    EXPECT_FALSE(RestoreArchivedItems("sk03.dta", {lost}, std::vector<int32_t>(1001, 1), error));
    EXPECT_EQ(error, "Chybí 1001 položek se stavem, doplnit lze nejvýš 1000 - nic se nedoplnilo"_cp);
    EXPECT_EQ(ReadBytes("sk03.dta"), before);
    EXPECT_EQ(ReadAppendCounter("SK03"), 1);
}
