#include "stock/price_list_editor.h"

#include "tests/runtime/other_holder.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "price_list_fixture.h"

#include <gtest/gtest.h>

namespace {

// The editor on list 005 of the data folder, shown with the keys the script queued.
void RunEditor(const std::string& number = "005", bool update = true) {
    TfSKCN& form = fSKCN();
    form.UpdateMode = update;
    form.OpenPriceList(number, "");
    form.ShowModal();
    form.CloseList();
}

TEST_F(PriceListTest, FindPriceTakesTheLargestBreakNotAboveTheQuantity) {
    // Item 1 has breaks from 0, 10 and 100; item 2 one row from 10; item 1 of 00200 a row that
    // another workstation appended unsorted, so it is found only by the scan of the tail.
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 10), PriceRow("00100", "000000001", 10, 9),
                              PriceRow("00100", "000000001", 100, 8), PriceRow("00100", "000000002", 10, 7),
                              PriceRow("00300", "000000009", 0, 1), PriceRow("00200", "000000001", 0, 4)});
    tOtherHolder other("skcn005.dta");
    ASSERT_TRUE(other.Held);
    TfSKCN& form = fSKCN();
    form.OpenPriceList("005", "");
    struct Case {
        const char* Warehouse;
        const char* Item;
        double Quantity, Price;
    };
    for (Case c : {Case{"00100", "000000001", 5, 10}, Case{"00100", "000000001", 10, 9},
                   Case{"00100", "000000001", 99, 9}, Case{"00100", "000000001", 500, 8},
                   Case{"00100", "000000001", -20, 9}, Case{"00100", "000000002", 5, 0},
                   Case{"00100", "000000002", 12, 7}, Case{"00200", "000000001", 1, 4},
                   Case{"00100", "000000009", 1, 0}})
        EXPECT_EQ(form.FindPrice(c.Warehouse, c.Item, c.Quantity), c.Price) << c.Warehouse << c.Item << " " << c.Quantity;
    form.CloseList();
    // Held elsewhere: nothing was rewritten, and the counter stays for a later open.
    EXPECT_EQ(ReadList("skcn005.dta").size(), 6u);
}

TEST_F(PriceListTest, DeletedRowsShowUntilTheCloseAndTheSortDropsThemWithPriceZeroRows) {
    // The starting row of a new list, a price-0 row and two live rows out of order.
    WriteList("skcn005.dta", {PriceRow("00000", "000000000", 0, 0), PriceRow("00100", "000000002", 0, 5),
                              PriceRow("00100", "000000001", 0, 0), PriceRow("00100", "000000001", 10, 3)});
    SetJob("SKCN005", "    1");
    tHeadless ui;
    SetMessageSink(&log);
    ui.Do([&] {
          // Sorted on the open: the starting row and the price-0 row are gone.
          EXPECT_EQ(fSKCN().RecordCount, 2);
      })
        .Key(vkF8)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("999999.00-")) << ui.Dump(); })
        .Key(vkEscape);
    RunEditor();
    EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000001/10/3"}));
    EXPECT_EQ(Job("SKCN005"), "");
    EXPECT_FALSE(std::filesystem::exists(Data("skcn005.idx")));
}

TEST_F(PriceListTest, ANewRowIsCheckedAgainstTheItemsAndSortedOnClose) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000002", 0, 5)});
    tHeadless ui;
    SetMessageSink(&log);
    auto type = [&](const std::string& text) -> tHeadless& { return ui.Key('A', ssCtrl).Text(text); };
    ui.Key(vkF4);
    type("00100").Key(vkDown);
    type("3").Key(vkDown);  // cancelled item: refused, back to the warehouse
    type("00100").Key(vkDown);
    type("9").Key(vkDown);  // unknown item
    type("00100").Key(vkDown);
    type("1").Key(vkDown);
    type("-2").Key(vkDown);  // negative quantity
    type("2").Key(vkDown);
    type("12.5").Key(vkF2).Key(vkEscape);
    RunEditor();
    EXPECT_TRUE(Logged("Položka 000000003 byla zrušena"_cp)) << ::testing::PrintToString(log.Log);
    EXPECT_TRUE(Logged("Položka 000000009 nenalezena"_cp));
    EXPECT_TRUE(Logged("Záporné množství"_cp)) << ::testing::PrintToString(log.Log);
    EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000001/2/12.5", "00100/000000002/0/5"}));
}

TEST_F(PriceListTest, AListAnotherWorkstationHoldsKeepsItsBytesOnClose) {
    std::vector<tPriceListRow> rows = {PriceRow("00100", "000000002", 0, 5), PriceRow("00100", "000000001", 0, 0)};
    WriteList("skcn005.dta", rows);
    std::string before = ReadBytes("skcn005.dta");
    tOtherHolder other("skcn005.dta");
    ASSERT_TRUE(other.Held);
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkEscape);
    RunEditor("005", false);
    EXPECT_EQ(ReadBytes("skcn005.dta"), before);
    other.Let();
    // A later open sorts it.
    ui.Key(vkEscape);
    RunEditor("005", false);
    EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000002/0/5"}));
}

TEST_F(PriceListTest, ReadingAListInOrderNeverRewritesIt) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 5), PriceRow("00100", "000000001", 10, 4)});
    auto stamp = std::filesystem::last_write_time(Data("skcn005.dta"));
    auto inode = [&] {
        struct stat st {};
        ::stat(Data("skcn005.dta").c_str(), &st);
        return st.st_ino;
    };
    auto before = inode();
    SetJob("SKCN005", "    3");  // a dated list of the number left it set
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkEscape);
    RunEditor("005", false);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(std::filesystem::last_write_time(Data("skcn005.dta")), stamp);
}

}  // namespace

namespace {

TEST_F(PriceListTest, EnterOnTheItemPicksItFromTheItemRegister) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000002", 0, 5)});
    tHeadless ui;
    SetMessageSink(&log);
    auto type = [&](const std::string& text) -> tHeadless& { return ui.Key('A', ssCtrl).Text(text); };
    ui.Key(vkF4);
    type("00200").Key(vkDown);
    type("1").Key(vkEnter).ExpectTop("fSK1").Key(vkHome).Key(vkDown).Key(vkEnter);  // 00100/000000002
    ui.Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit3"); });
    type("3").Key(vkDown);
    type("4").Key(vkF2).Key(vkEscape);
    RunEditor();
    EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000002/0/5", "00100/000000002/3/4"}))
        << ::testing::PrintToString(log.Log);
}

// An item number typed and left with Tab is taken as with Down, its item shown beside the
// editor; Shift+Tab goes back to it and Tab on again.
TEST_F(PriceListTest, AnItemNumberLeftWithTabIsTakenAndShiftTabGoesBack) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000002", 0, 5)});
    tHeadless ui;
    SetMessageSink(&log);
    auto type = [&](const std::string& text) -> tHeadless& { return ui.Key('A', ssCtrl).Text(text); };
    ui.Key(vkF4);
    type("00100").Key(vkTab);
    type("1").Key(vkTab).Do([&] {
        EXPECT_EQ(ui.FocusedControlName(), "Edit3");
        EXPECT_NE(Application().FindForm("fSK1Companion"), nullptr) << "the item beside the editor";
    });
    ui.Key(vkTab, ssShift).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit2"); });
    ui.Key(vkTab).Do([&] { EXPECT_EQ(ui.FocusedControlName(), "Edit3"); });
    type("2").Key(vkTab);
    type("12.5").Key(vkF2).Key(vkEscape);
    RunEditor();
    EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000001/2/12.5", "00100/000000002/0/5"}))
        << ::testing::PrintToString(log.Log);
}

// The item of the row being edited is shown beside the row editor on both screens: on the
// narrow one the card's first column of fields (prices, quantities, dates) stays in view with
// every field of the editor.
TEST_F(PriceListTest, TheItemCardStandsBesideTheRowEditorOnBothScreens) {
    for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
        std::string screen = std::to_string(columns) + " x " + std::to_string(rows);
        WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 5)});
        tHeadless ui(columns, rows);
        SetMessageSink(&log);
        ui.Key(vkSpace).Key(vkTab).Key(vkTab).Do([&] {
            ASSERT_NE(Application().FindForm("fSK1Companion"), nullptr) << screen;
            for (const char* text : {"Skl. cena", "Prod.cena1", "Posl.příj.", "Min.mn.", "Hřebík", "Sklad>    00100",
                                     "Čís.pol.> 000000001", "Množství", "[OK-F2]"})
                EXPECT_TRUE(ui.ScreenContains(Utf8ToCp1250(text))) << text << ", " << screen << "\n" << ui.Dump();
        });
        ui.Key(vkEscape).Key(vkEscape);
        RunEditor();
        EXPECT_TRUE(ui.ScriptDone()) << screen;
        EXPECT_EQ(Listed("skcn005.dta"), (std::vector<std::string>{"00100/000000001/0/5"})) << screen;
    }
}

}  // namespace
