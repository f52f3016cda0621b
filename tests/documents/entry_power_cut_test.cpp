// The runs beside the posting cut off by a power cut: the storno with the mark on its source, the
// rows editor's registration of a row and the clearing of pending quantities. Whatever the cut
// took back, and in whatever order the system wrote the files back, the user's next entry finds
// every slot of skmon.dta standing on its item with its quantity (never a negative pending
// quantity), and a posted storno's source marked.
#include "documents/document_copies.h"
#include "documents/entry_recovery.h"
#include "documents/posting.h"
#include "entry_fixture.h"
#include "posting_crash_fixture.h"
#include "runtime/file_helpers.h"
#include "runtime/locks.h"
#include "tests/runtime/power_cut.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace {

void PostParkedDocument(const std::vector<tEditRow>& rows) {
    bool anyRow = false;
    for (const tEditRow& row : rows) anyRow = anyRow || !IsFreeRow(row);
    if (!anyRow) {
        if (DiscardDocument() != tDiscardOutcome::Discarded) throw std::runtime_error("not discarded");
        return;
    }
    tWarehouseState state;
    if (!ReadWarehouseState(state)) throw std::runtime_error("no warehouse state");
    tNumberSnapshot snapshot = SnapshotOf(state);
    if (PostDocument(snapshot).Outcome != tPostOutcome::Posted) throw std::runtime_error("not posted");
}

void PostStorno() {
    tPreparedCopy copy = PrepareDocumentCopy(1, tCopyKind::Storno);
    if (!copy.Prepared || PostDocument(copy.Snapshot).Outcome != tPostOutcome::Posted)
        throw std::runtime_error("storno not posted");
}

class EntryPowerCutTest : public tEntryTest {
protected:
    void SetUp() override {
        tEntryTest::SetUp();
        SetJob("PV-ZAPIS", "");  // the data folder's master.job, there before any run
    }
    void TearDown() override {
        SetPostingHook({});
        tEntryTest::TearDown();
    }

    tPowerCutPlan Plan(int cutAt, const std::string& keepLatest = {}) {
        return {{folder}, cutAt, keepLatest.empty() ? fs::path() : Data(keepLatest), {}};
    }

    // The user's next document entry, as the register starts it: what a crash left is completed,
    // a parked document is posted as it stands (discarded when it has no row), and without the
    // work files, with nobody else entering, the pending quantities are cleared.
    void NextEntry() {
        EXPECT_EQ(RunAs("01", [this] {
                      if (RecoverAtEntry() == tEntryRecovery::Stopped) throw std::runtime_error("stopped");
                      if (FileLength(DataPath(HeaderWorkFile("01"))) > 0 && FileLength(DataPath(RowsWorkFile("01"))) > 0)
                          PostParkedDocument(ReadEditRows());
                      DeleteFiles(DataPath(HeaderWorkFile("01")));
                      DeleteFiles(DataPath(RowsWorkFile("01")));
                      ClearOrphanedPending();
                  }),
                  0);
        EXPECT_EQ(Job("PV-ZAPIS"), "");
        EXPECT_FALSE(fs::exists(Data("skj01.dta")));
    }

    // Every slot's quantity stands on its item: no pending quantity is below the slots on it,
    // nor negative (the fixtures' rows are all positive).
    void ExpectSlotsCovered() {
        std::map<std::string, std::pair<double, double>> slotted;  // item -> receipts, issues
        for (const tMovementSlot& slot : TakenSlots()) {
            auto& [receipts, issues] = slotted[slot.ItemNo.Get()];
            (slot.Kind.Get()[0] == '1' ? receipts : issues) += slot.Quantity;
        }
        for (const tStockItem& item : ReadItems()) {
            SCOPED_TRACE(item.ItemNo.Get());
            auto [receipts, issues] = slotted[item.ItemNo.Get()];
            EXPECT_GE(double(item.PendingReceipt), receipts - 1e-9);
            EXPECT_GE(double(item.PendingIssue), issues - 1e-9);
            EXPECT_GE(double(item.PendingReceipt), 0.0);
            EXPECT_GE(double(item.PendingIssue), 0.0);
        }
    }

    // Average prices; item 123 holds 10 worth 33.35, received by PR0041 of 10 pieces for 40.00,
    // the register's only document.
    void WritePostedReceipt() {
        tWarehouseState state = EntryState(true);
        state.LastReceiptNo.Set("PR0042");
        state.RowCount = 1;
        state.DocCount = 1;
        tDocumentsTest::WriteState(state);
        gAveragePrices = true;
        WriteItems({Item("000000123", "Šroub M8"_cp, 10, 10.0 / 3.0, 33.35, "  1"), Item("000000456", "Matice", 0, 5, 0)});
        tDocHeader posted = TestHeader("101", "PR0041", "100124", 40);
        posted.CostCentre.Set("00001");
        posted.RowCount = 1;
        posted.Seq = 1;
        WriteBytes(kDocHeaderFile, BytesOf(posted));
        WriteBytes(kDocRowFile, BytesOf(std::vector<tDocRow>{TestDocRow(1, "101", "000000123", 10, 4, 40)}));
    }

    // User 01's issue VY0011 of 4 × 123 to the workshop, row 1 registered, as the rows editor
    // leaves it; user 02 is entering a document too, so no clearing tidies up after a cut.
    void WriteParkedIssue() {
        WriteState(false);
        std::vector<tStockItem> items = Items();
        items[0].PendingIssue = 4.0;
        WriteItems(items);
        WriteSlots({TestSlot("01", 1, "000000123", "201", 4)});
        tDocHeader header = Document("201", "00003");
        header.DocNo.Set("VY0011");
        header.RowCount = 1;
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        WriteEditRows({TestEditRow("000000123", 4, 12.5, 50)});
        WriteBytes(HeaderWorkFile("02"), BytesOf(header));
    }

    // The rows editor on the parked issue, typed as the user types: the keys after the header.
    static void EditParkedRows(const std::function<void(tHeadless&)>& keys) {
        tHeadless ui;
        tRecordingMessages messages;
        SetMessageSink(&messages);
        keys(IntoRows(ui));
        ui.Key(vkEscape);
        TfPVH& form = fPVH();
        if (!form.OpenHeader()) throw std::runtime_error("no header");
        form.EditHeader();
        form.CloseList();
        if (!ui.ScriptDone() || !messages.Log.empty()) throw std::runtime_error("script");
    }
};

// The power goes once the storno's journal is durable: its recovery posts the storno, and the
// source must not come back open to a second one.
TEST_F(EntryPowerCutTest, AStornoCutAfterItsJournalKeepsTheMarkOnItsSource) {
    WritePostedReceipt();
    ASSERT_EQ(RunWithPowerCut("01", Plan(0), [] {
                  SetPostingHook([](tPostingPoint at, int) {
                      if (at == tPostingPoint::JournalWritten) tPowerCutModel::Instance().Cut(kCutAtSync);
                  });
                  PostStorno();
              }),
              kCutAtSync);
    NextEntry();
    std::vector<tDocHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].Indicator.Get(), "  S");
    EXPECT_EQ(headers[1].Text.Get(), "STORNO PŘÍJ. PR0041 "_cp);
}

// The storno prepared and posted, cut before each sync and after its end, also with the
// header file written back early: the next entry leaves the warehouse as it was or stornoed,
// never a storno whose source lacks the mark.
TEST_F(EntryPowerCutTest, EveryCutOfAStornoLeavesItsSourceMarked) {
    WritePostedReceipt();
    const std::vector<std::string> compared = {"sk03.dta", kDocRowFile, kWarehouseStateFile};
    auto files = [&] {
        std::string bytes;
        for (const std::string& name : compared) bytes += ReadBytes(name);
        return bytes;
    };
    const std::string before = files();
    ASSERT_EQ(RunAs("01", PostStorno), 0);
    const std::string after = files();
    ASSERT_NE(after, before);
    WritePostedReceipt();
    int trials = 0;
    for (const std::string& kept : {std::string(), std::string(kDocHeaderFile)}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : kept + " written back early");
        trials += SweepPowerCuts(folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), PostStorno); },
                                 [&](int) {
                                     NextEntry();
                                     std::vector<tDocHeader> headers = Headers();
                                     ASSERT_FALSE(headers.empty());
                                     EXPECT_EQ(files(), headers.size() == 2 ? after : before);
                                     if (headers.size() == 2) {
                                         EXPECT_EQ(headers[0].Indicator.Get(), "  S");
                                     }
                                     EXPECT_TRUE(TakenSlots().empty());
                                 });
    }
    RecordProperty("trials", trials);
}

// The registration of row 2 written back alone, without its pending issue and its edit row:
// the posting of the document leaves the slot, and the user's next document registering row 2
// takes the slot's 3 off item 456 once more.
TEST_F(EntryPowerCutTest, ARowsSlotWrittenBackAloneIsNotTakenOffItsItemTwice) {
    WriteParkedIssue();
    ASSERT_EQ(RunWithPowerCut("01", Plan(0, "skmon.dta"), [] {
                  EditParkedRows([](tHeadless& ui) { EnterRow(ui.Key(vkDown), "456", {"3"}); });
              }),
              kCutAtEnd);
    EXPECT_EQ(RunAs("01", [this] {
                  if (RecoverAtEntry() != tEntryRecovery::Nothing) throw std::runtime_error("recovered");
                  PostParkedDocument(ReadEditRows());
                  TfSK& form = fSK();
                  form.OpenItemRegister();
                  form.OwnSlot = TestSlot("01", 2, "000000456", "201", 1);
                  tFileLock monitor(DataPath("skmon.dta"), "W");
                  form.UpdateMovementMonitor(1);
              }),
              0);
    EXPECT_DOUBLE_EQ(ReadItem("000000456").PendingIssue, 1.0);  // not 1 - 3
    ExpectSlotsCovered();
}

// Each change of a row cut before each of its syncs and after its end, with each of the three
// files written back early; the parked document is then posted while user 02 enters.
TEST_F(EntryPowerCutTest, EveryCutOfARowsRegistrationLeavesEachSlotItsQuantity) {
    struct Case {
        std::string name;
        std::function<void(tHeadless&)> keys;
    };
    const std::vector<Case> cases = {
        {"a new row", [](tHeadless& ui) { EnterRow(ui.Key(vkDown), "456", {"3"}); }},
        {"a row lowered", [](tHeadless& ui) { EnterRow(ui, "123", {"1"}); }},
        {"a row moved to another item", [](tHeadless& ui) { EnterRow(ui, "456", {"4"}); }},
        {"a row freed", [](tHeadless& ui) { ui.Key(vkF8); }},
    };
    int trials = 0;
    for (const Case& c : cases) {
        WriteParkedIssue();
        for (const std::string& kept : {std::string(), std::string("sk03.dta"), std::string("skmon.dta"),
                                        RowsWorkFile("01")}) {
            SCOPED_TRACE(c.name + (kept.empty() ? "" : ", " + kept + " written back early"));
            trials += SweepPowerCuts(
                folder, {},
                [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), [&] { EditParkedRows(c.keys); }); },
                [&](int) {
                    EXPECT_EQ(RunAs("01", [this] { PostParkedDocument(ReadEditRows()); }), 0);
                    ExpectSlotsCovered();
                });
        }
    }
    RecordProperty("trials", trials);
}

// The discard of the parked issue cut before each of its syncs and after its end, also with the
// items written back early: the next entry, which does not repeat a discard, finds no slot
// whose quantity left its item.
TEST_F(EntryPowerCutTest, EveryCutOfADiscardLeavesEachSlotItsQuantity) {
    WriteParkedIssue();
    auto discard = [] {
        if (DiscardDocument() != tDiscardOutcome::Discarded) throw std::runtime_error("not discarded");
    };
    int trials = 0;
    for (const std::string& kept : {std::string(), std::string("sk03.dta")}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : kept + " written back early");
        trials += SweepPowerCuts(folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), discard); },
                                 [&](int) {
                                     NextEntry();
                                     ExpectSlotsCovered();
                                 });
    }
    RecordProperty("trials", trials);
}

// User 03's entry crashed and left two rows registered; nobody enters. The clearing cut before
// each sync and after its end, with the items written back early: no slot outlives its quantity,
// and the next clearing leaves nothing pending.
TEST_F(EntryPowerCutTest, EveryCutOfAClearingLeavesEachSlotItsQuantity) {
    WriteState(false);
    std::vector<tStockItem> items = Items();
    items[0].PendingIssue = 2.0;
    items[1].PendingIssue = 1.0;
    WriteItems(items);
    WriteSlots({TestSlot("03", 1, "000000123", "201", 2), TestSlot("03", 2, "000000456", "201", 1)});
    int trials = 0;
    for (const std::string& kept : {std::string(), std::string("sk03.dta")}) {
        SCOPED_TRACE(kept.empty() ? "nothing written back early" : kept + " written back early");
        trials += SweepPowerCuts(folder, {}, [&](int cut) { return RunWithPowerCut("01", Plan(cut, kept), ClearOrphanedPending); },
                                 [&](int) {
                                     ExpectSlotsCovered();
                                     EXPECT_EQ(RunAs("01", ClearOrphanedPending), 0);
                                     for (const tStockItem& item : ReadItems())
                                         EXPECT_EQ(double(item.PendingIssue), 0.0) << item.ItemNo.Get();
                                     EXPECT_TRUE(TakenSlots().empty());
                                 });
    }
    RecordProperty("trials", trials);
}

}  // namespace
