/*
 * Types into the item editor with scripted keys and checks what reaches the item file, the
 * messages and the job values. Keys are queued on a tHeadless and played by Run(); checks passed
 * to Do() run between the keys, while the form they look at is still open. The shared log records
 * messages and supplies the answers to questions, so tests that loop over cases clear it for each
 * case.
 */
#include "stock/item_fields.h"
#include "stock/item_register.h"

#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "editor_fixture.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ItemEditorTest, WarehouseAndNumberChecks) {
    struct Case {
        std::string warehouse, number, price;
        std::string message;  // '' = stored
    };
    // Warehouse 100 has a number range, tried just below at 99, just above at 200 and inside at
    // 151, while 200 takes even 987654321. The price check differs in the same way: 0,005 is
    // refused as zero in warehouse 100 and stored in 200.
    std::vector<Case> cases = {
        {"100", "99", "5", "Číslo položky 000000099 je mimo povolený rozsah 000100-000199"},
        {"100", "200", "5", "Číslo položky 000000200 je mimo povolený rozsah 000100-000199"},
        {"100", "151", "5", ""},
        {"200", "0", "5", "Chybné číslo položky"},
        {"200", "987654321", "0", ""},
        {"300", "1", "5", "00300 není sklad - nemá v číselníku nastaven účet"},
        {"400", "1", "5", "Účet skladu 132999 není v účtové osnově"},
        {"500", "1", "5", "Sklad 00500 není v čís. 30"},
        {"100", "152", "0,005", "Nulová skladová cena"},
        {"200", "2", "0,005", ""},
    };
    for (const Case& c : cases) {
        WriteItems({TestItem("00100", "000000150", "Existující"_cp, 4)});
        // A message left from the case before could satisfy Logged() below and would be the one
        // shown on failure.
        log.Log.clear();
        tHeadless ui;
        SetMessageSink(&log);
        // A refused field keeps the user on it: Esc leaves the editor without a record.
        NewItem(ui, c.warehouse, c.number, c.price).Key(c.message.empty() ? vkF2 : vkEscape);
        Run(ui);
        std::string shown = log.Log.empty() ? "" : log.Log.front();
        if (c.message.empty()) {
            // The file starts with one item, so two records mean stored and one means refused.
            EXPECT_EQ(ReadItems().size(), 2u) << c.warehouse << "/" << c.number << " " << shown;
        } else {
            EXPECT_EQ(ReadItems().size(), 1u) << c.warehouse << "/" << c.number;
            EXPECT_TRUE(Logged(Utf8ToCp1250(c.message))) << c.message << " / " << shown;
        }
    }
}

TEST_F(ItemEditorTest, AnExistingNumberShowsItsItemAndAFreeOneKeepsOnlyItsNames) {
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkF4);
    Type(ui, "100").Key(vkDown);
    Type(ui, "150").Key(vkDown);
    ui.Do([&] {
        EXPECT_TRUE(Logged("Položka 000000150 již existuje"_cp));
        EXPECT_EQ(fSK().EditorControls[kFieldName1].Edit->Text().substr(0, 10), "Existující"_cp);
        EXPECT_EQ(fSK().FieldWrong[kFieldItemNo], 1);
    });
    // The number field is still marked wrong, so F2 does not save. The user stays in that field,
    // and the 160 typed next replaces 150.
    ui.Key(vkF2).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSKEditor") << "refused"; });
    // A free number and a price: F2 checks the fields not yet left, the price among them.
    Type(ui, "160").Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown);
    Type(ui, "5").Key(vkF2).Key(vkEscape);
    Run(ui);
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].ItemNo.Get(), "000000160");
    // The name of item 150 stays in the editor after the number changes: ten characters, filled
    // with ten blanks to the field's width.
    EXPECT_EQ(items[2].Name1.Get(), "Existující"_cp + std::string(10, ' '));
    EXPECT_DOUBLE_EQ(items[2].Quantity, 0) << "the stock data are not copied";
}

TEST_F(ItemEditorTest, AutomaticBarCodesAreProposedAndBooked) {
    SetJob("CKOD1", "8590001");
    SetJob("CKOD2", "23456");
    tHeadless ui;
    SetMessageSink(&log);
    ui.Do([&] { SetJob("CKOD1", "8590001"); }).Key(vkF4).Do([&] {
        // The code is CKOD1 plus one, CKOD2 and an EAN check digit: 8590002, 23456, then 2,
        // because the digits weighted 1 and 3 in turn sum to 78 and 80 is the next ten. Three
        // blanks fill the field to 16.
        EXPECT_EQ(fSK().FieldDescriptors.Field(kFieldBarCode).Value, "8590002234562   ");
    });
    ui.Key(vkEscape);
    NewItem(ui, "200", "5", "1").Key(vkF2);
    Run(ui);
    EXPECT_EQ(ReadItems().back().BarCode.Get(), "8590002234562   ");
    // The first proposal was left with Esc and booked nothing, so the second new item got the same
    // 8590002. Saving it advances CKOD1; CKOD2 stays.
    EXPECT_EQ(Job("CKOD1"), "8590002");
    EXPECT_EQ(Job("CKOD2"), "23456");

    // One more would be 8600000, with the leading 859 changed; opening a new item at this point
    // logs that the series is used up.
    SetJob("CKOD1", "8599999");
    tHeadless exhausted;
    SetMessageSink(&log);
    exhausted.Key(vkF4).Key(vkEscape);
    Run(exhausted);
    EXPECT_TRUE(Logged("Číselná řada čárových kódů CKOD1 je vyčerpána"_cp));
}

TEST_F(ItemEditorTest, BarCodeChecks) {
    tStockItem a = TestItem("00200", "000000001", "A");
    a.BarCode.Set("4006381333931   ");
    tStockItem b = TestItem("00200", "000000002", "B");
    b.BarCode.Set("4006381333931   ");
    struct Case {
        std::string code;
        std::deque<bool> answers;
        bool stored;
        int questions;
        std::string message;
    };
    // The 13-digit code ending in 2 fails its check digit, which should be 1. The codes of 12 and
    // 14 digits are stored without that message. The valid code is already on two items, a and b:
    // two yes answers to two questions store it, and a first no ends the questions and leaves the
    // item unsaved.
    for (const Case& c : std::vector<Case>{{"4006381333932", {}, false, 0, "Chybný čárový kód"},
                                           {"400638133393", {}, true, 0, ""},
                                           {"40063813339312", {}, true, 0, ""},
                                           {"4006381333931", {true, true}, true, 2, ""},
                                           {"4006381333931", {false}, false, 1, ""}}) {
        WriteItems({a, b});
        log.Log.clear();
        log.Answers = c.answers;
        tHeadless ui;
        SetMessageSink(&log);
        ui.Key(vkF4);
        Type(ui, "200").Key(vkDown);
        Type(ui, "3").Key(vkDown);
        for (int i = 0; i < 11; ++i) ui.Key(vkDown);  // fields 3 to 19, less the read-only ones
        Type(ui, c.code).Key(vkF2);
        if (!c.stored) ui.Key(vkEscape);
        Run(ui);
        int questions = 0;
        for (const std::string& line : log.Log) questions += line.rfind("ask: ", 0) == 0;
        EXPECT_EQ(ReadItems().size(), c.stored ? 3u : 2u) << c.code;
        EXPECT_EQ(questions, c.questions) << c.code;
        if (!c.message.empty()) {
            EXPECT_TRUE(Logged(Utf8ToCp1250(c.message))) << c.code;
        }
    }
}

TEST_F(ItemEditorTest, CashBookKeyIsRightAligned) {
    gCashBookMode = true;
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkF4);
    Type(ui, "200").Key(vkDown);
    Type(ui, "3").Key(vkDown);
    // Three fields further down than the bar code, which the test above reaches with 11 steps.
    for (int i = 0; i < 14; ++i) ui.Key(vkDown);
    Type(ui, "7").Key(vkF2);
    Run(ui);
    gCashBookMode = false;
    // The 7 is aligned to the right within the first three places, and three blanks fill the rest
    // of the field.
    EXPECT_EQ(ReadItems().back().RevenueAccount.Get(), "  7   ");
}

// The label beside the search box keeps the closing it names when F2 has written an item, new
// or changed, as the refresh timer shows it, also on a screen of 80 x 24.
TEST_F(ItemEditorTest, TheNewItemsLabelKeepsTheClosingAfterF2) {
    std::string closingBefore = gSelectedClosingNo;
    gSelectedClosingNo = "001";
    for (bool existing : {false, true}) {
        tHeadless ui(80, 24);
        SetMessageSink(&log);
        if (existing) ui.Key(vkSpace).Key(vkF2);
        else NewItem(ui, "200", "5", "5").Key(vkF2);
        ui.Do([&] {
            EXPECT_EQ(ui.ActiveFormName(), "fSK");
            EXPECT_TRUE(ui.ScreenContains("Uzávěrka:  001"_cp)) << (existing ? "changed" : "new") << "\n" << ui.Dump();
        });
        Run(ui);
        // The checks sit inside Do(), so a script that stopped early would otherwise pass without
        // having made them.
        EXPECT_TRUE(ui.ScriptDone());
    }
    gSelectedClosingNo = closingBefore;
}

}  // namespace
