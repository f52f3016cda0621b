// The item register, the archive and the living stock as the menus of the main form start them.
#include "tests/shell/shell_fixture.h"

#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "shell/stock_routines.h"
#include "stock_items.h"

#include <cstdlib>

namespace {

class StockMenusTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WriteState("001", " ");
        InstallStockRoutines();
    }
    // Takes the line of the button's menu; the script given goes on in what the line opened.
    void TakeLine(const std::string& button, int line) {
        Ui().Wait(200).Click(button).DblClick("Entry" + std::to_string(line));
    }
    // One Escape for the menu and one for the main form. A test closes what the menu line opened
    // with an Escape of its own first.
    void LeaveAll() { Ui().Key(vkEscape).Key(vkEscape); }
    std::string Golden(const std::string& name) {
        // The environment variable must be set, because getenv returns null otherwise and no path
        // can be built from that.
        return ReadBytes(fs::path(std::getenv("RAVORO_TEST_SOURCE")) / "../golden/stock" / name);
    }
    std::vector<std::string> Keys(const std::string& name) {
        std::string bytes = ReadBytes(Data / name);
        std::vector<std::string> keys;
        // Steps through the file one record at a time and stops before an incomplete one.
        for (std::size_t at = 0; at + sizeof(tStockItem) <= bytes.size(); at += sizeof(tStockItem))
            keys.push_back(StockKey(bytes.data() + at));
        return keys;
    }
};

TEST_F(StockMenusTest, UpdatingItemsSortsTheFileWhenTheRegisterCloses) {
    // The last two of the twelve items are out of order, and SK03 says so with its 2. Closing the
    // register has to sort them in, rewrite the four files sk03.dt1 to sk03.dt4 and clear both
    // parameters.
    WriteBytes(Data / "sk03.dta", ItemsBytes(RegisterFixtureItems()));
    SetJobParamIn(DataPath(""), "SK03", "    2");
    SetJobParamIn(DataPath(""), "SKSAHN", "A");
    TakeLine("SKDATA", 2);
    Ui().Do([&] { EXPECT_EQ(Ui().ActiveFormName(), "fSK"); }).Key(vkEscape);
    LeaveAll();
    Run();
    EXPECT_TRUE(ReadBytes(Data / "sk03.dta") == Golden("sorted_sk03.dta"));
    for (char k : std::string("1234"))
        EXPECT_TRUE(ReadBytes(Data / (std::string("sk03.dt") + k)) == Golden(std::string("sorted_sk03.dt") + k)) << k;
    EXPECT_EQ(GetJobParamIn(DataPath(""), "SK03"), "");
    EXPECT_EQ(GetJobParamIn(DataPath(""), "SKSAHN"), "");
    // The lock taken for the sort must be gone as well.
    EXPECT_EQ(LockHolder(DataPath("SKxxx.DTA")), "");
}

TEST_F(StockMenusTest, TheArchiveTakesOnlyItemsWithoutStock) {
    // The two quantities lie on either side of the limit: 0.005 counts as no stock and 0.01 as
    // stock. Both items are marked, yet only the first may move to sk04.dta.
    WriteBytes(Data / "sk03.dta", ItemsBytes({TestItem("00100", "000000001", "Pryč"_cp, 0.005),
                                              TestItem("00100", "000000002", "Zbytek", 0.01)}));
    TakeLine("SKDATA", 18);
    Ui().Key(vkHome).Key(vkInsert).Key(vkInsert).Key(vkEscape);
    LeaveAll();
    Run();
    EXPECT_EQ(Keys("sk03.dta"), std::vector<std::string>{"00100000000002"});
    EXPECT_EQ(Keys("sk04.dta"), std::vector<std::string>{"00100000000001"});
}

TEST_F(StockMenusTest, LivingStockCountsNinetyNineAsAfterTwentyTen) {
    tStockItem century = TestItem("00100", "000000001", "Devadesátky"_cp);
    // Dates are day, month, year, so this is the last day of 99 and the other item's is 1 January
    // 05. Comparing the two-digit years as they stand puts 99 after 10, hence the first item is
    // listed and the second is not.
    century.LastReceipt.Set("311299");
    tStockItem old = TestItem("00100", "000000002", "Dávno"_cp);
    old.LastIssue.Set("010105");
    WriteBytes(Data / "sk03.dta", ItemsBytes({century, old}));
    TakeLine("PREHLSKP", 20);
    Ui().Key(vkF2).Do([&] {
        EXPECT_TRUE(Ui().ScreenContains("00100 000000001")) << Ui().Dump();
        EXPECT_FALSE(Ui().ScreenContains("00100 000000002")) << Ui().Dump();
    });
    Ui().Key(vkEscape);
    LeaveAll();
    Run();
}

TEST_F(StockMenusTest, TheClosingLabelOpensTheRegistersFilesAndClosesThemAtOnce) {
    WriteState("001", "A");
    WriteBytes(Data / "sk03.dta", ItemsBytes({TestItem("00100", "000000001", "A")}));
    bool average = false;
    // A value no lock query is expected to give, so the check below fails if the script never
    // reached its last step.
    std::string holder = "?";
    // The flag is cleared just before the click, so only the files opened by the label, with
    // valuation A in the state, can set it. Both results are taken inside the script, before the
    // program ends.
    Ui().Wait(200).Do([&] { gAveragePrices = false; }).Click("Label2").Do([&] {
        average = gAveragePrices;
        holder = LockHolder(DataPath("sk03.dta"));
    });
    Run();
    EXPECT_TRUE(average);
    EXPECT_EQ(holder, "");
    EXPECT_EQ(Ui().ActiveFormName(), "");
}

}  // namespace
