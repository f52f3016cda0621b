/*
 * Checks what the second item register must not do: opened on a work file it lets F4 add nothing,
 * and opened on an archive file it neither creates sk02.dta nor changes the valuation already set.
 */
#include "stock/item_register.h"

#include "platform/ui/headless.h"
#include "register_fixture.h"
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST_F(ItemRegisterTest, TheSecondRegisterAddsOnlyWhileItsCallerAllows) {
    // "=" names a file of the current folder.
    std::ofstream(folder / "sk04c.wrk", std::ios::binary) << ItemBytes(TestItem("00100", "000000001", "A"));
    tHeadless ui;
    SetMessageSink(&log);
    TfSK& form = fSK1();
    form.OpenItemRegister("=sk04c.wrk");
    // An editor would be the active form after F4; the register still being active shows that none
    // was opened.
    ui.Key(vkF4).Do([&] { EXPECT_EQ(ui.ActiveFormName(), "fSK1") << "no editor"; }).Key(vkEscape);
    form.ShowModal();
    form.CloseList();
    EXPECT_EQ(std::filesystem::file_size(folder / "sk04c.wrk"), sizeof(tStockItem));
}

TEST_F(ItemRegisterTest, TheSecondRegisterLeavesTheValuationWithoutAnItemFile) {
    std::filesystem::remove(Data("sk02.dta"));
    // Set before opening, with the state file gone, so that a register working out the valuation
    // anew would have nothing to read it from.
    gAveragePrices = true;
    tHeadless ui;
    SetMessageSink(&log);
    TfSK& form = fSK1();
    form.OpenItemRegister("sk04.dta");
    form.CloseList();
    EXPECT_TRUE(gAveragePrices);
    EXPECT_FALSE(std::filesystem::exists(Data("sk02.dta")));
    EXPECT_TRUE(log.Log.empty());
}

}  // namespace
