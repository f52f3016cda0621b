// The stock-taking list SKINV.
#include "stock_taking_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/settings.h"
#include "tests/golden_bytes.h"

#include <gtest/gtest.h>

namespace {

// Warehouse 00001 "Sklad materiálu" on account 131100; rows of A (d -5, t +2), B (d +4, t -1),
// an item deleted since the preparation and D without a difference.
class InventoryListTest : public StockTakingTest {
protected:
    void SetUp() override {
        StockTakingTest::SetUp();
        gFirmName = "Firma s.r.o.";
        gSelectedClosingNo = "001";
        gPageLines = 60;
        tCostCentre centre;
        centre.Code.Set("00001");
        centre.Name.Set(Padded("Sklad materiálu"_cp, 30));
        centre.Name2.Set(Padded("", 30));
        centre.Account.Set("131100");
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector<tCostCentre>{centre}));
        // Item 8 is left out here but has a row below, which makes it the deleted one.
        WriteItems({Priced(TestItem("00001", "000000001", "A", 5), 2.5), Priced(TestItem("00001", "000000002", "B", 4), 1.25),
                    Priced(TestItem("00001", "000000004", "D", 4), 3)});
        // The figures are the book quantity, the counted quantity and the substitution: A has 10
        // on the books and 5 counted, so d is 5 - 10 = -5.
        WriteRows({InventoryRow("00001", "000000001", "A", 10, 5, 2), InventoryRow("00001", "000000002", "B", 0, 4, -1),
                   InventoryRow("00001", "000000008", "Zrušená"_cp, 3, 3), InventoryRow("00001", "000000004", "D", 4, 4)});
        InstallReportFiles();
        InstallReportViewer();
    }
    void TearDown() override {
        CloseCodeLists();
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        // Reset here rather than in the test, so the flag is cleared even when a check fails.
        gScrambleOutput = false;
        StockTakingTest::TearDown();
    }
    static tStockItem Priced(tStockItem item, double price) {
        item.Price = price;
        item.Unit.Set("ks  ");
        // The last digit of the item number makes the nomenclature, such as NOM-1 for 000000001.
        item.Nomenclature.Set("NOM-" + item.ItemNo.Get().substr(8));
        return item;
    }
    // Queues the whole dialogue, then Run plays it and the file is read back. The key is the
    // answer to the question about differences: 'A' prints only those, 'N' every row.
    std::string List(char onlyDifferences) {
        OpenMenu();
        Entry(4).Key(onlyDifferences);
        // Eight backspaces empty the date field, whose text is eight characters long like
        // 31.01.24.
        for (int k = 0; k < 8; ++k) Ui().Key(vkBack);
        // The first Esc closes the viewer fPozri, the second leaves the menu so that Run can
        // return.
        Ui().Text("31.01.24").Key(vkF2).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape);
        Run();
        return ReadBytes(Start / "SKINV.TXT");
    }
};

// A read-only user may print it.
TEST_F(InventoryListTest, ListsEveryRowWithItsValuesAndTotals) {
    SetJobParam("CTENI", "A");
    std::string report = List('N');
    EXPECT_BYTES(report, GoldenBytes("closing/skinv.txt"));
}

TEST_F(InventoryListTest, OnlyDifferencesLeavesRowsOutOfThePrintButNotOutOfTheTotals) {
    // Both runs write the same SKINV.TXT, so the full list has to be held in a string before the
    // second starts.
    std::string all = List('N'), differences = List('A');
    EXPECT_NE(all.find("Č.pol.:         4"_cp), std::string::npos);
    EXPECT_EQ(differences.find("Č.pol.:         4"_cp), std::string::npos);
    // Item 8 was counted 3 against 3, so it drops out like item 4 although it is no longer in
    // stock.
    EXPECT_EQ(differences.find("Č.pol.:         8"_cp), std::string::npos);
    std::size_t total = all.find("Celkem:");
    ASSERT_NE(total, std::string::npos);
    // The total line is cut out whole, up to its line end, and must recur unchanged in the shorter
    // list.
    std::string line = all.substr(total, all.find("\r\n", total) - total);
    EXPECT_NE(differences.find(line), std::string::npos) << line;
}

TEST_F(InventoryListTest, TheScrambledListMatchesItsGoldenFile) {
    gScrambleOutput = true;
    EXPECT_BYTES(List('N'), GoldenBytes("closing/skinv_scrambled.txt"));
}

}  // namespace
