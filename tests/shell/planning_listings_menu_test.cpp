// The planning menu's listings with the real routines behind them: each menu line and F5 of the
// three registers write their report.
#include "tests/production/listing_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "reports/report_files.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

#include <functional>

namespace {

// Gives each listing one small record to print: a norm with one row, plan P00001 that makes its
// product, and composite plan S00001 that takes this plan twice.
class PlanningListingsMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gCurrentItemFile = "sk03.dta";
        gPageLines = 60;
        InstallReportFiles();
        InstallProductionRoutines();
        WriteState("001", " ");
        tStockItem flour = TestItem("00001", "000000001", "Mouka", 10);
        flour.Price = 12.5;
        WriteBytes(Data / "sk03.dta", ItemsBytes({flour}));
        WriteBytes(Data / "rm01h.dta", Bytes(std::vector{ListedNorm("120000100", "Chléb"_cp, 1, 0)}));
        WriteBytes(Data / "rm01r.dta", Bytes(std::vector{NormRow(" ", "000000001", 60)}));
        WriteBytes(Data / "pl01h.dta", Bytes(std::vector{PlanHeader("P00001", "Týden 1"_cp, 1, 0)}));
        WriteBytes(Data / "pl01r.dta", Bytes(std::vector{PlanRow("120000100", 10)}));
        tCompositePlanHeader composite{};
        composite.PlanNo.Set("S00001");
        composite.Name.Set(Padded("Měsíc"_cp, 20));
        composite.RowCount = 1;
        tCompositePlanRow row{};
        row.PlanNo.Set("P00001");
        row.Count = 2.0;
        WriteBytes(Data / "plsh.dta", Bytes(std::vector{composite}));
        WriteBytes(Data / "plsr.dta", Bytes(std::vector{row}));
        // Stands in for the choice of items by writing the chosen flour straight to sk03v.wrk. It
        // is set after InstallProductionRoutines so that the real routine does not replace it.
        ShellRoutines().SelectItemsForListings = [this] { WriteBytes(Start / "sk03v.wrk", ItemsBytes({TestItem("00001", "000000001", "Mouka", 10)})); };
    }
    void TearDown() override {
        CloseCodeLists();
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    // Types a value and confirms it with Enter. It returns the script, so that a case can chain
    // the keys for the questions that follow.
    tHeadless& Answer(const std::string& text) { return Type(Ui(), text).Key(vkEnter); }
};

// The cases share one data folder and run one after another. The mask 12******* in the first case
// finds the norm 120000100, and entries 11 and 12 ask nothing, so their key steps are empty.
TEST_F(PlanningListingsMenuTest, EveryListingLineAndRegisterKeyWritesItsReport) {
    struct Case {
        int entry;
        std::function<void()> keys;  // after the line is taken
        const char* report;
        std::string shows;
    } cases[] = {
        {5, [&] { Answer("12*******").Key(vkEnter).Key('N').Key('N').Key('N'); }, "RM07", "Výrobek:      1 120000100"_cp},
        {6, [&] { Answer("P00001"); }, "RM08", "  PLÁN: P00001"_cp},
        {7, [&] { Answer("S00001").Key('N'); }, "RM08S", "  Složený plán: S00001"_cp},
        {8, [&] { Answer("P00001").Key('N').Key('N'); }, "RM04", "ROZPIS PLÁNU: P00001"_cp},
        {11, [] {}, "RM16", " 00001/120000100"},
        {12, [] {}, "RM16A", "  00001/120000100 Chléb"_cp},
        {1, [&] { Ui().Key(vkF5).Key('N').Key('N').Key(vkEscape); }, "RM07", "Výrobek:      1 120000100"_cp},
        {2, [&] { Ui().Key(vkF5).Key(vkEscape); }, "RM08", "  PLÁN: P00001"_cp},
        {3, [&] { Ui().Key(vkF5).Key('N').Key(vkEscape); }, "RM08S", "  Složený plán: S00001"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Several entries write the same report, RM07 for both 5 and 1. Without the removal, a
        // file left by the earlier case could pass for the later one's.
        fs::remove(Start / (std::string(c.report) + ".TXT"));
        Ui().Click("Entry" + std::to_string(c.entry)).Key(vkEnter);
        c.keys();
        // Leaves the menu, so that MenuROZP returns and the next case starts with a fresh one.
        Ui().Key(vkEscape);
        MenuROZP();
        EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
        // The report is compared in its own code page, which is why expected texts with Czech
        // letters carry _cp.
        std::string report = ReadBytes(Start / (std::string(c.report) + ".TXT"));
        EXPECT_NE(report.find(c.shows), std::string::npos) << c.report;
    }
}

TEST_F(PlanningListingsMenuTest, TheArchiveLineArchivesFirstAndComparesAfter) {
    // The first run finds no archive and makes rm01ro.dta from the norm rows. The second compares
    // the two, and as nothing changed in between, RM17 reports no changes.
    for (int run = 0; run < 2; ++run) {
        Ui().Click("Entry18").Key(vkEnter).Key(vkEscape);
        MenuROZP();
    }
    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    EXPECT_EQ(ReadBytes(Data / "rm01ro.dta"), ReadBytes(Data / "rm01r.dta"));
    EXPECT_NE(ReadBytes(Start / "RM17.TXT").find(" Nenalezeny změny"_cp), std::string::npos);
}

}  // namespace
