// Reservations as the item register shows them: the reserved column and F6.
#include "stock/reservations.h"

#include "groups_fixture.h"
#include "platform/ui/headless.h"
#include "stock/item_fields.h"
#include "stock/item_register.h"

#include <gtest/gtest.h>

namespace {

// Builds a record whose text fields are padded to full width, 20 characters for the name and 50
// for the recipient. The date is year, month, day, so the default 261231 is 31 December 2026.
tReservation Reservation(const std::string& warehouse, const std::string& item, double quantity,
                         const std::string& until = "261231") {
    tReservation r{};
    r.Warehouse.Set(warehouse);
    r.ItemNo.Set(item);
    r.Name.Set(PadStr("Rezervováno"_cp, "L", " ", 20));
    r.Quantity = quantity;
    r.Until.Set(until);
    r.Time.Set("000000");
    r.ForWhom.Set(Spaces(50));
    return r;
}

class ReservationsTest : public tReportTest {
protected:
    // The SKREZERV parameter and the two items must be in place before a test opens the register,
    // since RunRegister opens it on whatever the folder holds then.
    void SetUp() override {
        tReportTest::SetUp();
        SetJob("SKREZERV", "A");
        WriteItems({TestItem("00100", "000000001", "Hora", 10), TestItem("00100", "000000002", "Čáp"_cp, 10)});
    }
    void WriteReservations(const std::vector<tReservation>& records) { WriteBytes("skrez.dta", RecordsBytes(records)); }
    std::vector<tReservation> Reservations(const std::string& name = "skrez.dta") {
        return RecordsOf<tReservation>(ReadBytes(name));
    }
    // The register's reserved column of list position n, as the list shows it.
    static std::string ReservedColumn(int n) {
        TfSK& form = fSK();
        // Called for its side effect: composing row n fills ColumnText, and the reserved quantity
        // is then read from column 7. The array holds the row composed last, so the two lines
        // belong together.
        form.RowText(n);
        return TrimLeftBlanks(form.ColumnText[7]);
    }
    // Formats the expected number with the register's own picture for its value field, so the
    // tests compare quantities without repeating widths or decimals. Blanks on the left are cut
    // here as in ReservedColumn.
    static std::string Shown(double quantity) {
        return TrimLeftBlanks(FormatPic(fSK().FieldDescriptors.Field(kFieldValue).Picture, quantity));
    }
    // ShowModal plays the keys queued on the headless screen, so a test must queue its whole
    // script, including the Escapes that leave the register, before calling this.
    void RunRegister() {
        TfSK& form = fSK();
        form.OpenItemRegister();
        form.EditMode = true;
        form.ShowModal();
        form.CloseList();
    }
};

TEST_F(ReservationsTest, F4ProposesTheItemAndSpaceCompletesIt) {
    tHeadless ui;
    SetMessageSink(&log);
    std::string proposed;
    // The row is captured straight after F4, before Space opens the details, so it shows what the
    // new reservation proposes by itself.
    ui.Key(vkHome).Key(vkF6).ExpectTop("fRezervace").Key(vkF4).Do([&] {
        proposed = fRezervace().RowText(fRezervace().CurrentRecord);
    });
    // Ctrl+A selects what the field already holds, so the typed text replaces it. The date goes in
    // as 31.12.26 and is expected in the record as 261231.
    ui.Key(vkSpace).Click("Edit4").Key('A', ssCtrl).Text("5").Click("Edit5").Key('A', ssCtrl).Text("31.12.26");
    ui.Key(vkF2).Key(vkEscape).Do([&] { EXPECT_EQ(ReservedColumn(1), Shown(5)); }).Key(vkEscape);
    RunRegister();
    // 36 characters cover the warehouse (5), a blank, the number (9), a blank and the name padded
    // to 20.
    EXPECT_EQ(proposed.substr(0, 36), "00100 000000001 Hora                ") << proposed;
    std::vector<tReservation> records = Reservations();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Until.Get(), "261231");
    ExpectGolden(ReadBytes("skrez.dta"), "stock/reservation_record.bin");
}

TEST_F(ReservationsTest, QuantitiesAddUpAndF8LeavesASlotForTheNextF4) {
    // The first two records belong to one item and must add up to 3 + 4.5 = 7.5. The third names
    // an item missing from the item file, and its sum is still kept.
    WriteReservations({Reservation("00100", "000000001", 3), Reservation("00100", "000000001", 4.5),
                       Reservation("00999", "000000777", 1)});
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkHome).Do([&] {
        EXPECT_EQ(ReservedColumn(1), Shown(7.5));
        EXPECT_EQ(ReservedColumn(2), "");
        EXPECT_EQ(fSK().Reservations().ReservedQuantity("00999", "000000777"), 1) << "an item that does not exist";
    });
    // The second item's F6: the list starts at the first reservation, F8 frees it, F4 takes it.
    ui.Key(vkDown).Key(vkF6).Do([&] { EXPECT_EQ(fRezervace().CurrentRecord, 1); }).Key(vkF8).Do([&] {
        EXPECT_TRUE(IsFreeReservation(Reservations()[0]));
        EXPECT_EQ(fRezervace().RowText(1).substr(0, 16), Spaces(16)) << "a free slot shows blanks";
    });
    // Freeing the first record takes its 3 away from item 1 and leaves 4.5. F4 then writes the
    // second item into that slot, and Escape leaves it there.
    ui.Key(vkF4).Key(vkEscape).Do([&] { EXPECT_EQ(ReservedColumn(1), Shown(4.5)); }).Key(vkEscape);
    RunRegister();
    std::vector<tReservation> records = Reservations();
    // Still three records: the freed slot was used again and nothing was appended.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].ItemNo.Get(), "000000002");
    EXPECT_EQ(records[0].Name.Get(), PadStr("Čáp"_cp, "L", " ", 20));
    // F4 alone stores the reservation, with no quantity until someone enters one.
    EXPECT_EQ(static_cast<double>(records[0].Quantity), 0);
}

TEST_F(ReservationsTest, CtrlF8ClearsWhatExpiredBeforeToday) {
    // With the clock at 15 March 2026, the 14th has expired, while the 15th (today) and the 16th
    // stay. A blank date is cleared too, so quantities 1, 2, 4, 8 end as 0, 2, 0, 8.
    WriteReservations({Reservation("00100", "000000001", 1, "260314"), Reservation("00100", "000000001", 2, "260315"),
                       Reservation("00100", "000000001", 4, "      "), Reservation("00100", "000000001", 8, "260316")});
    tHeadless ui;
    ui.Clock.SetNow({2026, 3, 15, 9, 0, 0, 0});
    ui.Key(vkF6).Key(vkF8, ssCtrl).Key('A').Key(vkEscape).Key(vkEscape);
    RunRegister();
    std::vector<double> left;
    for (const tReservation& r : Reservations()) left.push_back(IsFreeReservation(r) ? 0 : static_cast<double>(r.Quantity));
    EXPECT_EQ(left, (std::vector<double>{0, 2, 0, 8}));
}

TEST_F(ReservationsTest, TheSecondRegisterOnTheCentralItemsReadsTheCentralReservations) {
    std::ofstream(folder / "sk04c.wrk", std::ios::binary) << ReadBytes("sk03.dta");
    std::ofstream(folder / "skrezc.wrk", std::ios::binary)
        << RecordsBytes(std::vector<tReservation>{Reservation("00100", "000000002", 6)});
    // The same item gets 1 in the data folder and 6 in the work file, so the sum tells which file
    // a register has read.
    WriteReservations({Reservation("00100", "000000002", 1)});
    TfSK& second = fSK1();
    second.OpenItemRegister("=sk04c.wrk");
    EXPECT_EQ(second.Reservations().ReservedQuantity("00100", "000000002"), 6);
    // The second register has a reservations form of its own. Sharing one would let the first
    // register's opening and closing disturb its file and sums.
    EXPECT_EQ(&second.Reservations(), &fRezervace_2());
    // Both registers at once, each on its own reservations.
    fSK().OpenItemRegister();
    EXPECT_EQ(fSK().Reservations().ReservedQuantity("00100", "000000002"), 1);
    fSK().CloseList();
    // The sums are read again after the first register has closed, which works only if that
    // closing left the second one's file open.
    second.Reservations().ReadReservedSums();
    EXPECT_EQ(second.Reservations().ReservedQuantity("00100", "000000002"), 6) << "still open";
    second.CloseList();
}

}  // namespace
