/*
 * Registers the pending quantities of document rows in the slots of skmon.dta and carries them
 * into the items of sk03.dta. Call fills the form's own slot and runs UpdateMovementMonitor under
 * the monitor's lock: mode 1 registers a row, mode 2 releases it, and mode 3 looks for a conflict
 * and answers in OwnSlot.User. The form has to be opened before Call and closed afterwards. Modes
 * 1 and 2 are judged from the files, and the last two tests set a second process against the first
 * to check waiting and refused saves.
 */
#include "stock/item_register.h"

#include "tests/runtime/workstations.h"
#include "framework/warehouse_state.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "stock_fixture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

class ItemMonitorTest : public tStockTest {
protected:
    void SetUp() override {
        tStockTest::SetUp();
        // Value-initialised, so the bytes of the fields not set below are zero when the whole
        // structure is written out raw.
        tWarehouseState state{};
        state.ClosingNo.Set("001");
        state.Valuation.Set(" ");
        WriteBytes("sk02.dta", std::string(reinterpret_cast<const char*>(&state), sizeof state));
        WriteItems({TestItem("00100", "000000001", "A"), TestItem("00100", "000000002", "B")});
    }
    static void Call(TfSK& form, const std::string& user, int row, const std::string& item, const std::string& kind,
                     double quantity, int mode) {
        // The slot is filled anew for each call, because mode 3 overwrites User with its answer.
        form.OwnSlot.User.Set(user);
        form.OwnSlot.Row = row;
        form.OwnSlot.Warehouse.Set("00100");
        form.OwnSlot.ItemNo.Set(item);
        form.OwnSlot.Kind.Set(kind);
        form.OwnSlot.Quantity = quantity;
        // Held until Call returns, so that reading and changing the slots is one step for other
        // workstations.
        tFileLock lock(DataPath("skmon.dta"), "W");
        form.UpdateMovementMonitor(mode);
    }
    std::vector<tMovementSlot> TakenSlots() {
        std::string bytes = ReadBytes("skmon.dta");
        std::vector<tMovementSlot> taken;
        // A slot is taken when its warehouse is not blank, whatever its quantity. An incomplete
        // record at the end of the file is left out by the loop's bound.
        for (std::size_t at = 0; at + sizeof(tMovementSlot) <= bytes.size(); at += sizeof(tMovementSlot)) {
            tMovementSlot slot;
            // Copied out because the bytes of a string need not be aligned for the structure.
            std::memcpy(&slot, bytes.data() + at, sizeof slot);
            if (slot.Warehouse.Get() != "     ") taken.push_back(slot);
        }
        return taken;
    }
};

TEST_F(ItemMonitorTest, RowsMoveThePendingQuantitiesOfTheirItems) {
    tHeadless ui;
    SetMessageSink(&log);
    TfSK& form = fSK();
    form.OpenItemRegister();
    struct Step {
        std::string user;
        int row;
        std::string item, kind;
        double quantity;
        int mode;
        double receiptA, issueA, receiptB;  // pending fields afterwards
        std::size_t slots;
    };
    const double r = kRevaluationPending;
    // The steps build on each other. Kind 100 fills the pending receipt, 200 the pending issue,
    // and 300 puts the marker r into both. A second call for the same user and row replaces the
    // first: 3 and then 4 leave 4, not 7. Taking the revaluation back clears the receipt of 6 from
    // user 03 too, though that user's slot stays taken.
    std::vector<Step> steps = {
        {"01", 5, "000000001", "100", 3, 1, 3, 0, 0, 1},
        {"01", 5, "000000001", "100", 4, 1, 4, 0, 0, 1},   // the old registration is taken back
        {"01", 5, "000000002", "100", 4, 1, 4 - 4, 0, 4, 1},  // to item B in one call
        {"02", 1, "000000001", "200", 2, 1, 0, 2, 4, 2},
        {"01", 5, "000000002", "100", 0, 1, 0, 2, 0, 1},   // zero frees the slot
        {"03", 1, "000000001", "100", 6, 1, 6, 2, 0, 2},
        {"04", 1, "000000001", "300", 1, 1, r, r, 0, 3},   // revaluation
        {"04", 1, "000000001", "300", 0, 1, 0, 0, 0, 2},   // taken back: 0 whatever was pending
        {"02", 1, "000000001", "200", 0, 2, 0, 0, 0, 1},   // a release leaves the item alone
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        Call(form, s.user, s.row, s.item, s.kind, s.quantity, s.mode);
        std::vector<tStockItem> items = ReadItems();
        EXPECT_DOUBLE_EQ(items[0].PendingReceipt, s.receiptA) << "step " << i;
        EXPECT_DOUBLE_EQ(items[0].PendingIssue, s.issueA) << "step " << i;
        EXPECT_DOUBLE_EQ(items[1].PendingReceipt, s.receiptB) << "step " << i;
        EXPECT_EQ(TakenSlots().size(), s.slots) << "step " << i;
    }
    // Compares the stored bytes, since a comparison of numbers would also accept a negative zero
    // or a tiny remainder. The temporary vector lives until the end of the expression, long enough
    // for the copy.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ReadItems()[0].PendingReceipt), 6), std::string(6, '\0'));
    form.CloseList();
}

TEST_F(ItemMonitorTest, ModeThreeFindsConflictsButNotTwoIssues) {
    tHeadless ui;
    SetMessageSink(&log);
    TfSK& form = fSK();
    form.OpenItemRegister();
    Call(form, "02", 1, "000000001", "200", 2, 1);
    struct Case {
        std::string user, item, kind, found;
    };
    // "$$" means no conflict, otherwise the answer is the user in the way. Against the registered
    // issue of item 1 another issue passes, while a receipt or a revaluation does not. In the last
    // case user 02 asks with a row that already has a slot, and finds itself although the item
    // differs.
    for (const Case& c : std::vector<Case>{{"01", "000000001", "200", "$$"},
                                           {"01", "000000001", "100", "02"},
                                           {"01", "000000001", "300", "02"},
                                           {"01", "000000002", "100", "$$"},
                                           {"02", "000000002", "200", "02"}}) {  // its own row
        Call(form, c.user, 1, c.item, c.kind, 1, 3);
        EXPECT_EQ(form.OwnSlot.User.Get(), c.found) << c.user << " " << c.item << " " << c.kind;
    }
    form.CloseList();
}

// All 999 slots taken: the registering workstation waits without holding the monitor, and
// goes on once another workstation frees a slot.
TEST_F(ItemMonitorTest, AFullTableWaitsWithoutBlockingTheOthers) {
    std::string full;
    for (int i = 1; i <= 999; ++i) {
        tMovementSlot slot;
        slot.User.Set("01");
        slot.Row = i;
        slot.Warehouse.Set("00100");
        slot.ItemNo.Set("000000002");
        slot.Kind.Set("200");
        slot.Quantity = 0.0;
        full += std::string(reinterpret_cast<const char*>(&slot), sizeof slot);
    }
    WriteBytes("skmon.dta", full);
    // Made before the second process starts, so that both sides can use it.
    tSignal done;
    pid_t b = StartWorkstation("02", [&] {
        TfSK& form = fSK();
        form.OpenItemRegister();
        Call(form, "02", 1, "000000001", "100", 3, 1);
        form.CloseList();
        done.Raise();
    });
    EXPECT_FALSE(done.Wait(500)) << "no free slot yet";
    {
        // Getting this lock at all shows that the waiting workstation does not hold it. The block
        // ends before the wait below, because the other side needs the lock to take the freed
        // slot.
        tFileLock lock(DataPath("skmon.dta"), "W");
        std::string bytes = ReadBytes("skmon.dta");
        tMovementSlot free;
        free.User.Set("  ");
        free.Row = 0;
        free.Warehouse.Set("     ");
        free.ItemNo.Set("         ");
        free.Kind.Set("   ");
        free.Quantity = 0.0;
        // Index 500 is the 501st slot, in the middle of the table, so looking at the first or last
        // slot alone would not find it.
        bytes.replace(500 * sizeof free, sizeof free, std::string(reinterpret_cast<const char*>(&free), sizeof free));
        WriteBytes("skmon.dta", bytes);
    }
    EXPECT_TRUE(done.Wait(3000));
    EXPECT_TRUE(Finished(b));
    EXPECT_DOUBLE_EQ(ReadItems()[0].PendingReceipt, 3);
}

// The other workstation's editor began from the item before the row was registered: its save
// is refused, and the pending quantity stays.
TEST_F(ItemMonitorTest, ARowRegisteredDuringAnEditLosesNothing) {
    // Priced items: F2 checks the price as Tab through it would.
    std::vector<tStockItem> items = {TestItem("00100", "000000001", "A"), TestItem("00100", "000000002", "B")};
    for (tStockItem& item : items) item.Price = 1.0;
    WriteItems(items);
    // The two signals fix the order: the editor opens, this process registers the row, and only
    // then does the editor go on to save.
    tSignal editing, registered;
    pid_t b = StartWorkstation("02", [&] {
        tHeadless ui;
        TfSK& form = fSK();
        form.OpenItemRegister();
        form.EditMode = true;
        bool refused = false;
        // Runs inside the open editor and keeps it there until the row is registered or 20 seconds
        // have passed.
        ui.Key(vkSpace).Do([&] {
            editing.Raise();
            registered.Wait(20000);
        });
        ui.Text("x").Key(vkF2).Do([&] { refused = ui.ScreenContains(kChangedByOtherUser); }).Key(vkEnter);
        ui.Key(vkEscape);
        form.ShowModal();
        form.CloseList();
        // A failed expectation in this process would not reach the parent's test result, so the
        // failure leaves as an exception that carries the screen.
        if (!refused) throw std::runtime_error(ui.Dump());
    });
    ASSERT_TRUE(editing.Wait(20000));
    tHeadless ui;
    SetMessageSink(&log);
    TfSK& form = fSK();
    form.OpenItemRegister();
    Call(form, "01", 1, "000000002", "100", 3, 1);
    form.CloseList();
    registered.Raise();
    EXPECT_TRUE(Finished(b));
    EXPECT_DOUBLE_EQ(ReadItems()[1].PendingReceipt, 3);
}

}  // namespace
