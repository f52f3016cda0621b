/*
 * Plays scripted keys and clicks into the item register on a headless screen and checks what they
 * leave in the item file or on the form. A script is queued on tHeadless first and runs only when
 * RunRegister shows the form, so the Do blocks run in the middle of it and reach the form through
 * fSK(). Each script has to end with the keys that close the form, as RunRegister returns only
 * then. The checks of the file follow that return.
 */
#include "stock/item_register.h"

#include "platform/ui/headless.h"
#include "register_fixture.h"
#include "runtime/settings.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

namespace {

class ItemRegisterActionsTest : public ItemRegisterTest {
protected:
    // Opens fSK on sk03.dta, runs the script and closes it.
    void RunRegister(tHeadless& ui, bool renumbering = false) {
        TfSK& form = fSK();
        form.OpenItemRegister();
        form.EditMode = true;
        form.RenumberMode = renumbering;
        form.ShowModal();
        // The form outlives this run, so the mode is put back lest it carry over into the next
        // one.
        form.RenumberMode = false;
        form.CloseList();
        (void)ui;
    }
};

TEST_F(ItemRegisterActionsTest, EuroConversionNeedsCtrlClickByAnAdministrator) {
    struct Case {
        double rate;
        std::string admins;
        double price, sales1, value;
        bool converted;
    };
    // A rate of 25 divides the amounts: 100 becomes 4, 99.99 becomes 3.9996 and 300 becomes 12. A
    // rate of 0 leaves them alone but still ends with the OK message. An empty list of
    // administrators allows the conversion; a list with only "05" disables it here.
    for (const Case& c : std::vector<Case>{{0, "01", 100.0, 99.99, 300.0, true},
                                           {25, "", 4.0, 3.9996, 12.0, true},
                                           {25, "05", 100.0, 99.99, 300.0, false}}) {
        tStockItem item = TestItem("00100", "000000001", "Hora", 3);
        item.Price = 100.0;
        item.SalesPrice1 = 99.99;
        item.Value = 300.0;
        WriteItems({item});
        gEuroRate = c.rate;
        gRestrictionAdmins = c.admins;
        // The log is shared by the cases; an OK left from an earlier one would fail the third,
        // which expects none.
        log.Log.clear();
        tHeadless ui;
        SetMessageSink(&log);
        bool enabled = false;
        ui.Click("sgRol", tMouseButton::Right, ssCtrl).Do([&] { enabled = fSK().A1.Enabled; });
        ui.Key(vkF10).Key(vkEnter).Key(vkEscape);
        // A disabled conversion leaves Enter to the first enabled entry, the stock of groups,
        // whose question took the Esc.
        if (!c.converted) ui.Key(vkEscape);
        RunRegister(ui);
        EXPECT_EQ(enabled, c.converted) << c.admins;
        tStockItem after = ReadItems()[0];
        EXPECT_NEAR(after.Price, c.price, 1e-9) << c.rate;
        EXPECT_NEAR(after.SalesPrice1, c.sales1, 1e-9) << c.rate;
        EXPECT_NEAR(after.Value, c.value, 1e-9) << c.rate;
        EXPECT_EQ(Logged("message: OK"), c.converted) << c.rate;
    }
}

TEST_F(ItemRegisterActionsTest, VatNumbersChangeOnMarkedItemsAndANumberAboveTwoAsksAgain) {
    tStockItem one = TestItem("00100", "000000001", "A");
    one.VatRateNo.Set("01");
    tStockItem other = TestItem("00100", "000000002", "B");
    other.VatRateNo.Set("00");
    tStockItem unmarked = TestItem("00100", "000000003", "C");
    unmarked.VatRateNo.Set("01");
    WriteItems({one, other, unmarked});
    tHeadless ui;
    SetMessageSink(&log);
    // Marks A and B, then opens the question for the old and the new number.
    ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkF9);
    Type(ui, "1").Key(vkDown);
    Type(ui, "3").Key(vkF2).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fDotazy") << "3 is asked again"; });
    Type(ui, "1").Key(vkDown);
    Type(ui, "2").Key(vkF2).Key(vkEscape);
    RunRegister(ui);
    std::vector<tStockItem> items = ReadItems();
    // Only A is both marked and holds the old number 1. B is marked but holds 00, and C holds 01
    // but is not marked.
    EXPECT_EQ(items[0].VatRateNo.Get(), "02");
    EXPECT_EQ(items[1].VatRateNo.Get(), "00");
    EXPECT_EQ(items[2].VatRateNo.Get(), "01");
}

TEST_F(ItemRegisterActionsTest, WarehouseRenumberingSkipsNumbersTheTargetHolds) {
    WriteItems({TestItem("00100", "000000001", "A"), TestItem("00100", "000000002", "B"),
                TestItem("00100", "000000003", "Pohyb", 0, "A"), TestItem("00200", "000000002", "Tam")});
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkHome).Key(vkF8);
    Type(ui, "00200").Key(vkF2);
    RunRegister(ui, true);
    // Number 1 moves to 00200. Number 2 stays because the target already has one, and number 3,
    // written with the mark "A", stays although its number is free there.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000002", "00100000000003", "00200000000001",
                                                "00200000000002"}));
    EXPECT_TRUE(Logged("00200/000000002"));
}

// 1 x 1 pixel, 24 bits.
std::string TinyBmp() {
    std::string bmp = "BM";
    // Writes the low byte first whatever the byte order of the machine, as the BMP format
    // requires.
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto le16 = [&](uint16_t v) {
        bmp += static_cast<char>(v & 0xFF);
        bmp += static_cast<char>(v >> 8);
    };
    // The size of 58 is 54 bytes of headers and 4 of pixels: one row of three colour bytes, padded
    // to a multiple of four.
    le32(58), le32(0), le32(54), le32(40), le32(1), le32(1), le16(1), le16(24), le32(0), le32(4), le32(0), le32(0),
        le32(0), le32(0);
    // The length is given because the literal begins with a zero byte and would otherwise end up
    // empty.
    bmp += std::string("\x00\x00\xff\x00", 4);
    return bmp;
}

TEST_F(ItemRegisterActionsTest, ThePictureIsTheBmpOfTheLastEightDigits) {
    WriteItems({TestItem("00100", "012345678", "S obrázkem"_cp), TestItem("00100", "012345679", "Krátký"_cp)});
    // The name drops the first of the nine digits: 012345678 looks for 12345678.bmp.
    WriteBytes("12345678.bmp", TinyBmp());
    WriteBytes("12345679.bmp", "BM");
    tHeadless ui;
    SetMessageSink(&log);
    // Both start as the opposite of what is expected, so a block that never ran fails the test.
    bool first = false, second = true;
    ui.Key(vkHome).Do([&] { first = fSK().Panel.Visible; });
    ui.Key(vkDown).Do([&] { second = fSK().Panel.Visible; }).Key(vkEscape);
    RunRegister(ui);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second) << "a file under 3 bytes hides the picture";
}

TEST_F(ItemRegisterActionsTest, AnotherWorkstationsItemShowsAfterFiveSeconds) {
    WriteItems({TestItem("00100", "000000001", "Hora")});
    tHeadless ui;
    SetMessageSink(&log);
    ui.Do([&] {
        WriteBytes("sk03.dta", ReadBytes("sk03.dta") + ItemBytes(TestItem("00100", "000000009", "Cizí"_cp)));
        SetJob("SK03", "    1");
    });
    // The two waits enclose the limit: nothing shows after 4 seconds, and the item is there after
    // 5.2.
    ui.Wait(4000).Do([&] { EXPECT_FALSE(ui.ScreenContains("Cizí"_cp)); });
    ui.Wait(1200).Do([&] {
        EXPECT_TRUE(ui.ScreenContains("Cizí"_cp)) << ui.Dump();
        EXPECT_EQ(fSK().lhled.Caption, "Nové položky:     1      Uzávěrka:  "_cp + gSelectedClosingNo);
    });
    ui.Key(vkEscape);
    RunRegister(ui);
}

}  // namespace
