/*
 * Drives the dated price-list form on a headless screen and checks the files, parameters and
 * messages it leaves behind. Each test writes its list files and queues its keys and clicks first,
 * because Show blocks in ShowModal until the queued keys have closed the form. Only then are the
 * results read. The general lists lie directly in the data folder, and those of a date in a folder
 * under CENDEN named by year, month and day.
 */
#include "stock/dated_price_lists.h"

#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "price_list_fixture.h"
#include "runtime/params.h"
#include "stock/price_list_editor.h"

#include <gtest/gtest.h>

namespace {

class DatedListsTest : public PriceListTest {
protected:
    void SetUp() override {
        PriceListTest::SetUp();
        // The date and the folder made below must agree: 15.03.26 is looked up as CENDEN/260315.
        SetReg("sk.par", "DatCeniku", "15.03.26");
        SetReg("sk.par", "DatCenikuB", "");
        std::filesystem::create_directories(Data("CENDEN/260315"));
    }
    void Show() {
        // Messages go into the log, where Logged and the tests' own searches read them after the
        // form has closed.
        SetMessageSink(&log);
        fCnDen().ShowModal();
    }
    std::string Dated(const std::string& name) { return ReadBytes("CENDEN/260315/" + name); }
    tHeadless ui;
};

// List 001 exists on both sides, 002 only under the date and 003 only among the general lists. So
// the copy must overwrite 001 (its last value goes from 1 to 5), create 002 and leave 003 alone.
TEST_F(DatedListsTest, CopyingADateOntoTheGeneralListsRecordsItsDate) {
    const std::string dated = RowsBytes({PriceRow("00100", "000000001", 0, 5)});
    WriteBytes("CENDEN/260315/skcn001.dta", dated);
    WriteBytes("CENDEN/260315/skcn002.dta", dated);
    WriteList("skcn001.dta", {PriceRow("00100", "000000001", 0, 1)});
    WriteList("skcn003.dta", {PriceRow("00100", "000000001", 0, 3)});
    ui.Do([&] { EXPECT_EQ(fCnDen().bDatumB.Caption, "Obecný"_cp); }).Click("bkopie").Key('A').Key(vkEscape);
    Show();
    EXPECT_TRUE(Logged("Hotovo"));
    EXPECT_EQ(ReadBytes("skcn001.dta"), dated);
    EXPECT_EQ(ReadBytes("skcn002.dta"), dated);
    EXPECT_EQ(Listed("skcn003.dta"), std::vector<std::string>{"00100/000000001/0/3"});
    // The parameter keeps the date in the folder's form, 260315, while the caption shows it as
    // 15.03.26.
    EXPECT_EQ(GetReg("D:\\DATA\\sk.par", "DatCenikuObec"), "260315");
    EXPECT_EQ(fCnDen().lDenCen.Caption, "Obecný ceník je ze dne: 15.03.26"_cp);
}

TEST_F(DatedListsTest, ListsNotCopiedAreNamedAndThereIsNoHotovo) {
    WriteBytes("CENDEN/260315/skcn001.dta", RowsBytes({PriceRow("00100", "000000001", 0, 5)}));
    WriteBytes("CENDEN/260315/skcn002.dta", RowsBytes({PriceRow("00100", "000000001", 0, 6)}));
    std::filesystem::create_directories(Data("CENDEN/260315/skcn004.dta"));  // cannot be read as a file
    WriteList("skcn002.dta", {PriceRow("00100", "000000001", 0, 1)});
    // The holder lives to the end of the test, so skcn002.dta is still held while the form copies.
    tOtherHolder other("skcn002.dta");
    ASSERT_TRUE(other.Held);
    ui.Click("bkopie").Key('A').Key(vkEscape);
    Show();
    EXPECT_FALSE(Logged("Hotovo"));
    std::string warning;
    // The last matching message is kept. With no match the warning stays empty and both searches
    // below fail.
    for (const std::string& line : log.Log)
        if (line.find("Nepřeneseno"_cp) != std::string::npos) warning = line;
    EXPECT_NE(warning.find("skcn002.dta: se souborem se pracuje"_cp), std::string::npos) << warning;
    EXPECT_NE(warning.find("skcn004.dta"), std::string::npos) << warning;
    // A failure is confined to its own list: the held 002 keeps its old 1 instead of taking 6,
    // while 001 is still created with 5. The date is not recorded, since the general lists are not
    // wholly of that day.
    EXPECT_EQ(Listed("skcn002.dta"), std::vector<std::string>{"00100/000000001/0/1"});
    EXPECT_EQ(Listed("skcn001.dta"), std::vector<std::string>{"00100/000000001/0/5"});
    EXPECT_EQ(GetReg("D:\\DATA\\sk.par", "DatCenikuObec"), "");
}

TEST_F(DatedListsTest, ANewListOfANewDateIsDeletedWhenLeftEmpty) {
    // The folder made in SetUp goes away, so finding it again at the end proves that the form
    // created it.
    std::filesystem::remove_all(Data("CENDEN"));
    // Ctrl+A selects what the number box holds, so the typed 1 replaces it instead of being added
    // to it.
    ui.Click("bAkt").ExpectTop("fSKCNCr").Key(vkF4).Key('A', ssCtrl).Text("1").Key(vkEnter).Key(vkEnter);
    ui.ExpectTop("fSKCN").Key(vkEscape).ExpectTop("fSKCNCr").Key(vkEscape).Key(vkEscape);
    Show();
    EXPECT_TRUE(std::filesystem::is_directory(Data("CENDEN/260315")));
    EXPECT_FALSE(std::filesystem::exists(Data("CENDEN/260315/SKCN001.dta")));
}

TEST_F(DatedListsTest, OfSeveralMarkedListsOnlyTheFirstIsEdited) {
    WriteList("skcn001.dta", {PriceRow("00100", "000000001", 0, 1)});
    WriteList("skcn002.dta", {PriceRow("00100", "000000001", 0, 2)});
    int editors = 0;
    // Insert marks a row and steps down by itself, so two in a row mark 001 and 002.
    ui.Click("bObecny").Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkEnter);
    ui.Do([&] {
          // Counted inside the script, while the editor is open. The single Escape after it must
          // lead straight back to fSKCNCr, which would not hold if a second editor opened for 002.
          ++editors;
          EXPECT_EQ(fSKCN().Caption, "Ceník: 001"_cp);
      })
        .Key(vkEscape)
        .ExpectTop("fSKCNCr")
        .Key(vkEscape)
        .Key(vkEscape);
    Show();
    EXPECT_EQ(editors, 1);
}

}  // namespace

namespace {

TEST_F(DatedListsTest, ChosenRowsGoToTheOtherDateInKeyOrder) {
    SetReg("sk.par", "DatCenikuB", "16.03.26");
    SetReg("sk.par", "JedenCen", "007");
    // The rows are deliberately out of key order: items 3, 1, 2. Marking the first and third rows
    // therefore picks items 3 and 2.
    WriteBytes("CENDEN/260315/skcn007.dta", RowsBytes({PriceRow("00100", "000000003", 0, 3), PriceRow("00100", "000000001", 0, 1),
                                                       PriceRow("00100", "000000002", 0, 2)}));
    std::filesystem::create_directories(Data("CENDEN/260316"));
    // The target already has item 2 with 5 as its third value. The copied item 2 has 0 there, so
    // the two are different keys and both must remain.
    WriteBytes("CENDEN/260316/skcn007.dta", RowsBytes({PriceRow("00100", "000000002", 5, 9)}));
    // Rows 1 and 3 of the source marked.
    ui.Do([&] {
          // Called from within the running form, so the keys queued after this step go to the list
          // that CopyChosenRows opens. The separate Escape further down closes the form itself.
          fCnDen().FormActivate();
          fCnDen().CopyChosenRows();
      }).Key(vkHome).Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkEscape);
    ui.Key(vkEscape);
    Show();
    // Appended at the end of the file; the order file has them in key order.
    EXPECT_EQ(Listed("CENDEN/260316/skcn007.dta"),
              (std::vector<std::string>{"00100/000000002/5/9", "00100/000000003/0/3", "00100/000000002/0/2"}));
    EXPECT_TRUE(std::filesystem::exists(Data("CENDEN/260316/skcn007.idx")));
    // The editor puts the file in order and drops the order file.
    tHeadless editor;
    // Escape is the editor's only key, so the new order comes from opening and closing the list,
    // not from an edit.
    editor.Key(vkEscape);
    fSKCN().OpenPriceList("007", "260316");
    fSKCN().ShowModal();
    fSKCN().CloseList();
    EXPECT_EQ(Listed("CENDEN/260316/skcn007.dta"),
              (std::vector<std::string>{"00100/000000002/0/2", "00100/000000002/5/9", "00100/000000003/0/3"}));
    EXPECT_FALSE(std::filesystem::exists(Data("CENDEN/260316/skcn007.idx")));
}

}  // namespace
