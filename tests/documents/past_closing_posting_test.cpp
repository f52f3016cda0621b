/*
 * Posts documents into the work copies of closing 005 and reads the copies back to check sequence
 * numbers, row links, stock, state fields and refusals. A test lets the fixture write the archive
 * and copy it, parks a header with its edit rows in the work files, then calls
 * PostIntoPastClosing, which takes no arguments and finds its document there. The copies must
 * exist before the posting, and a second posting without a new copy adds to what the first one
 * left. The last test posts nothing and checks the copying of an incomplete archive.
 */
#include "documents/past_closing_posting.h"

#include "past_closing_fixture.h"

#include <gtest/gtest.h>

namespace {

class PastClosingPostingTest : public tPastClosingPostingTest {};

TEST_F(PastClosingPostingTest, AReceiptGoesIntoTheCopiesOnlyAfterTheLastHeader) {
    WriteArchive();
    EXPECT_EQ(Copies(), Archive());
    std::string archive = Archive();
    WriteDocument(TestHeader("101", "PR0008", "010724", 30), {TestEditRow("000000123", 3, 10, 30, "1")});
    std::vector<std::string> markers;
    // Reads the job while the posting is still under way: a marker set and cleared again before
    // the return would slip past the check at the end. One row gives one entry.
    SetPostingHook([&](tPostingPoint point, int) {
        if (point == tPostingPoint::RowAppended) markers.push_back(Job("PV-ZAPIS"));
    });

    tPastPostResult result = PostIntoPastClosing();

    ASSERT_EQ(result.Outcome, tPastPostOutcome::Posted);
    EXPECT_EQ(markers, std::vector<std::string>{""});
    // The record number counts from 1 and FirstRow from 0: after the archive's one header and two
    // rows, the new header is record 2 and its first row is 2. The sequence follows the last
    // header's 7, not the number of headers.
    EXPECT_EQ(int(result.HeaderRecNo), 2);
    std::vector<tDocHeader> headers = WorkHeaders();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(int(headers[1].Seq), 8);
    EXPECT_EQ(int(headers[1].FirstRow), 2);
    EXPECT_EQ(int(headers[1].RowCount), 1);
    EXPECT_EQ(headers[1].DocNo.Get(), "PR0008");
    std::vector<tDocRow> rows = WorkRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(BytesOf(rows[2]), BytesOf(TestDocRow(8, "101", "000000123", 3, 10, 30)));

    tStockItem item = WorkItems()[0];
    // 10 + 3 pieces, and 100 + 30 in value.
    EXPECT_EQ(double(item.Quantity), 13.0);
    EXPECT_EQ(double(item.Value), 130.0);
    EXPECT_EQ(item.MovedFlag.Get(), "A");
    EXPECT_EQ(item.LastReceipt.Get(), "010724");
    EXPECT_EQ(double(item.PendingReceipt), 1.0);

    tWarehouseState state = WorkState();
    EXPECT_EQ(int(state.RowCount), 3);
    EXPECT_EQ(int(state.DocCount), 2);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0008");
    EXPECT_EQ(state.LastReceiptDate.Get(), "010724");
    EXPECT_EQ(state.AccountingPending.Get(), "U ");
    // The row's 3 pieces go to counter 0; the 2.0 in counter 1 comes from ClosingState and must
    // survive.
    EXPECT_EQ(double(state.ReceiptCounter[0]), 3.0);
    EXPECT_EQ(double(state.ReceiptCounter[1]), 2.0);

    EXPECT_EQ(Archive(), archive);
    EXPECT_FALSE(Exists("skmon.dta"));
    EXPECT_FALSE(Exists("sk03.dta"));
    EXPECT_EQ(Job("PV-ZAPIS"), "");
    EXPECT_FALSE(WorkExists(kPastRowsWork));
}

TEST_F(PastClosingPostingTest, AnEmptyClosingStartsAtSequenceOneAndTheNextDocumentFollowsTheRows) {
    // Leaves the header and row files empty and both counts zero but keeps the two items, so there
    // is no earlier sequence to follow.
    WriteArchive(false);
    WriteDocument(TestHeader("101", "PR0008", "010724", 50),
                  {TestEditRow("000000123", 3, 10, 30), TestEditRow("000000456", 4, 5, 20)});
    ASSERT_EQ(PostIntoPastClosing().Outcome, tPastPostOutcome::Posted);
    tDocHeader issue = TestHeader("201", "VY0001", "020724", 10);
    WriteDocument(issue, {TestEditRow("000000456", 2, 5, 10)});
    ASSERT_EQ(PostIntoPastClosing().Outcome, tPastPostOutcome::Posted);

    std::vector<tDocHeader> headers = WorkHeaders();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(int(headers[0].Seq), 1);
    EXPECT_EQ(int(headers[0].FirstRow), 0);
    EXPECT_EQ(int(headers[0].RowCount), 2);
    EXPECT_EQ(int(headers[1].Seq), 2);
    EXPECT_EQ(int(headers[1].FirstRow), 2);
    std::vector<tDocRow> rows = WorkRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(int(rows[2].HeaderSeq), 2);
    // Item 456 starts with 4 pieces worth 20, gains 4 worth 20 and loses 2 worth 10. The issue's
    // row carries a positive quantity; its kind 201 makes it a decrease.
    tStockItem item = WorkItems()[1];
    EXPECT_EQ(double(item.Quantity), 6.0);
    EXPECT_EQ(double(item.Value), 30.0);
    EXPECT_EQ(item.LastIssue.Get(), "020724");
    EXPECT_EQ(WorkState().LastIssueNo.Get(), "VY0001");
}

TEST_F(PastClosingPostingTest, StateRulesOfThePastClosing) {
    struct Case {
        std::string name, kind, number;
        bool cashBook, averagePrices;
        std::string lastReceipt, pending;
        double price;  // of the item afterwards
    };
    std::vector<Case> cases = {
        {"a 150 takes the receipt number", "150", "PR0020", false, false, "PR0020", "U ", 10},
        {"no debit account still flags", "101", "PR0021", false, false, "PR0021", "U ", 10},
        {"cash-book mode never flags", "101", "PR0022", true, false, "PR0022", "  ", 10},
        {"average prices take the row price", "101", "PR0023", false, true, "PR0023", "U ", 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that each starts from PR0007 and a price of 10.
        WriteArchive();
        tWarehouseState state = WorkState();
        state.Valuation.Set(c.averagePrices ? "A" : " ");
        WritePastState(state);
        // A global that outlives the posting, so every case sets it; the last one leaves it false.
        gCashBookMode = c.cashBook;
        tDocHeader header = TestHeader(c.kind, c.number, "010724", 25);
        header.DebitAccount.Set("      ");
        WriteDocument(header, {TestEditRow("000000123", 2, 12.5, 25)});
        ASSERT_EQ(PostIntoPastClosing().Outcome, tPastPostOutcome::Posted);
        EXPECT_EQ(WorkState().LastReceiptNo.Get(), c.lastReceipt);
        EXPECT_EQ(WorkState().AccountingPending.Get(), c.pending);
        // With valuation A the price becomes the row's own 12.5, not the mean of the new stock,
        // which would be 125 / 12, about 10.42.
        EXPECT_EQ(double(WorkItems()[0].Price), c.price);
    }
}

TEST_F(PastClosingPostingTest, RefusalsWriteNothing) {
    struct Case {
        std::string name, kind, message;
        std::vector<tEditRow> rows;
    };
    // The first case puts a valid row ahead of the missing item, so unchanged copies show that row
    // 1 was not left posted on its own.
    std::vector<Case> cases = {
        {"a later row's item is missing", "101", "Položka 000000789 nenalezena"_cp,
         {TestEditRow("000000123", 3, 10, 30), TestEditRow("000000789", 1, 1, 1)}},
        {"a revaluation", "301", "V minulé uzávěrce nelze přeceňovat"_cp, {TestEditRow("000000123", 10, 11, -10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteArchive();
        std::string copies = Copies();
        // Otherwise a message logged by the previous case could satisfy the check below.
        log.Log.clear();
        WriteDocument(TestHeader(c.kind, "PR0008", "010724", 30), c.rows);
        tPastPostResult result = PostIntoPastClosing();
        EXPECT_NE(result.Outcome, tPastPostOutcome::Posted);
        EXPECT_TRUE(Logged(c.message));
        EXPECT_EQ(Copies(), copies);
        EXPECT_FALSE(WorkExists(kPastRowsWork));
    }
}

TEST_F(PastClosingPostingTest, AMissingArchiveFileIsNamedAndStopsTheCopy) {
    // Only the items file of 004 is written, so the copy has to fail on the rest of the archive.
    WriteItems({Item("000000123", 10, 10)}, "skn3.004");
    EXPECT_FALSE(CopyClosingIntoWorkFiles("004"));
    EXPECT_TRUE(Logged("Chyba při kopírování P-V 004"_cp));
    EXPECT_FALSE(WorkExists(kPastHeadersFile));
}

}  // namespace
