// Two workstations adding a reservation at the same moment: each takes a slot of its own.
#include "stock/reservations.h"

#include "groups_fixture.h"
#include "lock_waits.h"
#include "platform/ui/headless.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The race is real only if both workstations stand in their own open reservation list before
// either adds, so each test process reports ready and then waits for its own go signal.
class ReservationsRaceTest : public tStockTest {
protected:
    pid_t AddAtOnce(const std::string& user, const std::string& item, tSignal& ready, tSignal& go) {
        return StartWorkstation(user, [&, item] {
            tHeadless ui;
            tRecordingMessages messages;
            SetMessageSink(&messages);
            ui.Do([&] {
                // Queued ahead of ShowModal, this step runs once the form is up. Raising the
                // signal here, not before the form opens, keeps start-up time out of the race.
                ready.Raise();
                go.Wait(20000);
            });
            // Escape waits until the lock waits triggered by F4 are over; pressed earlier it could
            // cut off the very wait the test is about.
            ui.Key(vkF4).Do([&] { WhenLockWaitsEnd(ui, [&] { ui.Key(vkEscape); }); });
            TfRezervace& form = fRezervace();
            form.OpenReservations("skrez.dta");
            form.ItemWarehouse = "00100";
            form.ItemNo = item;
            form.ItemName = "Z";
            form.ShowModal();
            form.CloseList();
        });
    }
};

TEST_F(ReservationsRaceTest, TwoNewReservationsAtOnceTakeTwoSlots) {
    tReservation used{}, free{};
    used.Warehouse.Set("00100");
    used.ItemNo.Set("000000009");
    // Zeros in both key fields make a free slot, which only one of the two additions can take.
    free.Warehouse.Set("00000");
    free.ItemNo.Set("000000000");
    WriteBytes("skrez.dta", RecordsBytes(std::vector<tReservation>{used, free}));
    tSignal readyA, readyB, goA, goB;
    pid_t a = AddAtOnce("02", "000000001", readyA, goA);
    pid_t b = AddAtOnce("03", "000000002", readyB, goB);
    ASSERT_TRUE(readyA.Wait(20000));
    ASSERT_TRUE(readyB.Wait(20000));
    goA.Raise();
    goB.Raise();
    EXPECT_TRUE(Finished(a));
    EXPECT_TRUE(Finished(b));
    std::set<std::string> items;
    for (const tReservation& r : RecordsOf<tReservation>(ReadBytes("skrez.dta"))) items.insert(r.ItemNo.Get());
    EXPECT_EQ(items, (std::set<std::string>{"000000009", "000000001", "000000002"}));
    // Two records become three: one addition reuses the free slot and the other is appended. The
    // set above drops duplicates, so only the size shows that nothing was written twice.
    EXPECT_EQ(ReadBytes("skrez.dta").size(), 3 * sizeof(tReservation));
}

}  // namespace
