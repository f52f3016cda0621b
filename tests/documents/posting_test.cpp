/*
 * Posts, discards and partly rewrites one user's document on files in a data folder, then reads
 * those files back to see what changed. A test writes the golden fixture, overwrites the files its
 * case is about and only then calls the code, so the overrides must follow the fixture. The
 * fixture holds three document rows, one header and PR0041 as the last receipt, which is why a
 * posted receipt becomes PR0042 with its rows from index 3. The refused cases check that the row
 * count or the file bytes stayed as they were.
 */
#include "documents/posting.h"

#include "documents_fixture.h"

#include <gtest/gtest.h>

namespace {

class PostingTest : public tPostingTest {
protected:
    // Takes the snapshot by value, so the update PostDocument makes to it on a renumbering is lost
    // here. A test that posts twice calls PostDocument with its own variable.
    tPostResult Post(tNumberSnapshot snapshot = {"PR0041", "000000"}) { return PostDocument(snapshot); }
    // Bytes of the stored form, so a comparison checks what the file holds and not a value
    // converted back to double.
    static std::string Real(double value) { return BytesOf(Real6(value)); }
};

TEST_F(PostingTest, AReceiptGoesIntoStockRowsHeaderAndState) {
    WriteGoldenFixture();
    tPostResult result = Post();
    ASSERT_EQ(result.Outcome, tPostOutcome::Posted);
    // Header record numbers count from 1: the new header is record 2 but index 1 in Headers().
    EXPECT_EQ(result.HeaderRecNo, 2);
    EXPECT_EQ(result.Header.DocNo.Get(), "PR0042");

    std::vector<tStockItem> items = ReadItems();
    EXPECT_TRUE(SameBytes(BytesOf(items[0].Quantity), Hex("84 00 00 00 00 60")));
    EXPECT_TRUE(SameBytes(BytesOf(items[0].Value), Hex("88 00 00 00 00 2F")));
    EXPECT_EQ(items[0].LastReceipt.Get(), "150124");
    EXPECT_EQ(BytesOf(items[0].PendingReceipt), Real(0));
    EXPECT_EQ(items[0].MovedFlag.Get(), "A");
    EXPECT_EQ(BytesOf(items[0].Price), Real(12.5));  // fixed prices keep the stock price
    EXPECT_EQ(double(items[1].Quantity), 2.0);
    EXPECT_EQ(double(items[1].Value), 10.0);
    EXPECT_EQ(BytesOf(items[1].PendingReceipt), Real(0));

    std::vector<tDocRow> rows = Rows();
    // Three rows of the fixture plus two of the receipt; the new ones are at indexes 3 and 4.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(SameBytes(BytesOf(rows[3]), Hex("02 00 05\"00001\" 03\"101\" 09\"000000123\" 83 00 00 00 00 00 "
                                       "84 00 00 00 00 50 86 00 00 00 00 48")));
    EXPECT_EQ(rows[4].ItemNo.Get(), "000000456");
    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_TRUE(SameBytes(BytesOf(headers[1]).substr(110), Hex("03 00 00 00 02 00 02 00")));
    EXPECT_EQ(headers[1].DocNo.Get(), "PR0042");

    std::string state = ReadBytes(kWarehouseStateFile);
    EXPECT_TRUE(SameBytes(state.substr(0, 8), Hex("05 00 00 00 02 00 00 00")));
    EXPECT_EQ(ReadState().LastReceiptNo.Get(), "PR0042");
    EXPECT_EQ(ReadState().LastReceiptDate.Get(), "150124");
    EXPECT_EQ(ReadState().AccountingPending.Get(), "U ");
    EXPECT_TRUE(SameBytes(state.substr(74, 6), Hex("84 00 00 00 00 10")));

    // A finished posting leaves no trace of the entry: the monitor slots are free, the marker is
    // empty and the work files are removed.
    EXPECT_TRUE(TakenSlots().empty());
    EXPECT_EQ(Marker(), "");
    EXPECT_TRUE(WorkFilesGone());
}

TEST_F(PostingTest, VariantsOfRows) {
    struct Case {
        std::string name, kind, account;
        bool averagePrices;
        std::vector<tEditRow> rows;
        tStockItem item;
        int posted;  // rows appended to the three there are
        std::string priceAfter, pendingAfter;
    };
    tStockItem empty = Item123();
    empty.Quantity = 0.0;
    empty.Value = 0.0;
    empty.PendingReceipt = 3.0;
    tStockItem revalued = Item123();
    // Both pending fields carry the revaluation mark instead of a quantity, and the posting has to
    // bring both back to zero although its row moves nothing.
    revalued.PendingReceipt = revalued.PendingIssue = kRevaluationPending;
    tStockItem issued = Item123();
    issued.PendingReceipt = 0.0;
    issued.PendingIssue = 1.0;
    // In the average case the stock starts at quantity 0 and value 0, so a receipt of 3 for 10
    // gives the price 10 / 3. The last two cases differ in the account alone: the zero issue row
    // is dropped under 131000 (one row posted) and kept under 000000 (two rows posted).
    std::vector<Case> cases = {
        {"average receipt", "101", "131000", true, {TestEditRow("000000123", 3, 10.0 / 3, 10)}, empty, 1,
         Hex("82 55 55 55 55 55"), Real(0)},
        {"revaluation 0/0", "301", "131000", false, {TestEditRow("000000123", 0, 12.5, 0)}, revalued, 1,
         Real(12.5), Real(0)},
        {"zero issue row skipped", "201", "131000", false,
         {TestEditRow("000000456", 0, 5, 0), TestEditRow("000000123", 1, 12.5, 12.5)}, issued, 1, Real(12.5),
         Real(0)},
        {"zero issue row under 000000", "201", "000000", false,
         {TestEditRow("000000456", 0, 5, 0), TestEditRow("000000123", 1, 12.5, 12.5)}, issued, 2, Real(12.5),
         Real(0)},
    };
    for (const Case& c : cases) {
        WriteGoldenFixture();
        tCostCentre centre;
        centre.Code.Set("00001");
        centre.Heading.Set(" ");
        centre.Account.Set(c.account);
        WriteBytes("CI30.DTA", BytesOf(centre));
        fCis30().CloseForGood();
        tWarehouseState state = GoldenState();
        state.Valuation.Set(c.averagePrices ? "A" : " ");
        WriteState(state);
        WriteItems({c.item, Item456()});
        // The document number must continue the series in Post's default snapshot, hence VY0001
        // for an issue and PR0042 for the other kinds.
        WriteDocument(TestHeader(c.kind, c.kind == "201" ? "VY0001" : "PR0042", "150124"), c.rows);
        tPostResult result = Post();
        ASSERT_EQ(result.Outcome, tPostOutcome::Posted) << c.name;
        EXPECT_EQ(Rows().size(), 3u + c.posted) << c.name;
        EXPECT_EQ(int(Headers().back().RowCount), c.posted) << c.name;
        tStockItem item = ReadItems()[0];
        EXPECT_TRUE(SameBytes(BytesOf(item.Price), c.priceAfter)) << c.name;
        EXPECT_TRUE(SameBytes(BytesOf(item.PendingReceipt), c.pendingAfter)) << c.name;
        EXPECT_TRUE(SameBytes(BytesOf(item.PendingIssue), Real(0))) << c.name;
        EXPECT_EQ(int(ReadState().RowCount), 3 + c.posted) << c.name;
        EXPECT_TRUE(WorkFilesGone()) << c.name;
    }
}

TEST_F(PostingTest, AnEmptyHeaderFileGivesSequenceOneAfterTheRowsThere) {
    WriteGoldenFixture();
    WriteBytes(kDocHeaderFile, "");
    // The 17 extra bytes are less than one row, so they do not count as a row: the new rows still
    // start at index 3, and the exact size checked at the end shows that the torn piece is gone.
    WriteBytes(kDocRowFile, ReadBytes(kDocRowFile) + std::string(17, 'x'));  // a torn append
    ASSERT_EQ(Post().Outcome, tPostOutcome::Posted);
    ASSERT_EQ(Headers().size(), 1u);
    EXPECT_EQ(int(Headers()[0].Seq), 1);
    // Seq is counted from the header file, which is empty, but FirstRow from the row file, which
    // still has rows 0 to 2. The two must not be derived from each other.
    EXPECT_EQ(int(Headers()[0].FirstRow), 3);
    ASSERT_EQ(Rows().size(), 5u);
    EXPECT_EQ(int(Rows()[3].HeaderSeq), 1);
    EXPECT_EQ(ReadBytes(kDocRowFile).size(), 5 * sizeof(tDocRow));
}

TEST_F(PostingTest, TheNumberIsCheckedAgainUnderTheLock) {
    WriteGoldenFixture();
    tNumberSnapshot snapshot{"PR0040", "000000"};  // another workstation posted PR0041 meanwhile
    tPostResult result = PostDocument(snapshot);
    EXPECT_EQ(result.Outcome, tPostOutcome::Renumbered);
    EXPECT_TRUE(Logged("Pozor změna čísla příjemky"_cp));
    tDocHeader header = RecordsOf<tDocHeader>(ReadBytes(HeaderWorkFile("01"))).at(0);
    EXPECT_EQ(header.DocNo.Get(), "PR0042");
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Marker(), "");
    // The refused posting moves the snapshot on to the number it found in the state, so calling
    // again with the same variable succeeds without any other step.
    EXPECT_EQ(snapshot.LastReceiptNo, "PR0041");
    EXPECT_EQ(PostDocument(snapshot).Outcome, tPostOutcome::Posted);
}

TEST_F(PostingTest, AMissingItemStopsBeforeAnyWrite) {
    WriteGoldenFixture();
    // The good row comes first on purpose: if items were written while the rows are being checked,
    // 000000123 would already have changed when 000000999 turns out to be missing.
    WriteEditRows({TestEditRow("000000123", 4, 13, 50, "1"), TestEditRow("000000999", 2, 5, 10)});
    std::string items = ReadBytes("sk03.dta");
    EXPECT_EQ(Post().Outcome, tPostOutcome::MissingItem);
    EXPECT_TRUE(Logged("Závažná chyba při zápisu do skladů položka: 00001/000000999"_cp));
    EXPECT_EQ(ReadBytes("sk03.dta"), items);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Marker(), "");
    EXPECT_TRUE(Exists(HeaderWorkFile("01")));
    // The document stays open after the refusal, so both of its rows keep their slots in the
    // monitor.
    EXPECT_EQ(TakenSlots().size(), 2u);
}

TEST_F(PostingTest, AShortStateStopsThePostingAndIsNotRewritten) {
    WriteGoldenFixture();
    // Forty bytes cannot be a whole state record, as the first test reads a field at bytes 74 to
    // 79. The posting has to refuse it and leave the bytes as they are.
    WriteBytes(kWarehouseStateFile, std::string(40, 'x'));
    EXPECT_EQ(Post().Outcome, tPostOutcome::Failed);
    EXPECT_EQ(ReadBytes(kWarehouseStateFile), std::string(40, 'x'));
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(PostingTest, ADiscardTakesThePendingQuantitiesBack) {
    WriteGoldenFixture();
    std::string rowsBefore = ReadBytes(kDocRowFile);
    EXPECT_EQ(DiscardDocument(), tDiscardOutcome::Discarded);
    std::vector<tStockItem> items = ReadItems();
    // Discarding touches the pending quantities but not the stock itself, which stays at 10.
    EXPECT_EQ(double(items[0].Quantity), 10.0);
    EXPECT_EQ(BytesOf(items[0].PendingReceipt), Real(0));
    EXPECT_EQ(BytesOf(items[1].PendingReceipt), Real(0));
    EXPECT_EQ(items[0].MovedFlag.Get(), " ");
    EXPECT_TRUE(TakenSlots().empty());
    EXPECT_EQ(ReadBytes(kDocRowFile), rowsBefore);
    EXPECT_EQ(Marker(), "");
    EXPECT_FALSE(Exists(RowsWorkFile("01")));
    EXPECT_TRUE(Exists(HeaderWorkFile("01")));  // the caller's
}

TEST_F(PostingTest, StoredCountersKeepTheRestOfTheState) {
    WriteGoldenFixture();
    // Receipt counters come first, issue counters second. The distinct values 1 to 8 would expose
    // swapped groups or shifted indexes: ReceiptCounter[3] is 4, IssueCounter[0] is 5.
    ASSERT_TRUE(StoreCounters({1, 2, 3, 4}, {5, 6, 7, 8}));
    tWarehouseState state = ReadState();
    EXPECT_EQ(double(state.ReceiptCounter[3]), 4.0);
    EXPECT_EQ(double(state.IssueCounter[0]), 5.0);
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0041");
    EXPECT_EQ(int(state.RowCount), 3);
}

}  // namespace
