// "Datum pohybu od" of the living stock, typed in every form a clerk types a date in: the items
// moved since that day are shown, not those of the same day of 2020 nor of the day before.
#include "stock/item_archive.h"
#include "stock/item_lookup.h"

#include "platform/ui/headless.h"
#include "stock_fixture.h"
#include "tests/typed_dates.h"

#include <gtest/gtest.h>

namespace {

using TypedLivingStockTest = tStockTest;

TEST_F(TypedLivingStockTest, TheItemsMovedSinceTheDayTypedAreShown) {
    std::vector<tStockItem> items;
    for (const char* date : {"310127", "010227", "020227", "010220"}) {
        tStockItem item = TestItem("00100", "00000" + std::string(date).substr(0, 4), date);
        item.LastReceipt.Set(date);
        items.push_back(item);
    }
    WriteItems(items);
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        tHeadless ui;
        int shown = 0;
        TypeDateForm(ui, form, vkF2).Do([&] { shown = fSK3().RecordCount; }).Key(vkEscape);
        ShowLivingStock();
        EXPECT_EQ(shown, 2);
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
        EXPECT_EQ(std::find(ui.Log.begin(), ui.Log.end(), "warning: " + TypedDateRefusal(form)) != ui.Log.end(),
                  !form.Refused.empty());
    }
}

}  // namespace
