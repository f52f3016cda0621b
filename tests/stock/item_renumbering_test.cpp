/*
 * Renumbers an item through the register's editor and checks the file after the leave's sort. The
 * old record stays under its old key, marked as renumbered, while a new record carries the name,
 * quantity and price to the new key.
 */
#include "stock/item_register.h"

#include "framework/shell_state.h"
#include "platform/ui/headless.h"
#include "register_fixture.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "tests/typed_text.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ItemRegisterTest, RenumberingLeavesTheOldRecordMarkedAndSortsTheNewOne) {
    tStockItem moved = TestItem("00100", "000000002", "Šroub"_cp, 4);
    moved.Price = 2.5;
    WriteItems({TestItem("00100", "000000001", "Hora"), moved, TestItem("00100", "000000003", "Pohyb", 1, "A")});
    tHeadless ui;
    SetMessageSink(&log);
    ui.Key(vkHome).Key(vkDown).Key(vkSpace);
    Type(ui, "3").Key(vkF2).Key(vkEnter);  // taken: refused, the editor stays
    Type(ui, "7").Key(vkF2);
    // The third row was written with "A" as its last argument; Space on it must open no editor, so
    // the register itself is still the active form.
    ui.Key(vkHome).Key(vkDown).Key(vkDown).Key(vkSpace).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSK") << "a moved item is not renumbered"; });
    ui.Key(vkEscape);
    RenumberStockItems();
    std::vector<tStockItem> items = ReadItems();
    // Three records become four, since renumbering adds one and removes none; 000000007 has the
    // highest key and so sorts to index 3.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"00100000000001", "00100000000002", "00100000000003",
                                                "00100000000007"}));
    EXPECT_EQ(items[1].Name1.Get(), "PRECISLOVANO $$$$$$\x01");
    EXPECT_EQ(items[1].MovedFlag.Get(), "P");
    EXPECT_EQ(items[3].Name1.Get(), ("Šroub"_cp + std::string(15, ' ')));
    EXPECT_DOUBLE_EQ(items[3].Quantity, 4);
    EXPECT_DOUBLE_EQ(items[3].Price, 2.5);
    EXPECT_TRUE(Logged("Položka 000000003 již existuje"_cp));
    EXPECT_EQ(Job("SKSAHN"), "");
}

}  // namespace
