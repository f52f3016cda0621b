// Two workstations adding items at the same moment: each check passed before the other's save.
#include "editor_fixture.h"
#include "lock_waits.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ItemEditorRaceTest : public ItemEditorTest {
protected:
    // A workstation that fills a new item, says it is ready, and saves it when told.
    pid_t AddAtOnce(const std::string& user, const std::string& number, tSignal& ready, tSignal& go) {
        return StartWorkstation(user, [&, number] {
            tHeadless ui;
            tRecordingMessages messages;
            SetMessageSink(&messages);
            // F4 may wait while the other workstation holds the item file: the values are typed
            // once the editor is up.
            ui.Key(vkF4).Do([&] {
                WhenLockWaitsEnd(ui, [&] {
                    FillNewItem(ui, "200", number, "1").Do([&] {
                        ready.Raise();
                        go.Wait(20000);
                    });
                    ui.Key(vkF2).Do([&] {
                        WhenLockWaitsEnd(ui, [&] {
                            // Refused: the editor is open again on the typed values.
                            if (ui.ActiveFormName() == "fSKEditor") ui.Key(vkEscape);
                            ui.Key(vkEscape);
                        });
                    });
                });
            });
            TfSK& form = fSK();
            form.OpenItemRegister();
            form.EditMode = true;
            form.ShowModal();
            form.CloseList();
        });
    }
    void Race(const std::string& first, const std::string& second) {
        tSignal readyA, readyB, goA, goB;
        pid_t a = AddAtOnce("02", first, readyA, goA);
        pid_t b = AddAtOnce("03", second, readyB, goB);
        ASSERT_TRUE(readyA.Wait(20000));
        ASSERT_TRUE(readyB.Wait(20000));
        goA.Raise();
        goB.Raise();
        EXPECT_TRUE(Finished(a));
        EXPECT_TRUE(Finished(b));
    }
};

TEST_F(ItemEditorRaceTest, TwoNewItemsAtOnceGetTwoCodes) {
    SetJob("CKOD1", "8590001");
    SetJob("CKOD2", "23456");
    Race("5", "6");
    std::vector<tStockItem> items = ReadItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_NE(items[2].BarCode.Get(), items[3].BarCode.Get());
    std::set<std::string> codes{items[2].BarCode.Get(), items[3].BarCode.Get()};
    EXPECT_EQ(codes, (std::set<std::string>{"8590002234562   ", "8590003234561   "}));
    EXPECT_EQ(Job("CKOD1"), "8590003");
}

TEST_F(ItemEditorRaceTest, OneNumberEnteredTwiceAtOnceGivesOneItem) {
    Race("7", "7");
    std::vector<std::string> keys = Keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "00200000000007"), 1);
}

}  // namespace
