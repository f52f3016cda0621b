#include "documents/past_closing_posting.h"

#include "documents/past_closing_files.h"
#include "documents_fixture.h"

#include <gtest/gtest.h>

namespace {

// Closing 005 archived with one receipt PR0007 (sequence 7, rows 1..2) of items 123 and 456 of
// warehouse 00001; the copies are made as entering the closing makes them.
class PastClosingPostingTest : public tPostingTest {
protected:
    void SetUp() override {
        tPostingTest::SetUp();
        SetJob("PV-ZAPIS", "");
    }
    tWarehouseState ClosingState() {
        tWarehouseState state = NewWarehouseState();
        state.RowCount = 2;
        state.DocCount = 1;
        state.LastReceiptNo.Set("PR0007");
        state.LastReceiptDate.Set("300624");
        state.ClosingNo.Set("005");
        state.ClosingDate.Set("240630");
        state.ReceiptCounter[1] = 2.0;
        return state;
    }
    tStockItem Item(const std::string& number, double quantity, double price) {
        tStockItem item = TestItem("00001", number, "Šroub"_cp, quantity);
        item.Price = price;
        item.Value = quantity * price;
        item.PendingReceipt = 1.0;  // an open-period leftover the copy must not touch
        return item;
    }
    void WriteArchive(bool withDocument = true) {
        WriteItems({Item("000000123", 10, 10), Item("000000456", 4, 5)}, "skn3.005");
        tWarehouseState state = ClosingState();
        if (!withDocument) state.RowCount = state.DocCount = 0;
        WriteBytes("sk02.005", BytesOf(state));
        tDocHeader earlier = TestHeader("101", "PR0007", "300624", 30);
        earlier.FirstRow = 0;
        earlier.RowCount = 2;
        earlier.Seq = 7;
        WriteBytes("skn1h.005", withDocument ? BytesOf(earlier) : "");
        WriteBytes("skn1r.005", withDocument ? BytesOf(std::vector<tDocRow>{TestDocRow(7, "101", "000000123", 1, 10, 10),
                                                                           TestDocRow(7, "101", "000000456", 4, 5, 20)})
                                             : "");
        ASSERT_TRUE(CopyClosingIntoWorkFiles("005"));
    }
    void WriteDocument(const tDocHeader& header, std::vector<tEditRow> rows) {
        WriteWork(kPastHeaderWork, BytesOf(header));
        rows.resize(kEditRows, EmptyEditRow());
        WriteWork(kPastRowsWork, BytesOf(rows));
    }
    // The work files lie in the current folder.
    std::string Work(const std::string& name) const { return ReadBytesAt(folder / name.substr(1)); }
    void WriteWork(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name.substr(1), std::ios::binary) << bytes;
    }
    static std::string ReadBytesAt(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    bool WorkExists(const std::string& name) const { return std::filesystem::exists(folder / name.substr(1)); }
    std::vector<tStockItem> WorkItems() { return RecordsOf<tStockItem>(Work(kPastItemsFile)); }
    std::vector<tDocHeader> WorkHeaders() { return RecordsOf<tDocHeader>(Work(kPastHeadersFile)); }
    std::vector<tDocRow> WorkRows() { return RecordsOf<tDocRow>(Work(kPastRowsFile)); }
    tWarehouseState WorkState() { return RecordsOf<tWarehouseState>(Work(kPastStateFile)).at(0); }
    std::string Archive() {
        return ReadBytes("skn3.005") + ReadBytes("skn1h.005") + ReadBytes("skn1r.005") + ReadBytes("sk02.005");
    }
    std::string Copies() {
        return Work(kPastItemsFile) + Work(kPastHeadersFile) + Work(kPastRowsFile) + Work(kPastStateFile);
    }
};

TEST_F(PastClosingPostingTest, AReceiptGoesIntoTheCopiesOnlyAfterTheLastHeader) {
    WriteArchive();
    EXPECT_EQ(Copies(), Archive());
    std::string archive = Archive();
    WriteDocument(TestHeader("101", "PR0008", "010724", 30), {TestEditRow("000000123", 3, 10, 30, "1")});
    std::vector<std::string> markers;
    SetPostingHook([&](tPostingPoint point, int) {
        if (point == tPostingPoint::RowAppended) markers.push_back(Job("PV-ZAPIS"));
    });

    tPastPostResult result = PostIntoPastClosing();

    ASSERT_EQ(result.Outcome, tPastPostOutcome::Posted);
    EXPECT_EQ(markers, std::vector<std::string>{""});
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
    EXPECT_EQ(double(state.ReceiptCounter[0]), 3.0);
    EXPECT_EQ(double(state.ReceiptCounter[1]), 2.0);

    EXPECT_EQ(Archive(), archive);
    EXPECT_FALSE(Exists("skmon.dta"));
    EXPECT_FALSE(Exists("sk03.dta"));
    EXPECT_EQ(Job("PV-ZAPIS"), "");
    EXPECT_FALSE(WorkExists(kPastRowsWork));
}

TEST_F(PastClosingPostingTest, AnEmptyClosingStartsAtSequenceOneAndTheNextDocumentFollowsTheRows) {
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
        WriteArchive();
        tWarehouseState state = WorkState();
        state.Valuation.Set(c.averagePrices ? "A" : " ");
        WritePastState(state);
        gCashBookMode = c.cashBook;
        tDocHeader header = TestHeader(c.kind, c.number, "010724", 25);
        header.DebitAccount.Set("      ");
        WriteDocument(header, {TestEditRow("000000123", 2, 12.5, 25)});
        ASSERT_EQ(PostIntoPastClosing().Outcome, tPastPostOutcome::Posted);
        EXPECT_EQ(WorkState().LastReceiptNo.Get(), c.lastReceipt);
        EXPECT_EQ(WorkState().AccountingPending.Get(), c.pending);
        EXPECT_EQ(double(WorkItems()[0].Price), c.price);
    }
}

TEST_F(PastClosingPostingTest, RefusalsWriteNothing) {
    struct Case {
        std::string name, kind, message;
        std::vector<tEditRow> rows;
    };
    std::vector<Case> cases = {
        {"a later row's item is missing", "101", "Položka 000000789 nenalezena"_cp,
         {TestEditRow("000000123", 3, 10, 30), TestEditRow("000000789", 1, 1, 1)}},
        {"a revaluation", "301", "V minulé uzávěrce nelze přeceňovat"_cp, {TestEditRow("000000123", 10, 11, -10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteArchive();
        std::string copies = Copies();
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
    WriteItems({Item("000000123", 10, 10)}, "skn3.004");
    EXPECT_FALSE(CopyClosingIntoWorkFiles("004"));
    EXPECT_TRUE(Logged("Chyba při kopírování P-V 004"_cp));
    EXPECT_FALSE(WorkExists(kPastHeadersFile));
}

}  // namespace
