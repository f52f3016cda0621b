// The item editor's group field picks from the groups register, and the item update sorts the
// groups afterwards.
#include "stock/item_fields.h"
#include "stock/stock_groups.h"

#include "editor_fixture.h"
#include "groups_fixture.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a register of three records, the middle one with a blank code and a name
// saying it was deleted, so a position on file and a position among the usable groups can differ.
class GroupPickerTest : public ItemEditorTest {
protected:
    void SetUp() override {
        ItemEditorTest::SetUp();
        WriteBytes(kGroupFile, RecordsBytes(std::vector<tStockGroup>{TestGroup("ABB", "Před"_cp), TestGroup("   ", "Smazaná"_cp),
                                                                     TestGroup("ABD", "Za")}));
    }
    void TearDown() override {
        fSkup().CloseList();
        ItemEditorTest::TearDown();
    }
};

TEST_F(GroupPickerTest, AGroupAddedFromFieldTwentyOneIsSortedWhenTheUpdateEnds) {
    tHeadless ui;
    SetMessageSink(&log);
    // The last item, its group field, Enter: the register; F4 adds "abc", Enter takes it.
    ui.Key(vkSpace).Click("Edit21").Key(vkEnter).ExpectTop("fSkup").Key(vkF4);
    Type(ui, "abc").Key(vkF2).Key(vkEnter);
    ui.Do([&] { EXPECT_EQ(fSK().EditorControls[kFieldGroup].Edit->Text(), "abc"); });
    ui.Key(vkF2).Key(vkEscape);
    UpdateStockItems();
    EXPECT_EQ(ReadItems().back().Group.Get(), "abc");
    std::vector<std::string> codes;
    for (const tStockGroup& group : RecordsOf<tStockGroup>(ReadBytes(kGroupFile))) codes.push_back(group.Code.Get());
    // The blank record is gone and abc stands between ABB and ABD. Case does not count in this
    // order: by plain bytes the lower-case abc would come last.
    EXPECT_EQ(codes, (std::vector<std::string>{"ABB", "abc", "ABD"}));
    fSkup().OpenGroupRegister();
    EXPECT_EQ(fSkup().FindGroup("abc"), 2);
}

TEST_F(GroupPickerTest, TheRegisterOpensOnTheTypedGroupAndEscKeepsIt) {
    tHeadless ui;
    SetMessageSink(&log);
    int shownAt = 0;
    ui.Key(vkSpace).Click("Edit21").Key('A', ssCtrl).Text("ABD").Key(vkEnter).ExpectTop("fSkup");
    ui.Do([&] { shownAt = fSkup().CurrentRecord; }).Key(vkEscape);
    ui.Do([&] { EXPECT_EQ(fSK().EditorControls[kFieldGroup].Edit->Text(), "ABD"); }).Key(vkEscape);
    Run(ui);
    // ABD is record 3 as SetUp() wrote it: the blank record 2 still has its place here, while the
    // test above finds it gone after the update.
    EXPECT_EQ(shownAt, 3);
}

}  // namespace
