#include "stock/item_register.h"

#include "../runtime/workstations.h"
#include "platform/ui/headless.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "register_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ItemRegisterTest, AnotherHolderPutsTheSortOff) {
    WriteFixture();
    std::string before = ReadBytes("sk03.dta");
    tSignal holding, release;
    pid_t other = StartWorkstation("02", [&] {
        LockFile(DataPath("sk03.dta"), "");
        holding.Raise();
        release.Wait(20000);
        UnlockFile(DataPath("sk03.dta"));
    });
    ASSERT_TRUE(holding.Wait(20000));
    {
        tHeadless ui;
        SetMessageSink(&log);
        ui.Key(vkEscape);
        UpdateStockItems();
    }
    release.Raise();
    ASSERT_TRUE(Finished(other));
    EXPECT_EQ(ReadBytes("sk03.dta"), before);
    EXPECT_EQ(Job("SKSAHN"), "A");
    EXPECT_EQ(Job("SK03"), "    2");
}

}  // namespace
