// The item register as a clerk reads it: columns as wide as the fields they show from the first
// paint on, a blank between two columns, a number never cut; the search box beside the label of
// new items, and Enter in it searching.
#include "stock/item_register.h"

#include "framework/list_window.h"
#include "platform/ui/headless.h"
#include "register_fixture.h"
#include "runtime/params.h"

#include <gtest/gtest.h>

namespace {

class ItemRegisterScreenTest : public ItemRegisterTest {
protected:
    void SetUp() override {
        ItemRegisterTest::SetUp();
        auto item = [](const char* number, const std::string& name, const char* nomenclature, double quantity) {
            tStockItem item = TestItem("00002", number, name, quantity);
            item.Nomenclature.Set(nomenclature);
            item.Unit.Set("ks  ");
            return item;
        };
        WriteItems({item("000001002", "Šroub M8 nerezový"_cp, "NOMM8Z   ", 7),
                    item("000001003", "Matice M6 pozink", "NOMM6Z   ", 29),
                    item("000001004", "Matice M8 pozink", "NOMM8Z   ", 66)});
    }
    // The rows of the list as the screen shows them.
    static std::vector<std::string> ListRows(tHeadless& ui) {
        std::vector<std::string> rows;
        for (int y = 0; y < ui.Rows(); ++y)
            if (ui.Row(y).find("00002 ") != std::string::npos) rows.push_back(ui.Row(y));
        return rows;
    }
    static std::string RowWith(tHeadless& ui, const std::string& text) {
        for (int y = 0; y < ui.Rows(); ++y)
            if (ui.Row(y).find(text) != std::string::npos) return ui.Row(y);
        return {};
    }
};

TEST_F(ItemRegisterScreenTest, ColumnsAreTheFieldsWidthsFromTheFirstPaintOn) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    std::vector<std::string> first;
    ui.Do([&] {
        first = ListRows(ui);
        ASSERT_EQ(first.size(), 3u) << ui.Dump();
        std::string m6 = RowWith(ui, "Matice M6");
        EXPECT_NE(m6.find("Matice M6 pozink     NOMM6Z    "), std::string::npos) << "the whole name, a blank after it\n" << ui.Dump();
        EXPECT_NE(m6.find("29.000"), std::string::npos) << "the whole quantity\n" << ui.Dump();
        EXPECT_NE(RowWith(ui, "NOMM8Z").find("Šroub M8 nerezový    NOMM8Z"_cp), std::string::npos) << ui.Dump();
    });
    ui.Wait(5100).Do([&] { EXPECT_EQ(ListRows(ui), first) << "the timer's repaint keeps the columns\n" << ui.Dump(); });
    ui.Key(vkEscape);
    UpdateStockItems();
    EXPECT_TRUE(ui.ScriptDone());
}

// Widths kept from an earlier layout, the quantity column five cells wide: a width too narrow
// for the column's numbers is widened when read, so the number is shown whole, not as "#".
TEST_F(ItemRegisterScreenTest, AStoredWidthTooNarrowForItsNumbersIsWidened) {
    SetReg(kWindowFile, "fSK Gridy", "010048080168080040");
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    ui.Do([&] {
        std::string m6 = RowWith(ui, "Matice M6");
        EXPECT_NE(m6.find("NOMM6Z    "), std::string::npos) << ui.Dump();
        EXPECT_NE(m6.find("29.000"), std::string::npos) << ui.Dump();
        EXPECT_EQ(m6.find('#'), std::string::npos) << ui.Dump();
    });
    ui.Key(vkEscape);
    UpdateStockItems();
    EXPECT_TRUE(ui.ScriptDone());
}

TEST_F(ItemRegisterScreenTest, TheSearchBoxStandsBesideTheNewItemsLabelAndEnterSearches) {
    tHeadless ui(132, 43);
    SetMessageSink(&log);
    TfSK& form = fSK();
    ui.Wait(5100).Key(vkF3).Text("matice m6").Key(vkEnter).Do([&] {
        EXPECT_EQ(form.CurrentRecord, 2) << "Enter found the item";
        EXPECT_EQ(ui.FocusedControlName(), "sgRol");
        std::string line = RowWith(ui, "Nové položky:"_cp);
        std::size_t label = line.find("Uzávěrka:"_cp), box = line.find("matice m6");
        ASSERT_NE(label, std::string::npos) << "the label whole\n" << ui.Dump();
        EXPECT_NE(box, std::string::npos) << ui.Dump();
        EXPECT_GT(box, label) << ui.Dump();
    });
    ui.Key(vkEscape);
    UpdateStockItems();
    EXPECT_TRUE(ui.ScriptDone());
}

}  // namespace
