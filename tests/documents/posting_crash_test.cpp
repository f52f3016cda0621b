// A posting killed at every point where a crash leaves the data half-written: the next entry of
// the same user, in a fresh process, must leave exactly what a posting without the crash does.
#include "documents/document_copies.h"

#include "platform/io_error.h"
#include "posting_crash_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

namespace {

// Must be called inside the workstation's process, since the hook ends whichever process reaches
// the point. _exit runs no destructors and flushes no streams, so locks and buffers get no orderly
// end. Row 0 matches the point at any row. The values are captured by copy because the hook
// outlives this call.
void CrashAt(tPostingPoint point, int row) {
    SetPostingHook([=](tPostingPoint at, int atRow) {
        if (at == point && (row == 0 || atRow == row)) ::_exit(kCrashedExit);
    });
}

struct tCrashPoint {
    tPostingPoint Point;
    // 0 for the points that are not tied to one row.
    int Row;
    std::string Name;
};

std::vector<tCrashPoint> CrashPoints(int lastRow) {
    std::vector<tCrashPoint> points = {{tPostingPoint::Locked, 0, "locked"},
                                       {tPostingPoint::MarkerSet, 0, "marker set"},
                                       {tPostingPoint::JournalWritten, 0, "journal written"}};
    // Only the first and the last row are tried. With lastRow 1 both passes take row 1, so its
    // five points run twice; the list has 3 + 10 + 6 = 19 points either way.
    for (int row : {1, lastRow})
        for (auto [point, name] : {std::pair{tPostingPoint::BeforeItemWrite, "before item write"},
                                   {tPostingPoint::ItemWritten, "item written"},
                                   {tPostingPoint::SlotReleased, "slot released"},
                                   {tPostingPoint::RowAppended, "row appended"},
                                   {tPostingPoint::RowBlanked, "row blanked"}})
            points.push_back({point, row, std::string(name) + " " + std::to_string(row)});
    for (auto [point, name] : {std::pair{tPostingPoint::HeaderAppended, "header appended"},
                               {tPostingPoint::StateWritten, "state written"},
                               {tPostingPoint::JournalDone, "journal done"},
                               {tPostingPoint::MarkerCleared, "marker cleared"},
                               {tPostingPoint::Unlocked, "unlocked"},
                               {tPostingPoint::WorkFilesDeleted, "work files deleted"}})
        points.push_back({point, 0, name});
    return points;
}

class PostingCrashTest : public tPostingCrashTest {
protected:
    // Takes the expected files once from an undisturbed posting of the same fixture. Then, for
    // each crash point, it rebuilds the data, kills a posting there, enters again in a new process
    // and compares. The fixture must therefore write the same data on every call.
    void RunMatrix(const std::function<void()>& fixture, int lastRow) {
        std::map<std::string, std::string> expected = Expected(fixture);
        for (const tCrashPoint& c : CrashPoints(lastRow)) {
            Reset(fixture);
            // The exit code also proves that the point was reached: a posting that never got there
            // would end normally and the case would test nothing.
            ASSERT_EQ(RunAs("01", [&] {
                          CrashAt(c.Point, c.Row);
                          PostNow();
                      }),
                      kCrashedExit)
                << c.Name;
            // Covers both outcomes of a crash: RecoverAtEntry completes the posting, or it finds
            // nothing and the document still parked in the work files is posted from the start.
            EXPECT_EQ(RunAs("01", EnterAgain), 0) << c.Name;
            ExpectSame(expected, c.Name);
        }
    }
    // The golden document with item 000000123 on both rows.
    void WriteOneItemTwice() {
        WriteGoldenFixture();
        // The two reservations, 4 and 2, add up to the item's pending receipt of 6 set below.
        WriteSlots({TestSlot("01", 1, "000000123", "101", 4), TestSlot("01", 2, "000000123", "101", 2)});
        tStockItem item = Item123();
        item.PendingReceipt = 6.0;
        WriteItems({item, Item456()});
        WriteEditRows({TestEditRow("000000123", 4, 13, 50, "1"), TestEditRow("000000123", 2, 5, 10)});
    }
};

TEST_F(PostingCrashTest, EveryCrashPointOfTheGoldenDocument) {
    RunMatrix([this] { WriteGoldenFixture(); }, 2);
}

// Both rows change the same item record, so a recovery that repeated or dropped one of the two
// updates would show in sk03.dta.
TEST_F(PostingCrashTest, EveryCrashPointOfOneItemOnTwoRows) {
    RunMatrix([this] { WriteOneItemTwice(); }, 2);
}

// F8 at fixed prices on the receipt PR0041 of 4 × 000000123 at 13.00 (stock price 12.50, so
// amount 50.00 and deviation 2.00): the storno is prepared in the work files, then posted.
TEST_F(PostingCrashTest, EveryCrashPointOfAFixedPriceStorno) {
    // Reset empties the data folder before every run, so the storno has to be prepared anew each
    // time and cannot be set up once for the whole matrix.
    auto fixture = [this] {
        tWarehouseState state = GoldenState();
        state.RowCount = 1;
        WriteState(state);
        tStockItem item = Item123();
        // The stock as the receipt left it: 10 + 4 pieces, worth 14 × 12.50 = 175. Nothing is
        // pending and no slot is held, since the receipt is already posted.
        item.Quantity = 14.0;
        item.Value = 175.0;
        item.PendingReceipt = 0.0;
        WriteItems({item});
        WriteSlots({});
        tDocHeader receipt = TestHeader("101", "PR0041", "140124", 50);
        receipt.PriceDeviation = 2.0;
        receipt.RowCount = 1;
        receipt.Seq = 1;
        WriteBytes(kDocHeaderFile, BytesOf(receipt));
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 4, 13, 50)}));
        // F8 in a workstation of its own, as the register prepares it.
        ASSERT_EQ(RunAs("01", [] {
                      if (!PrepareDocumentCopy(1, tCopyKind::Storno).Prepared) throw std::runtime_error("not prepared");
                  }),
                  0);
    };
    // The matrix only compares crashed runs with an undisturbed one, so the undisturbed result is
    // first checked against figures worked out by hand.
    std::map<std::string, std::string> expected = Expected(fixture);
    tStockItem item = RecordsOf<tStockItem>(expected.at("sk03.dta")).at(0);
    // 14 - 4 pieces and 175 - 50 in value, compared as stored bytes.
    EXPECT_EQ(BytesOf(item.Quantity), BytesOf(Real6(10.0)));
    EXPECT_EQ(BytesOf(item.Value), BytesOf(Real6(125.0)));
    tDocHeader storno = RecordsOf<tDocHeader>(expected.at(kDocHeaderFile)).at(1);
    // The storno is a second header with the receipt's amount and deviation negated; the receipt
    // stays as the first one, marked S.
    EXPECT_DOUBLE_EQ(storno.Amount, -50);
    EXPECT_DOUBLE_EQ(storno.PriceDeviation, -2);
    EXPECT_EQ(RecordsOf<tDocHeader>(expected.at(kDocHeaderFile)).at(0).Indicator.Get(), "  S");
    RunMatrix(fixture, 1);
}

TEST_F(PostingCrashTest, ACrashInsideTheRecoveryIsCompletedByTheNextEntry) {
    auto fixture = [this] { WriteOneItemTwice(); };
    std::map<std::string, std::string> expected = Expected(fixture);
    Reset(fixture);
    ASSERT_EQ(RunAs("01", [] {
                  CrashAt(tPostingPoint::RowAppended, 1);
                  PostNow();
              }),
              kCrashedExit);
    // The hook is set before the entry, so this time it is the recovery that dies, just after
    // writing the item for row 2. The third entry finds an item already changed for both rows and
    // must add neither quantity again.
    ASSERT_EQ(RunAs("01", [] {
                  CrashAt(tPostingPoint::ItemWritten, 2);
                  EnterAgain();
              }),
              kCrashedExit);
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "crash in the recovery");
}

TEST_F(PostingCrashTest, ANeverRecordedStateTakesItsCountsFromTheFiles) {
    Reset([this] { WriteGoldenFixture(); });
    ASSERT_EQ(RunAs("01", [] {
                  CrashAt(tPostingPoint::HeaderAppended, 0);
                  PostNow();
              }),
              kCrashedExit);
    // The crash came before the state was written, so the recovery still has to write it. The
    // counts are spoilt here on purpose: adding to them would give 101 rows and 8 documents.
    tWarehouseState off = ReadState();
    off.RowCount = 99;
    off.DocCount = 7;
    WriteState(off);
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    tWarehouseState state = ReadState();
    // The row file held 3 rows and gains 2; the header file held 1 header and gains 1.
    EXPECT_EQ(int(state.RowCount), 5);
    EXPECT_EQ(int(state.DocCount), 2);
    EXPECT_EQ(double(state.ReceiptCounter[0]), 9.0);  // the document's 4 added once
    EXPECT_EQ(state.LastReceiptNo.Get(), "PR0042");
    EXPECT_TRUE(WorkFilesGone());
}

// An earlier program of the suite crashed after its row 1 of sequence 2 was appended and before
// the row was blanked; it keeps no journal.
TEST_F(PostingCrashTest, WithoutAJournalOnlyTheRowsNotPostedFollow) {
    auto fixture = [this] { WriteGoldenFixture(); };
    std::map<std::string, std::string> expected = Expected(fixture);
    Reset(fixture);
    // Builds the half-posted data by hand: item 123 as the finished posting leaves it, item 456
    // still untouched. The expected bytes are held in memory, so the Reset above does not affect
    // them.
    std::vector<tStockItem> items = RecordsOf<tStockItem>(expected.at("sk03.dta"));
    items[1] = Item456();
    WriteItems(items);
    // Row 1's slot is already released; only row 2 still holds its own.
    WriteSlots({TestSlot("01", 2, "000000456", "101", 2)});
    WriteBytes(kDocRowFile, ReadBytes(kDocRowFile) + BytesOf(TestDocRow(2, "101", "000000123", 4, 13, 50)));
    SetJob("PV-ZAPIS", "A01");
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "no journal");
    // The header has to span the row appended before the crash as well as the one the recovery
    // adds, so it starts at row 3 and counts 2.
    EXPECT_EQ(int(Headers().at(1).FirstRow), 3);
    EXPECT_EQ(int(Headers().at(1).RowCount), 2);
}

TEST_F(PostingCrashTest, AnIoErrorIsShownAndTheNextEntryCompletes) {
    auto fixture = [this] { WriteGoldenFixture(); };
    std::map<std::string, std::string> expected = Expected(fixture);
    Reset(fixture);
    EXPECT_EQ(RunAs("01", [this] {
                  // Throws instead of ending the process, so PostDocument has to catch the error
                  // and return Failed.
                  SetPostingHook([](tPostingPoint at, int row) {
                      if (at == tPostingPoint::RowAppended && row == 1) throw tIoError(kErrWriteFailure, "sk01r.dta");
                  });
                  tNumberSnapshot snapshot{"PR0041", "000000"};
                  if (PostDocument(snapshot).Outcome != tPostOutcome::Failed) throw std::runtime_error("not failed");
                  // Checked inside the workstation, because the message is logged in that process
                  // and not in the test's own.
                  if (!Logged("Chyba 101")) throw std::runtime_error("not shown");
              }),
              0);
    // A failed posting leaves its marker, skj01.dta and the parked rows in place for the next
    // entry, which must end with the same files as a posting without the error.
    EXPECT_EQ(Marker(), "A01");
    EXPECT_TRUE(Exists("skj01.dta"));
    EXPECT_TRUE(Exists(RowsWorkFile("01")));
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "I/O error");
}

}  // namespace
