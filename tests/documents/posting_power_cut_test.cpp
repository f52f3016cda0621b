// Postings cut off by a power cut: what was written but not synced is lost, in whatever order
// the system would have written it back. The next entry of the user, in a fresh process, must
// leave exactly what a posting without the cut does, also when the power goes again during
// that entry's recovery.
#include "posting_crash_fixture.h"
#include "stock/item_register.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct tRowOf {
    std::string Item;
    double Quantity, Price, Amount;
};

class PostingPowerCutTest : public tPostingCrashTest {
protected:
    tStockItem Item789() {
        tStockItem item = TestItem("00001", "000000789", "Podložka"_cp, 100);
        item.Price = 1.0;
        item.Value = 100.0;
        return item;
    }
    // The golden warehouse with a third item and user 01's document of the kind: each row
    // registered in the monitor and pending on its item, as the rows editor leaves them.
    void WriteDocumentOf(const std::string& kind, const std::vector<tRowOf>& rows) {
        WriteGoldenFixture();
        std::vector<tStockItem> items = {Item123(), Item456(), Item789()};
        for (tStockItem& item : items) item.PendingReceipt = item.PendingIssue = 0.0;
        std::vector<tMovementSlot> slots;
        std::vector<tEditRow> edits;
        double total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const tRowOf& row = rows[i];
            for (tStockItem& item : items) {
                if (item.ItemNo.Get() != row.Item) continue;
                if (kind[0] == '1') item.PendingReceipt = item.PendingReceipt + row.Quantity;
                else item.PendingIssue = item.PendingIssue + row.Quantity;
            }
            slots.push_back(TestSlot("01", static_cast<int>(i) + 1, row.Item, kind, row.Quantity));
            edits.push_back(TestEditRow(row.Item, row.Quantity, row.Price, row.Amount, "1"));
            total += row.Amount;
        }
        WriteItems(items);
        WriteSlots(slots);
        tDocHeader header = TestHeader(kind, kind[0] == '1' ? "PR0042" : "VY0001", "150124", total);
        header.RowCount = static_cast<uint16_t>(rows.size());
        WriteDocument(header, edits);
    }
    // Item 000000456 on rows 1 and 4.
    void WriteRepeatedItem() {
        WriteDocumentOf("101", {{"000000456", 2, 5, 10}, {"000000123", 4, 13, 52}, {"000000789", 1, 1, 1},
                                {"000000456", 3, 5, 15}});
    }
    tPowerCutPlan Plan(int cutAt, const std::string& keepLatest = {}) {
        return {{folder}, cutAt, keepLatest.empty() ? fs::path() : Data(keepLatest), {}};
    }

    // The posting cut before each of its syncs and once after its end, and again with each of
    // keptLatest written back early; the entry after each cut completes it. The entries after
    // the cuts listed in recoveriesCut are themselves cut before each of their syncs first.
    void Sweep(const std::function<void()>& fixture, const std::vector<int>& recoveriesCut,
               const std::vector<std::string>& keptLatest) {
        std::map<std::string, std::string> expected = Expected(fixture);
        Reset(fixture);
        auto entered = [&](int) {
            EXPECT_EQ(RunAs("01", EnterAgain), 0);
            ExpectSame(expected, "", false);
        };
        auto entryCut = [&](int cut) { return RunWithPowerCut("01", Plan(cut), EnterAgain); };
        int recoveryTrials = 0;
        int trials = SweepPowerCuts(folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut), PostNow); },
                                    [&](int cut) {
                                        if (std::count(recoveriesCut.begin(), recoveriesCut.end(), cut))
                                            recoveryTrials += SweepPowerCuts(folder, {}, entryCut, entered);
                                        entered(cut);
                                    });
        for (const std::string& kept : keptLatest) {
            SCOPED_TRACE(kept + " written back early");
            trials += SweepPowerCuts(folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), PostNow); },
                                     entered);
        }
        RecordProperty("trials", trials + recoveryTrials);
    }
};

// sk03.dta synced with both rows of item 000000456 written, sk01r.dta not: the item shows the
// image after row 4, which is neither image of row 1.
TEST_F(PostingPowerCutTest, ARepeatedItemCutAfterTheItemsSyncIsCompleted) {
    std::map<std::string, std::string> expected = Expected([this] { WriteRepeatedItem(); });
    Reset([this] { WriteRepeatedItem(); });
    tPowerCutPlan plan = Plan(0);
    plan.CutBeforeSyncOf = Data(kDocRowFile);
    ASSERT_EQ(RunWithPowerCut("01", plan, PostNow), kCutAtSync);
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "repeated item");
}

// The rows of sk01r.dta written back before sk03.dta was synced: the rows on the disk say
// nothing of the items.
TEST_F(PostingPowerCutTest, RowsOnTheDiskBeforeTheirItemsLoseNoMovement) {
    auto fixture = [this] { WriteGoldenFixture(); };
    std::map<std::string, std::string> expected = Expected(fixture);
    Reset(fixture);
    tPowerCutPlan plan = Plan(0, kDocRowFile);
    plan.CutBeforeSyncOf = Data("sk03.dta");
    ASSERT_EQ(RunWithPowerCut("01", plan, PostNow), kCutAtSync);
    ASSERT_EQ(Rows().size(), 5u);  // both rows on the disk
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "rows kept, items lost");
    EXPECT_EQ(double(ReadItems().at(0).Quantity), 14.0);
}

// The power goes once the journal is marked done, before the system wrote skmon.dta back;
// user 02 is entering a document meanwhile, so no clearing takes the slots away. The clerk's
// next document registers row 1 again.
TEST_F(PostingPowerCutTest, SlotsReleasedBeforeTheDoneMarkStayReleased) {
    WriteGoldenFixture();
    WriteDocument(TestHeader("101", "PR0042", "160124"), {TestEditRow("000000456", 1, 5, 5)}, "02");
    ASSERT_EQ(RunWithPowerCut("01", Plan(0), [] {
                  SetPostingHook([](tPostingPoint at, int) {
                      if (at == tPostingPoint::JournalDone) tPowerCutModel::Instance().Cut(kCutAtSync);
                  });
                  PostNow();
              }),
              kCutAtSync);
    EXPECT_EQ(RunAs("01", [] {
                  if (RecoverAtEntry() != tEntryRecovery::Completed) throw std::runtime_error("not completed");
                  ClearOrphanedPending();
                  TfSK& form = fSK();
                  form.OpenItemRegister();
                  form.OwnSlot = TestSlot("01", 1, "000000456", "101", 3);
                  tFileLock monitor(DataPath("skmon.dta"), "W");
                  form.UpdateMovementMonitor(1);
              }),
              0);
    std::vector<tMovementSlot> slots = TakenSlots();
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].ItemNo.Get(), "000000456");
    std::vector<tStockItem> items = ReadItems();
    EXPECT_EQ(double(items.at(0).PendingReceipt), 0.0);  // not 0 - 4
    EXPECT_EQ(double(items.at(1).PendingReceipt), 3.0);
}

// After the posting has returned nothing comes back: not its work files, which would be taken
// for a parked document, nor its journal.
TEST_F(PostingPowerCutTest, APostingThatReturnedLeavesNoWorkFiles) {
    WriteGoldenFixture();
    ASSERT_EQ(RunWithPowerCut("01", Plan(0), PostNow), kCutAtEnd);
    EXPECT_TRUE(WorkFilesGone());
    EXPECT_EQ(Headers().size(), 2u);
}

// Cut once the work files are unlinked, before a sync of their folder: the done journal and the
// work files come back, and the next entry deletes them without posting anything again.
TEST_F(PostingPowerCutTest, TheRecoveryOfADoneJournalDeletesItsWorkFiles) {
    auto fixture = [this] { WriteGoldenFixture(); };
    std::map<std::string, std::string> expected = Expected(fixture);
    Reset(fixture);
    ASSERT_EQ(RunWithPowerCut("01", Plan(0), [] {
                  SetPostingHook([](tPostingPoint at, int) {
                      if (at == tPostingPoint::WorkFilesDeleted) tPowerCutModel::Instance().Cut(kCutAtSync);
                  });
                  PostNow();
              }),
              kCutAtSync);
    ASSERT_TRUE(Exists("skj01.dta"));
    ASSERT_TRUE(Exists(HeaderWorkFile("01")));
    EXPECT_EQ(RunAs("01", EnterAgain), 0);
    ExpectSame(expected, "done journal back");
}

// The posting's syncs: master.job (the marker), the journal's temporary and its folder, sk03.dta,
// sk01r.dta, skmon.dta, sk01h.dta, sk02.dta, the journal (done), master.job (the marker cleared)
// and the data folder (the unlinks). The recoveries are cut after the cuts that leave them the
// items but not the rows, and everything but the done mark.
TEST_F(PostingPowerCutTest, EveryCutOfARepeatedItemAndOfItsRecovery) {
    Sweep([this] { WriteRepeatedItem(); }, {5, 9}, {"sk03.dta", "sk01r.dta"});
}

TEST_F(PostingPowerCutTest, EveryCutOfAnIssue) {
    Sweep([this] {
        WriteDocumentOf("201", {{"000000123", 2, 12.5, 25}, {"000000789", 5, 1, 5}, {"000000123", 1, 12.5, 12.5}});
    }, {}, {"sk01r.dta"});
}

TEST_F(PostingPowerCutTest, EveryCutOfOneRow) {
    Sweep([this] { WriteDocumentOf("101", {{"000000123", 4, 13, 52}}); }, {}, {});
}

TEST_F(PostingPowerCutTest, EveryCutOfTwentyRows) {
    const char* items[] = {"000000123", "000000456", "000000789"};
    std::vector<tRowOf> rows;
    for (int i = 0; i < 20; ++i) rows.push_back({items[i % 3], 1.0 + i, 2, 2.0 + 2 * i});
    Sweep([&] { WriteDocumentOf("101", rows); }, {}, {"skmon.dta"});
}

}  // namespace
