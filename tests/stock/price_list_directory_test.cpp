/*
 * Drives the price list directory with queued keys and checks both the lists picked and the files
 * changed in the data folder. Each test prepares lists, notes and rights, queues a script ending
 * in a key that closes the form, and then calls Run, which shows the form until that script has
 * closed it. Results are read from the selection globals, the message log, the notes and the list
 * files.
 */
#include "stock/price_list_directory.h"

#include "platform/ui/headless.h"
#include "price_list_fixture.h"
#include "framework/options_list.h"
#include "runtime/params.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "tests/golden_bytes.h"

#include <gtest/gtest.h>

namespace {

// Run takes the tHeadless only so that the caller has one, with its keys queued, before ShowModal
// starts to consume them.
class PriceDirectoryTest : public PriceListTest {
protected:
    // The directory of the data folder shown with the script queued; the pick afterwards.
    std::vector<std::string> Run(tHeadless&) {
        SetMessageSink(&log);
        TfSKCNCr& form = fSKCNCr();
        form.OpenPriceListDirectory("");
        // The form outlives a run, as the first test shows by reading its Entries afterwards, so a
        // key kept from an earlier run is cleared before the form is shown.
        form.LastKey = 0;
        form.ShowModal();
        form.CloseList();
        return gSelectedPriceLists;
    }
};

TEST_F(PriceDirectoryTest, ListsOldAndNewNamesAndPicksMarkedListsInOrder) {
    for (const char* name : {"SKCN1.dta", "SKCN001.dta", "skcn004.dta", "SKCN002.dta"})
        WriteList(name, {PriceRow("00100", "000000001", 0, 1), PriceRow("00100", "000000002", 0, 1)});
    WriteBytes("SKCN009.dta", "");  // empty files are no lists
    SetReg("D:\\DATA\\SKCNPOZN.DTA", "002", "002 Velkoobchod");
    tHeadless ui;
    // 001 and 004 marked, Enter on 002.
    ui.Do([&] {
          EXPECT_EQ(fSKCNCr().RowText(1).substr(0, 9), "   1 001 ");
          // The old one-digit name keeps its number as "1" and is listed after the three-digit
          // ones, so SKCN1.dta and SKCN001.dta stand as two separate lists.
          EXPECT_EQ(fSKCNCr().RowText(4).substr(0, 9), "   4 1   ");
      })
        .Key(vkHome)
        .Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkUp).Key(vkEnter);
    std::vector<std::string> picked = Run(ui);
    EXPECT_EQ(fSKCNCr().Entries.size(), 4u);
    // Insert marks a row and steps down, so the single Down after it passes over 002 and the
    // second Insert marks 004. Enter then returns the marked lists in list order.
    EXPECT_EQ(picked, (std::vector<std::string>{"001", "004"}));
    EXPECT_EQ(gSelectedPriceListCount, 2);
    // The notes file now has every list; a note stored as "002 ..." reads back as the note.
    EXPECT_EQ(TrimRightBlanks(GetReg("D:\\DATA\\SKCNPOZN.DTA", "002")), "002 Velkoobchod");
    // A list that had no note gets an entry holding just its number.
    EXPECT_EQ(TrimRightBlanks(GetReg("D:\\DATA\\SKCNPOZN.DTA", "1")), "1");
}

TEST_F(PriceDirectoryTest, ANewNumberIsNormalisedBeforeItNamesAFile) {
    struct Case {
        const char* Typed;
        const char* File;  // created, or '' for the range message
    };
    // "7" is padded to 007, and "1000" ends up as 100, while letters, a slash and zero give the
    // range message and no file.
    for (Case c : {Case{"7", "SKCN007.dta"}, Case{"1000", "SKCN100.dta"}, Case{"abc", ""}, Case{"1/2", ""},
                   Case{"1a", ""}, Case{"0", ""}}) {
        tHeadless ui;
        ui.Key(vkF4).Key('A', ssCtrl).Text(c.Typed).Key(vkEnter).Key(vkEscape);
        // Emptied for each case, so that a range message from an earlier one cannot satisfy the
        // check.
        log.Log.clear();
        Run(ui);
        if (*c.File) {
            EXPECT_BYTES(ReadBytes(c.File), GoldenBytes("stock/new_price_list.dta"));
        } else {
            EXPECT_TRUE(Logged("Číslo ceníku musí být v rozsahu 001 až 999"_cp)) << c.Typed;
        }
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "DATA"))
        if (entry.path().extension() == ".dta" && entry.path().filename().string().rfind("SKCN", 0) == 0)
            files.push_back(entry.path().filename().string());
    // A directory iterator returns names in no fixed order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"SKCN007.dta", "SKCN100.dta"}));
    // An existing number is refused.
    tHeadless ui;
    // The loop above created SKCN007.dta, and "7" is normalised to 007 before the check for an
    // existing list.
    ui.Key(vkF4).Key('A', ssCtrl).Text("7").Key(vkEnter).Key(vkEscape);
    Run(ui);
    EXPECT_TRUE(Logged("Ceník 007 je už existuje"_cp));
}

TEST_F(PriceDirectoryTest, DeletingAListLogsItAndClearsItsNote) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 1)});
    SetReg("D:\\DATA\\SKCNPOZN.DTA", "005", "005 Zrušit");
    tHeadless ui;
    ui.Key(vkF8).Key('A').Key(vkEscape);
    log.DefaultAnswer = true;
    Run(ui);
    EXPECT_FALSE(std::filesystem::exists(Data("skcn005.dta")));
    EXPECT_NE(ReadBytes("PROTOKOL.PRT").find(" CENIK 005 zrusen ***************"), std::string::npos);
    EXPECT_EQ(GetReg("D:\\DATA\\SKCNPOZN.DTA", "005"), "");
}

TEST_F(PriceDirectoryTest, AReadOnlyUserChangesNothing) {
    WriteList("skcn005.dta", {PriceRow("00100", "000000001", 0, 1)});
    // With this entry set, neither F8, which deletes a list in the test above, nor F4, which adds
    // one, may touch the data folder.
    SetJob("CTENI", "A");
    tHeadless ui;
    ui.Key(vkF8).Key(vkF4).Key(' ').Key(vkEscape);
    Run(ui);
    EXPECT_TRUE(std::filesystem::exists(Data("skcn005.dta")));
    EXPECT_FALSE(std::filesystem::exists(Data("SKCN000.dta")));
}

TEST_F(PriceDirectoryTest, EuroConversionOfMarkedListsNeedsCtrlClickByAnAdministrator) {
    for (const char* admins : {"05", "01"}) {
        WriteList("skcn001.dta", {PriceRow("00100", "000000001", 0, 100)});
        WriteList("skcn002.dta", {PriceRow("00100", "000000001", 0, 50)});
        gEuroRate = 25;
        gRestrictionAdmins = admins;
        bool enabled = false;
        tHeadless ui;
        // The state of A1 is read inside the script, while the directory is still open and just
        // after the Ctrl+right click.
        ui.Key(vkHome).Key(vkInsert).Click("sgRol", tMouseButton::Right, ssCtrl).Do([&] { enabled = fSKCNCr().A1.Enabled; });
        bool converted = std::string(admins) == "01";
        ui.Key(vkF10).Key(converted ? vkEnter : vkEscape).Key(vkEscape);
        log.Log.clear();
        Run(ui);
        EXPECT_EQ(enabled, converted) << admins;
        // At a rate of 25 the price 100 becomes 100 / 25 = 4, but only in the pass whose
        // administrators are "01"; with "05" it stays 100.
        EXPECT_EQ(Listed("skcn001.dta"), std::vector<std::string>{converted ? "00100/000000001/0/4" : "00100/000000001/0/100"});
        EXPECT_EQ(Listed("skcn002.dta"), std::vector<std::string>{"00100/000000001/0/50"}) << "not marked";
    }
}

}  // namespace
