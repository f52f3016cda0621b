/*
 * Tests the list of numbered texts by writing its file, working through the shared window and
 * reading the file back. One test deletes an entry by keyboard, the other sorts the file in both
 * modes.
 */
#include "codebooks/text_list.h"

#include "code_list_fixture.h"

namespace {

class TextListTest : public tCodeListTest {
protected:
    // The list is closed before the base fixture takes its folder down.
    void TearDown() override {
        fTXT1().CloseList();
        tCodeListTest::TearDown();
    }
    void Write(const std::vector<std::string>& texts) {
        std::vector<tTextEntry> entries;
        for (const std::string& text : texts) {
            tTextEntry entry;
            entry.Text.Set(Padded(text, 30));
            entries.push_back(entry);
        }
        WriteList("texty.dta", entries);
    }
    std::vector<std::string> OnFile() {
        std::vector<std::string> texts;
        for (const tTextEntry& entry : Records<tTextEntry>(ReadBytes("texty.dta"))) texts.push_back(entry.Text.Get());
        return texts;
    }
};

TEST_F(TextListTest, DeletedTextStaysABlankRowAndTheNumbersStay) {
    Write({"Prvni", "Druhy", "Treti"});
    OpenTexts("texty.dta", "Text");
    // One step up from where the window opens is the second entry, which F8 blanks; the third
    // keeps its number 3.
    ui.Key(vkUp).Key(vkF8)
        .Do([&] { EXPECT_TRUE(ui.ScreenContains("   2  ") && ui.ScreenContains("   3 Treti")) << ui.Dump(); })
        .Key(vkEscape);
    fTXT1().ShowModal();
    EXPECT_EQ(OnFile(), (std::vector<std::string>{Padded("Prvni", 30), std::string(30, ' '), Padded("Treti", 30)}));
}

TEST_F(TextListTest, SortByTextOrByTheDateInColumnEleven) {
    Write({"unor      01.02.26", "Leden     01.01.25", "brezen    01.03.26"});
    OpenTexts("texty.dta", "Období       Od       Do"_cp);
    struct Case {
        int mode;
        std::vector<std::string> order;
    };
    // Mode 1 ignores case, or "Leden" would come before "brezen". The second case sorts the file
    // as the first one left it.
    std::vector<Case> cases = {{1, {"brezen", "Leden", "unor"}}, {2, {"Leden", "unor", "brezen"}}};
    for (const Case& c : cases) {
        fTXT1().SortMode = c.mode;
        SortTexts();
        std::vector<std::string> order;
        for (const std::string& text : OnFile()) order.push_back(text.substr(0, text.find(' ')));
        EXPECT_EQ(order, c.order) << c.mode;
    }
}

}  // namespace
