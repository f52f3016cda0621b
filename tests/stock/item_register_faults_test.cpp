/*
 * Leaves the item register with Esc while another workstation holds sk03.dta under a shared lock.
 * The file must keep its bytes, and both job entries stay set, so a later leave can still sort.
 */
#include "stock/item_register.h"

#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "register_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ItemRegisterTest, AnotherHolderPutsTheSortOff) {
    WriteFixture();
    std::string before = ReadBytes("sk03.dta");
    tOtherHolder other;
    ASSERT_TRUE(other.Held);
    {
        tHeadless ui;
        SetMessageSink(&log);
        ui.Key(vkEscape);
        UpdateStockItems();
    }
    ASSERT_TRUE(other.Let());
    EXPECT_EQ(ReadBytes("sk03.dta"), before);
    EXPECT_EQ(Job("SKSAHN"), "A");
    EXPECT_EQ(Job("SK03"), "    2");
}

}  // namespace
