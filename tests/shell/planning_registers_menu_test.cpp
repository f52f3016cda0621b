// The planning menu's three registers with the real sorts behind them: what is typed there
// reaches the sorted pairs.
#include "tests/production/register_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "runtime/master_job.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

namespace {

// Queues keys with Ui() and then calls MenuROZP, which plays them through the menu, its registers
// and the real sorts. The script must therefore be complete before that call, and ScriptDone
// afterwards tells that it was used up. A Do step runs in the middle of the script and catches the
// state before a sort changes it. The results are then compared byte for byte with the norm, plan
// and composite plan files, and the job parameters that asked for sorting must be empty.
class PlanningRegistersMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gCurrency = "CZK";
        gCurrentItemFile = "sk03.dta";  // as the main form chooses it
        WriteState("001", " ");
        auto item = [](const std::string& number, const std::string& name, double price) {
            tStockItem stock = TestItem("00001", number, name, 10);
            // The norm typed in the first test takes this unit over: its expected header has kg
            // although no unit is typed.
            stock.Unit.Set("kg  ");
            stock.Price = price;
            return stock;
        };
        WriteBytes(Data / "sk03.dta", ItemsBytes({item("000000001", "Mouka", 12.5), item("000000002", "Sůl"_cp, 4),
                                                   item("000000100", "Chléb"_cp, 30), item("000000200", "Těsto"_cp, 0)}));
        WriteBytes(Data / "rm01h.dta", Bytes(std::vector{NormHeader("000000200", "Těsto"_cp, 2, 0, "P")}));
        // Both rows belong to the norm of 000000200; item 000000077 has no record in the item file
        // above.
        WriteBytes(Data / "rm01r.dta", Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30)}));
        std::vector<tPlanHeader> plans;
        for (int k = 1; k <= 3; ++k) plans.push_back(PlanHeader("P0000" + std::to_string(k), "Plán "_cp + std::to_string(k)));
        WriteBytes(Data / "pl01h.dta", Bytes(plans));
        WriteBytes(Data / "pl01r.dta", "");
        InstallProductionRoutines();
    }
    // Sets gJobCacheMode before reading, and the global keeps that value, also for the running
    // menu when called from a Do step.
    std::string DataJob(const std::string& key) {
        gJobCacheMode = -1;
        return GetJobParamIn(DataPath(""), key);
    }
    // Space starts a new row, and a Tab leaves a field; the Tab after the norm leaves the last
    // one.
    void TypeNormRow(const std::string& type, const std::string& item, const std::string& norm) {
        Ui().Key(vkSpace);
        Type(Ui(), type).Key(vkTab);
        Type(Ui(), "00001").Key(vkTab);
        Type(Ui(), item).Key(vkTab);
        Type(Ui(), norm).Key(vkTab);
    }
};

TEST_F(PlanningRegistersMenuTest, ANormTypedInTheMenusRegisterIsSortedIntoThePair) {
    Ui().Click("Entry1").Key(vkEnter);
    Ui().Key(vkF4);
    Type(Ui(), "00001").Key(vkTab);
    Type(Ui(), "000000100").Key(vkF2);
    TypeNormRow(" ", "000000001", "200");
    TypeNormRow("P", "000000200", "10");
    Ui().Key(vkDown);
    // A row with a norm of zero is not stored: the file holds two typed rows, not three, when it
    // is read below.
    TypeNormRow(" ", "000000002", "0");
    Ui().Key(vkEscape).Key(vkEnter);
    std::string rowsBeforeSort, flag;
    // Runs while the register is still open, before leaving it starts the sort. The locals are
    // captured by reference and filled during MenuROZP.
    Ui().Do([&] {
        rowsBeforeSort = ReadBytes(Data / "rm01r.dta");
        flag = DataJob("RM20");
    });
    Ui().Key(vkEscape).Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    // Until the sort, new rows stand behind the old ones, in the order typed.
    EXPECT_EQ(rowsBeforeSort, Bytes(std::vector{NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30),
                                                NormRow(" ", "000000001", 200), NormRow("P", "000000200", 10)}));
    EXPECT_EQ(flag, "A");
    tNormHeader bread = NormHeader("000000100", "Chléb"_cp, 2, 0);
    bread.Unit.Set("kg  ");
    // Product 000000100 sorts ahead of 000000200. Its two rows come first, so the old norm's
    // FirstRow moves from 0 to 2 and its rows move with it.
    EXPECT_EQ(ReadBytes(Data / "rm01h.dta"), Bytes(std::vector{bread, NormHeader("000000200", "Těsto"_cp, 2, 2, "P")}));
    EXPECT_EQ(ReadBytes(Data / "rm01r.dta"), Bytes(std::vector{NormRow(" ", "000000001", 200), NormRow("P", "000000200", 10),
                                                               NormRow(" ", "000000002", 50), NormRow(" ", "000000077", 30)}));
    for (const char* key : {"RM20", "RM01H"}) EXPECT_EQ(DataJob(key), "") << key;
    EXPECT_TRUE(gProtocolOn);
}

// A plan renamed in the composite plan's picker is in the sorted plans under its new name.
TEST_F(PlanningRegistersMenuTest, APlanRenamedInThePickerReachesTheSortedPlans) {
    Ui().Click("Entry3").Key(vkEnter);
    Ui().Key(vkF4);
    Type(Ui(), "S00001").Key(vkTab);
    Type(Ui(), "Zima").Key(vkF2);
    Ui().Key(vkSpace).Key(vkEnter);  // the plan picker
    Ui().Key(vkSpace).Key(vkTab);
    // The Tab before this passed the plan number, so the typing replaces the name of P00001, the
    // first plan.
    Type(Ui(), "Přejmenovaný"_cp).Key(vkF2);
    Ui().Key(vkEscape).Key(vkEnter);  // the plan's rows left as they were, the plan saved
    Ui().Key(vkEnter).Key(vkTab);     // the plan taken into the row
    Ui().Key(vkEscape).Key(vkEnter).Key(vkEscape).Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    EXPECT_EQ(ReadBytes(Data / "pl01h.dta"), Bytes(std::vector{PlanHeader("P00001", "Přejmenovaný"_cp), PlanHeader("P00002", "Plán 2"_cp),
                                                               PlanHeader("P00003", "Plán 3"_cp)}));
    tCompositePlanRow row{};
    row.PlanNo.Set("P00001");
    // No count is typed in the script; 1 is what the program puts in by itself.
    row.Count = 1.0;
    EXPECT_EQ(ReadBytes(Data / "plsr.dta"), Bytes(std::vector{row}));
    // Both pairs are checked, since the rename touches the plans while the register itself writes
    // composite plans.
    for (const char* key : {"PL20", "PLS20", "PL01H", "PLSH"}) EXPECT_EQ(DataJob(key), "") << key;
}

}  // namespace
