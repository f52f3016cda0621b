#include "framework/list_window.h"

#include "list_fixture.h"
#include "platform/messages.h"
#include "platform/ui/headless.h"
#include "runtime/params.h"

#include <gtest/gtest.h>

namespace {

TEST(ListWindow, KeysMoveTheListAndTypedDigitsJumpToTheRecord) {
    tTempCurrentFolder folder;
    tHeadless ui;
    TfComputedList list;
    list.Open(100);
    ASSERT_EQ(list.RowsFit, 18);
    std::vector<int> seen;
    auto note = [&] { seen.push_back(list.CurrentRecord); };
    ui.Key(vkEnd).Do(note).Key(vkPageUp).Do(note).Key(vkUp).Do(note).Key(vkHome).Do(note)
        .Key(vkDown).Key(vkDown).Do(note).Key(vkPageDown).Do(note)
        .Text("4").Do(note).Text("5").Do(note)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("    100/     45  Vybráno:      "_cp)) << ui.Dump(); })
        .Key(vkEscape);
    list.ShowModal();
    EXPECT_EQ(seen, (std::vector<int>{100, 82, 81, 1, 3, 21, 4, 45}));
    EXPECT_EQ(list.CurrentRecord, -1);
    EXPECT_EQ(list.LastKey, 27);
    list.CloseList();
    EXPECT_EQ(GetReg(kWindowFile, "fComputed Index"), "000045");

    list.Open(100);
    EXPECT_EQ(list.CurrentRecord, 45) << "the list returns where it was left";
    EXPECT_EQ(list.TopOffset + list.GridRow(), 45);
    list.CloseList();

    SetReg(kWindowFile, "fComputed Index", "000080");
    list.Open(50);
    EXPECT_EQ(list.TopOffset, 0) << "a stored position beyond the records is ignored";
    list.CloseList();
}

}  // namespace
