// Rows of two workstations on one item: the stock check and the registration of a row run in
// one hold of "skmon.dta", and another user's movement is found wherever its slot stands.
#include "documents/rows_editor.h"

#include "entry_fixture.h"
#include "runtime/file_helpers.h"
#include "documents/posting.h"
#include "runtime/locks.h"
#include "tests/stock/lock_waits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Both signal-driven tests below install a hook into row saving that refers to signals local to
// the test body, which is why this fixture takes part in the teardown.
class RowsConflictTest : public tEntryTest {
protected:
    void TearDown() override {
        // Runs even when a body is left early, so no later row save can call a hook whose captured
        // signal is gone. It comes before the base teardown, while the fixture still stands.
        SetRowSaveHook(nullptr);
        tEntryTest::TearDown();
    }
};

// Another workstation's rows, as it left them in skmon.dta and on the items.
TEST_F(RowsConflictTest, OtherUsersMovementsDecideTheRow) {
    // The slots and the two pending totals describe the same movements from two sides, the monitor
    // file and the item record, so a new case has to set both to agree. With empty values only the
    // item number is entered, and the refusal is expected on the item itself.
    struct Case {
        std::string name;
        std::string kind;
        std::vector<tMovementSlot> slots;
        double pendingReceipt, pendingIssue;  // of item 123
        std::vector<tEditRow> ownRows;        // skr01.dta before (row 1 on 456 registered)
        std::string item;
        std::vector<std::string> values;
        std::string message;  // code page 1250
    };
    std::string name02 = UserName("02");
    tEditRow on456 = TestEditRow("000000456", 1, 5, 5);
    // With 10 pieces in stock and 3 pending for user 02, an issue of 8 gives 10 - 3 - 8 = -1 and
    // is refused with "1.00-", while an issue of 7 gives exactly 0 and passes. In the last case
    // the first slot belongs to this workstation and another item, so a search that stopped there
    // would miss user 02's receipt.
    std::vector<Case> cases = {
        {"others issue 3 of 10, an issue of 8", "201", {TestSlot("02", 1, "000000123", "201", 3)}, 0, 3, {}, "123",
         {"8"}, "Výdej do mínusu      1.00- ks  "_cp},
        {"others issue 3 of 10, an issue of 7", "201", {TestSlot("02", 1, "000000123", "201", 3)}, 0, 3, {}, "123",
         {"7"}, ""},
        {"a receipt while another user issues", "101", {TestSlot("02", 4, "000000123", "201", 2)}, 0, 2, {}, "123",
         {}, "Na položce 000000123 probíhá výdej - uživatel: 02 "_cp + name02},
        {"an issue while another user revalues", "201", {TestSlot("02", 1, "000000123", "301", 1)}, 33333, 33333, {},
         "123", {}, "Na položce 000000123 probíhá přecenění - uživatel: 02 "_cp + name02},
        {"the own slot stands first", "201",
         {TestSlot("01", 1, "000000456", "201", 1), TestSlot("02", 1, "000000123", "101", 4)}, 4, 0, {on456}, "123", {},
         "Na položce 000000123 probíhá příjem - uživatel: 02 "_cp + name02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Log.clear();
        // Average prices matter here: they refuse an issue below zero, which fixed prices let
        // through.
        WriteState(true);
        std::vector<tStockItem> items = Items();
        items[0].PendingReceipt = c.pendingReceipt;
        items[0].PendingIssue = c.pendingIssue;
        // Row 1 of the own document already issues 1 piece of 456, so the item's pending issue has
        // to match that row and its slot.
        if (!c.ownRows.empty()) items[1].PendingIssue = 1.0;
        WriteItems(items);
        WriteSlots(c.slots);
        tHeadless ui;
        SetMessageSink(&log);
        IntoRows(ui);
        EnterRow(ui, c.item, c.values);
        // A refused row leaves its editor open, which takes one more Escape than a saved row
        // before the rows can be left.
        if (!c.message.empty()) ui.Key(vkEscape);
        ui.Key(vkEscape);
        if (!c.ownRows.empty()) WriteEditRows(c.ownRows);
        tDocHeader header = Document(c.kind, c.kind == "201" ? "00003" : "00001");
        // Header and own rows are put into the work files and opened from there, because the last
        // case continues a document that already has a row. The keys queued above are played only
        // once the header is edited.
        WriteBytes(HeaderWorkFile("01"), BytesOf(header));
        TfPVH& form = fPVH();
        ASSERT_TRUE(form.OpenHeader());
        form.EditHeader();
        form.CloseList();
        EXPECT_TRUE(ui.ScriptDone());
        if (c.message.empty()) {
            EXPECT_EQ(Warnings(), "");
            // The 7 is the quantity of the only accepted case: 3 pending before, 10 after. Another
            // accepted case with a different quantity would need its own figure.
            EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingIssue, c.pendingIssue + 7);
        } else {
            // Only the first warning counts. The empty log is tested first because front() on an
            // empty vector is undefined.
            EXPECT_EQ(log.Log.empty() ? "" : log.Log.front(), "warning: " + c.message);
            EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingReceipt, c.pendingReceipt);
            EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingIssue, c.pendingIssue);
        }
    }
}

// Two workstations issue 6 of the 10 pieces at once: the second waits for the first one's
// registration and then sees it.
TEST_F(RowsConflictTest, TwoIssuesAtOnceAreCheckedOneAfterTheOther) {
    struct Case {
        bool average;
        std::string message;  // of the second workstation
        double pendingIssue;
    };
    // At average prices the second issue would leave 10 - 6 - 6 = -2, so it is refused and only
    // the first 6 stay pending. At fixed prices it is accepted, and 6 + 6 = 12 are pending.
    for (const Case& c : std::vector<Case>{{true, "Výdej do mínusu      2.00- ks  ", 6}, {false, "", 12}}) {
        SCOPED_TRACE(c.average ? "average prices" : "fixed prices");
        WriteState(c.average);
        WriteItems(Items());
        // Slots and rows left by the first round would otherwise count as movements in the second.
        DeleteFiles(DataPath("skmon.dta"));
        DeleteFiles(DataPath(RowsWorkFile("02")));
        // "ready" tells this workstation that the other has typed its quantity; "go" tells the
        // other that a row save is under way here. Both must exist before the other workstation
        // starts, since its code refers to them.
        tSignal ready, go;
        std::string expected = Utf8ToCp1250(c.message);
        pid_t other = StartWorkstation("02", [&] {
            tHeadless ui;
            tRecordingMessages messages;
            SetMessageSink(&messages);
            IntoRows(ui).Key(vkEnter);
            Type(ui, "123").Key(vkDown);
            // The 6 is typed but its field not yet left, so the row is still unchecked when the
            // other side is told to begin.
            Type(ui, "6").Do([&] {
                ready.Raise();
                go.Wait(20000);
            });
            // How many Escapes are needed depends on whether the row was refused, which is known
            // only after the wait for the lock, so they are queued from the callback.
            ui.Key(vkDown).Do([&] {
                WhenLockWaitsEnd(ui, [&] {
                    if (ui.ActiveFormName() == "fPVREditor") ui.Key(vkEscape);  // refused: open again
                    ui.Key(vkEscape);
                });
            });
            EnterNewDocument(Document("201", "00003"));
            std::string first = messages.Log.empty() ? "" : messages.Log.front();
            // The other workstation is a separate process, so its findings are reported by an
            // exception, carrying the first warning, instead of by an expectation.
            if (!ui.ScriptDone() || (expected.empty() ? !messages.Log.empty() : first != "warning: " + expected))
                throw std::runtime_error(first);
        });
        ASSERT_TRUE(ready.Wait(20000));
        // Raising "go" from inside the save, not before it, makes the second check fall into the
        // first row's hold of the file.
        SetRowSaveHook([&](tRowSavePoint, int) {
            go.Raise();
            ::usleep(300000);  // the other workstation now waits for "skmon.dta"
        });
        tHeadless ui;
        SetMessageSink(&log);
        EnterRow(IntoRows(ui), "123", {"6"}).Key(vkEscape);
        Enter(ui, Document("201", "00003"));
        SetRowSaveHook(nullptr);
        // The other workstation must have ended before the item is read, or its registration might
        // not be in the file yet.
        EXPECT_TRUE(Finished(other));
        EXPECT_DOUBLE_EQ(ReadItem("000000123").PendingIssue, c.pendingIssue);
    }
}

// Another workstation posts an issue of the item while this one saves a row of it: the
// posting's item write waits for the row's registration, and neither is lost.
TEST_F(RowsConflictTest, APostingOfTheItemWaitsForARowBeingSaved) {
    WriteState(true);
    std::vector<tStockItem> items = Items();
    items[0].PendingIssue = 3.0;
    WriteItems(items);
    // User 02's slot, pending issue, header and row all tell of one issue: 3 pieces at 12.50,
    // amount 37.50. The posting works from these files without any keys.
    WriteSlots({TestSlot("02", 1, "000000123", "201", 3)});
    tDocHeader posted = Document("201", "00003");
    posted.DocNo.Set("VY0011");
    posted.DocDate.Set("150124");
    posted.Amount = 37.5;
    posted.RowCount = 1;
    WriteBytes(HeaderWorkFile("02"), BytesOf(posted));
    WriteEditRows({TestEditRow("000000123", 3, 12.5, 37.5)}, "02");
    tSignal go;
    pid_t other = StartWorkstation("02", [&] {
        // Posting before the row save began would test nothing about the wait, so a missing signal
        // ends this workstation with an error.
        if (!go.Wait(20000)) throw std::runtime_error("never told");
        tWarehouseState state{};
        if (!ReadWarehouseState(state)) throw std::runtime_error("no state");
        gAveragePrices = true;
        tNumberSnapshot snapshot = SnapshotOf(state);
        if (PostDocument(snapshot).Outcome != tPostOutcome::Posted) throw std::runtime_error("not posted");
    });
    SetRowSaveHook([&](tRowSavePoint, int) {
        go.Raise();
        ::usleep(300000);  // the posting now waits for "skmon.dta"
    });
    tHeadless ui;
    SetMessageSink(&log);
    EnterRow(IntoRows(ui), "123", {"4"}).Key(vkEscape);
    Enter(ui, Document("201", "00003"));
    SetRowSaveHook(nullptr);
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(Warnings(), "");
    tStockItem item = ReadItem("000000123");
    // Posting leaves 10 - 3 = 7 pieces worth 125 - 37.5 = 87.5, and the pending issue goes 3 + 4 -
    // 3 = 4. A row save writing back an old item would restore the 10 pieces; a posting doing so
    // would lose the 4 pending.
    EXPECT_DOUBLE_EQ(item.Quantity, 7);
    EXPECT_DOUBLE_EQ(item.Value, 87.5);
    EXPECT_DOUBLE_EQ(item.PendingIssue, 4);
    EXPECT_DOUBLE_EQ(item.PendingReceipt, 0);
    std::vector<tMovementSlot> slots = TakenSlots();
    // Posting has freed user 02's slot, so just this workstation's row remains. The size is
    // asserted because the next lines index the vector.
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].User.Get(), "01");
    EXPECT_DOUBLE_EQ(slots[0].Quantity, 4);
}

}  // namespace
