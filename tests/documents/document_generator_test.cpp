/*
 * Checks how issue lines are turned into numbered documents with priced rows, without any window.
 * A test writes the item file, lets the generator work on a stock copy made from it with fake code
 * lists, and compares the resulting set with expected text. The items therefore have to be written
 * before the copy is made. Lines the generator finds fault with still give documents and rows,
 * marked by an error text and the set's error flag, while too large an amount ends the run early.
 */
#include "generator_fixture.h"

#include <gtest/gtest.h>

namespace {

class DocumentGeneratorTest : public tDocumentsTest {
protected:
    // Each call makes a new stock copy, so the issues of one run do not lower the stock of the
    // next. The copy is taken from the item file as it stands at the call.
    tGeneratedSet Generate(const std::vector<tIssueLine>& lines, const tGenerationRun& run) {
        tStockCopy stock;
        EXPECT_TRUE(stock.Make());
        return GenerateDocuments(lines, stock, lists, run);
    }
    // Common settings that a test then changes. WorkDate differs from the date 120326 of the test
    // lines on purpose: it may show up in a header only where a line has no date of its own.
    static tGenerationRun IssueRun() {
        tGenerationRun run;
        run.Text = "ZADANY TEXT";
        run.MovementKind = "200";
        run.IssueNo = "VY0010";
        run.WorkDate = "150326";
        return run;
    }

    tFakeCodeLists lists;
};

// Headers come first and rows after them, so the expected lists read the same way. A header digest
// ends its figures with first row + row count: 1+1 is one row starting at row 1, counted from
// zero. A row digest gives item, kind, quantity, price and value.
std::vector<std::string> Digests(const tGeneratedSet& set) {
    std::vector<std::string> digests;
    for (const tDocHeader& header : set.Headers) digests.push_back(HeaderDigest(header));
    for (const tDocRow& row : set.Rows) digests.push_back(RowDigest(row));
    return digests;
}

TEST_F(DocumentGeneratorTest, IssueRunsMakeTheirDocumentsRowsAndErrors) {
    struct Case {
        const char* name;
        std::vector<tStockItem> items;
        std::vector<tIssueLine> lines;
        // With average prices, issuing the whole stock takes its whole value: 3 pieces at 3.33
        // worth 10.00 give 10.00 and not 9.99. Without negative stock, 3 from 5 leaves 2, so a
        // second line of 3 is marked MNOŽ though its row is still made.
        bool averagePrices, negativeAllowed;
        // The kind for lines that carry none; a line with DP251 gets kind 251 instead and so a
        // document of its own.
        std::string kind;
        // On an error the text field holds the error codes and the order's place holds CHYBY:, so
        // a faulty document differs from a good one in more than the flag.
        std::vector<std::string> expected;
        bool errors = false;
    };
    // This line's own text must win over the run's ZADANY TEXT.
    tIssueLine texted = TestLine("00001", "000000001", 1);
    texted.Text.Set("VLASTNI TEXT        ");
    tIssueLine secondWarehouse = TestLine("00003", "000000001", 1);
    tIssueLine strWarehouse = TestLine("00004", "000000001", 1);
    // In the first case a designation starting with z0 rounds to whole pieces away from zero: 2.1
    // becomes 3, -2.1 becomes -3 and 2.0 stays 2, which at price 10 gives 30 - 30 + 20 = 20. In
    // the last case the items stand in the order 5, 9, 1, so item 1 is found only if the search
    // does not rely on a sorted file.
    std::vector<Case> cases = {
        {"designation z0 rounds up in magnitude",
         {PricedItem("00001", "000000001", 100, 10, 1000, "z0x")},
         {TestLine("00001", "000000001", 2.1), TestLine("00001", "000000001", -2.1), TestLine("00001", "000000001", 2.0)},
         false, true, "200",
         {"VY0010 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 20.00 501000/131000 0+3 | B |",
          "000000001 200 3.00 10.00 30.00", "000000001 200 -3.00 10.00 -30.00", "000000001 200 2.00 10.00 20.00"}},
        {"the whole stock takes the whole value at average prices",
         {PricedItem("00001", "000000001", 3, 3.33, 10.00)},
         {TestLine("00001", "000000001", 3)},
         true, true, "200",
         {"VY0010 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 10.00 501000/131000 0+1 | B |",
          "000000001 200 3.00 3.33 10.00"}},
        {"fixed prices without negative stock: the second line sees the first's issue",
         {PricedItem("00001", "000000001", 5, 2, 10)},
         {TestLine("00001", "000000001", 3), TestLine("00001", "000000001", 3, "000000000", "FA00000002")},
         false, false, "200",
         {"VY0010 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 6.00 501000/131000 0+1 | B |",
          "VY0011 200 00001/00009 120326 |MNOŽ                |     CHYBY: 6.00 501000/131000 1+1 | B |"_cp,
          "000000001 200 3.00 2.00 6.00", "000000001 200 3.00 2.00 6.00"},
         true},
        {"a missing item has price 0",
         {PricedItem("00001", "000000001", 5, 2, 10)},
         {TestLine("00001", "000000002", 3)},
         false, true, "200",
         {"VY0010 200 00001/00009 120326 |POL                 |     CHYBY: 0.00 501000/131000 0+1 | B |",
          "000000002 200 3.00 0.00 0.00"},
         true},
        {"a kind without a movement key",
         {PricedItem("00001", "000000001", 5, 2, 10)},
         {TestLine("00001", "000000001", 1)},
         false, true, "299",
         {"VY0010 299 00001/00009 120326 |DP                  |     CHYBY: 2.00       /       0+1 | B |",
          "000000001 299 1.00 2.00 2.00"},
         true},
        {"accounts missing from the chart",
         {PricedItem("00003", "000000001", 5, 2, 10)},
         {secondWarehouse},
         false, true, "201",
         {"VY0010 201 00003/00009 120326 |UC-MD UC-DAL        |     CHYBY: 2.00 502000/132000 0+1 | B |",
          "000000001 201 1.00 2.00 2.00"},
         true},
        {"no matching triple leaves the accounts empty",
         {PricedItem("00003", "000000001", 5, 2, 10)},
         {secondWarehouse},
         false, true, "200",
         {"VY0010 200 00003/00009 120326 |UC-MD UC-DAL        |     CHYBY: 2.00 / 0+1 | B |",
          "000000001 200 1.00 2.00 2.00"},
         true},
        {"of two matching triples the last counts",
         {PricedItem("00001", "000000001", 5, 2, 10)},
         {TestLine("00001", "000000001", 1)},
         false, true, "201",
         {"VY0010 201 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 2.00 503000/131000 0+1 | B |",
          "000000001 201 1.00 2.00 2.00"}},
        {"STR in the warehouse's second name gives the cost centre",
         {PricedItem("00004", "000000001", 5, 2, 10)},
         {strWarehouse},
         false, true, "200",
         {"VY0010 200 00004/12000 120326 |ZADANY TEXT         | ZAK0000001 2.00 501000/131000 0+1 | B |",
          "000000001 200 1.00 2.00 2.00"}},
        {"a line's own text stays",
         {PricedItem("00001", "000000001", 5, 2, 10)},
         {texted},
         false, true, "200",
         {"VY0010 200 00001/00009 120326 |VLASTNI TEXT        | ZAK0000001 2.00 501000/131000 0+1 | B |",
          "000000001 200 1.00 2.00 2.00"}},
        {"every new document sets the group's kind",
         {PricedItem("00001", "000000001", 5, 2, 10), PricedItem("00004", "000000001", 5, 2, 10)},
         {TestLine("00001", "000000001", 1), TestLine("00001", "000000001", 1, "DP251    "), TestLine("00004", "000000001", 1),
          TestLine("00004", "000000001", 1, "DP251    ")},
         false, true, "200",
         {"VY0010 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 2.00 501000/131000 0+1 | B |",
          "VY0011 251 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 2.00 501000/131000 1+1 | B |",
          "VY0012 200 00004/12000 120326 |ZADANY TEXT         | ZAK0000001 2.00 501000/131000 2+1 | B |",
          "VY0013 251 00004/12000 120326 |ZADANY TEXT         | ZAK0000001 2.00 501000/131000 3+1 | B |",
          "000000001 200 1.00 2.00 2.00", "000000001 251 1.00 2.00 2.00", "000000001 200 1.00 2.00 2.00",
          "000000001 251 1.00 2.00 2.00"}},
        {"an item appended after the last sort is found",
         {PricedItem("00001", "000000005", 5, 2, 10), PricedItem("00001", "000000009", 5, 2, 10),
          PricedItem("00001", "000000001", 5, 7, 35)},
         {TestLine("00001", "000000001", 1), TestLine("00001", "000000009", 1)},
         false, true, "200",
         {"VY0010 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 9.00 501000/131000 0+2 | B |",
          "000000001 200 1.00 7.00 7.00", "000000009 200 1.00 2.00 2.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Items and the SK03 entry are set anew for each case, so the order of the cases does not
        // matter.
        WriteItems(c.items);
        SetJob("SK03", "1");
        tGenerationRun run = IssueRun();
        run.AveragePrices = c.averagePrices;
        run.NegativeStockAllowed = c.negativeAllowed;
        run.MovementKind = c.kind;
        tGeneratedSet set = Generate(c.lines, run);
        EXPECT_EQ(Digests(set), c.expected);
        // Checked apart from the digests, because a faulty run returns a full set too and the flag
        // is what tells a caller about it.
        EXPECT_EQ(set.Errors, c.errors);
        EXPECT_FALSE(set.StoppedAt);
    }
}

TEST_F(DocumentGeneratorTest, AHundredLinesMakeTwoDocumentsAndTheFirstTakesTheWorkingDateForAZeroDate) {
    WriteItems({PricedItem("00001", "000000001", 0, 1, 0)});
    std::vector<tIssueLine> lines(100, TestLine("00001", "000000001", 1));
    // The fifth character is the letter O, and the date must still count as zero. Only the first
    // line is changed, so the first header gets the working date 150326 and the second keeps
    // 120326 from its own line.
    lines[0].Date.Set("0000O0");
    tGenerationRun run = IssueRun();
    run.IssueNo = "VY9999";
    tGeneratedSet set = Generate(lines, run);
    ASSERT_EQ(set.Headers.size(), 2u);
    EXPECT_EQ(HeaderDigest(set.Headers[0]),
              "VY9999 200 00001/00009 150326 |ZADANY TEXT         | ZAK0000001 99.00 501000/131000 0+99 | B |");
    EXPECT_EQ(HeaderDigest(set.Headers[1]),
              "VY1000 200 00001/00009 120326 |ZADANY TEXT         | ZAK0000001 1.00 501000/131000 99+1 | B |");
    EXPECT_EQ(set.Rows.size(), 100u);
}

TEST_F(DocumentGeneratorTest, AnAmountBeyondNineHundredMillionStopsTheRun) {
    WriteItems({PricedItem("00001", "000000001", 0, 500000000, 0)});
    // The outside numbers split the lines into a document of 500 million and one that would reach
    // 1000 million. The limit applies to a single document, so the first passes and the third line
    // stops the run.
    std::vector<tIssueLine> lines = {TestLine("00001", "000000001", 1, "000000000", "FA00000001"),
                                     TestLine("00001", "000000001", 1, "000000000", "FA00000002"),
                                     TestLine("00001", "000000001", 1, "000000000", "FA00000002")};
    tGeneratedSet set = Generate(lines, IssueRun());
    ASSERT_TRUE(set.StoppedAt);
    // The stopped set is not complete: the row of the second line is already in it, but the header
    // of its unfinished document is not, so the rows cannot be matched to the headers.
    EXPECT_EQ(set.Headers.size(), 1u);
    EXPECT_EQ(set.Rows.size(), 2u);
}

// In this mode the kind decides the series: 101 takes the receipt number, 201 the issue number,
// and 301 belongs to neither and gets question marks and an error.
TEST_F(DocumentGeneratorTest, ReceiptsAndIssuesFollowOverridesNumberBySeriesAndContinueTheSet) {
    WriteItems({PricedItem("00001", "000000001", 10, 10, 100)});
    tIssueLine receipt = TestLine("00001", "000000001", 2, "000000000", "DL00000001");
    receipt.Text.Set("PRIJEM Z DL         ");
    receipt.Indicator.Set("F");
    tIssueLine issue = TestLine("00001", "000000001", 3, "DP201    ", "DL00000002");
    issue.Indicator.Set("Y");
    tIssueLine revaluation = TestLine("00001", "000000001", 1, "DP301    ");
    tGenerationRun run;
    run.Kind = tGeneratorKind::ReceiptsAndIssues;
    run.MovementKind = "101";
    run.ReceiptNo = "PR0005";
    run.IssueNo = "VY0010";
    run.AveragePrices = true;
    // Seven rows are taken to exist already, so the documents start at rows 7, 8 and 10; the two
    // equal issue lines share the middle one.
    run.FirstRow = 7;
    tGeneratedSet set = Generate({receipt, issue, issue, revaluation}, run);
    EXPECT_EQ(Digests(set),
              (std::vector<std::string>{
                  "PR0005 101 00001/00009 120326 |PRIJEM Z DL         | ZAK0000001 20.00 131000/321000 7+1 | F |",
                  "VY0010 201 00001/00009 120326 |                    | ZAK0000001 60.00 503000/131000 8+2 | Y |",
                  "?????? 301 00001/00009 120326 |DP                  |     CHYBY: 10.00       /       10+1 | B |",
                  "000000001 101 2.00 10.00 20.00", "000000001 201 3.00 10.00 30.00", "000000001 201 3.00 10.00 30.00",
                  "000000001 301 1.00 10.00 10.00"}));
    EXPECT_TRUE(set.Errors);
    EXPECT_EQ(set.Headers[0].OutsideDocNo.Get(), "DL00000001");
    // The revaluation line names no outside document, and the field is then ten blanks, its full
    // width.
    EXPECT_EQ(set.Headers[2].OutsideDocNo.Get(), std::string(10, ' '));
}

// Trailing blanks are dropped, letters become capitals, and zeros fill up from the left to six
// characters. So VY12 with two blanks gives 00VY12, not VY0012, and an empty answer gives six
// zeros.
TEST(DocumentNumberAnswer, KeepsTheBoxsSixCharactersShiftedRight) {
    struct Case {
        std::string answer, number;
    };
    for (const Case& c : std::vector<Case>{{"12", "000012"}, {"VY12  ", "00VY12"}, {"vy0012", "VY0012"}, {"", "000000"}})
        EXPECT_EQ(NormalizeFirstNumber(c.answer), c.number) << c.answer;
}

}  // namespace
