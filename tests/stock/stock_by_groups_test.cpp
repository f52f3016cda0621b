// "Stav zásob" by groups, from the item register's popup and on an empty input.
#include "stock/stock_by_groups.h"

#include "groups_fixture.h"
#include "platform/ui/headless.h"
#include "stock/item_register.h"

#include <gtest/gtest.h>

namespace {

class StockByGroupsTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        // Only groups A and B are registered, while the items also use C and Q, so a report has to
        // cope with a group that has no name on file.
        WriteBytes(kGroupFile, RecordsBytes(std::vector<tStockGroup>{TestGroup("  A", "Alfa skupina se jménem dlouhým"_cp),
                                                                     TestGroup("  B", "Beta")}));
        auto item = [](const char* warehouse, const char* number, const char* name, double quantity, const char* group) {
            // The name is converted to the one-byte code page before TestItem pads it, because the
            // padding counts bytes; a UTF-8 accent would take two of the 20.
            tStockItem i = TestItem(warehouse, number, Utf8ToCp1250(name), quantity);
            i.Group.Set(group);
            return i;
        };
        // Groups A (in two warehouses), B, C and Q, which the register lacks.
        WriteItems({item("00100", "000000001", "Alfa", 5, "  A"), item("00100", "000000002", "Beta", 2.5, "  B"),
                    item("00100", "000000003", "Cé", 7, "  C"), item("00100", "000000004", "Kvé", 1, "  Q"),
                    item("00100", "000000005", "Alfa druhá", 0, "  A"), item("00200", "000000001", "Alfa jinde", 3, "  A")});
    }
};

TEST_F(StockByGroupsTest, ThePopupReportsEveryItemOfTheMarkedItemsGroups) {
    for (bool details : {true, false}) {
        tHeadless ui;
        // Items 1, 2 and 4 marked (groups A, B, Q); F10 and the popup's first enabled entry.
        ui.Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkF10).Key(vkEnter);
        // The answer A or N chooses the report with or without details. One Escape then closes the
        // viewer and the next one the register.
        ui.Key(details ? 'A' : 'N').ExpectTop("fPozri").Key(vkEscape).Key(vkEscape);
        TfSK& form = fSK();
        form.OpenItemRegister();
        form.EditMode = true;
        form.ShowModal();
        // Running the report also uses up the marks.
        EXPECT_EQ(form.MarkedCount, 0);
        form.CloseList();
        std::vector<std::string> keys;
        for (const tStockItem& item : RecordsOf<tStockItem>(Report("sklad.wrk")))
            keys.push_back(StockKey(&item));
        // Item 5 and the item in warehouse 00200 were not marked but share group A with item 1, so
        // they are included. Item 3 is left out because nothing of group C was marked.
        EXPECT_EQ(keys, (std::vector<std::string>{"00100000000001", "00100000000002", "00100000000004", "00100000000005",
                                                  "00200000000001"}));
        ExpectGolden(Report("Ravoro.TXT"), details ? "stock/stav_zasob_detaily.txt" : "stock/stav_zasob.txt");
        EXPECT_FALSE(fVortaSkup().BarSrt.Visible || fVortaSkup().LabSrt.Visible);
        EXPECT_FALSE(fVortaSkup().Visible);
    }
}

TEST_F(StockByGroupsTest, AnEmptyInputStillPrintsTheTotal) {
    // Opening the stream without writing creates a file of zero length, and the temporary closes
    // it at the end of the statement.
    std::ofstream(folder / "prazdny.wrk", std::ios::binary);
    tHeadless ui;
    ui.Key('A').ExpectTop("fPozri").Key(vkEscape);
    RunStockByGroupReport(fVortaSkup(), "=prazdny.wrk");
    ExpectGolden(Report("Ravoro.TXT"), "stock/stav_zasob_prazdny.txt");
}

TEST_F(StockByGroupsTest, PagesBeginWithAFormFeedFromTheSecondOn) {
    // Six lines to a page force the six items over several pages.
    gPageLines = 6;
    tHeadless ui;
    ui.Key('A').ExpectTop("fPozri").Key(vkEscape);
    std::ofstream(folder / "vse.wrk", std::ios::binary) << ReadBytes("sk03.dta");
    RunStockByGroupReport(fVortaSkup(), "=vse.wrk");
    std::string report = Report("Ravoro.TXT");
    // A form feed at the very start would push out an empty sheet before the first page.
    EXPECT_NE(report.substr(0, 1), "\f");
    ExpectGolden(report, "stock/stav_zasob_strany.txt");
}

}  // namespace
