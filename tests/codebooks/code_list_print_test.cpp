// The list prints ("Opis", F10) against golden report files.
#include "code_list_fixture.h"

#include "reports/report_files.h"
#include "reports/report_viewer.h"

#include <gtest/gtest.h>

namespace {

// The firm name, page length and form-feed switch are globals that outlive a test, so SetUp saves
// them before overwriting and TearDown puts them back. The report files and viewer installed here
// are taken out again before the base class closes the lists.
class CodeListPrintTest : public tCodeListTest {
protected:
    void SetUp() override {
        tCodeListTest::SetUp();
        InstallReportFiles();
        InstallReportViewer();
        savedFirm = gFirmName;
        savedLines = gPageLines;
        savedNewPage = gPrintNewPage;
        gFirmName = Padded("Firma Vzor s.r.o.", 24);
    }
    void TearDown() override {
        gFirmName = savedFirm;
        gPageLines = savedLines;
        gPrintNewPage = savedNewPage;
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        tCodeListTest::TearDown();
    }
    // F10 in the list: the report in the viewer (left with Esc), then the list's menu.
    void PrintFromList(TfCodeList& list) {
        // Keys are queued before ShowModal, which consumes them while it runs. ExpectTop checks
        // that the viewer is on top at that point, and the later Escapes are what let ShowModal
        // return.
        ui.Key(vkF10).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape).Key(vkEscape);
        list.ShowModal();
    }

    std::string savedFirm;
    int savedLines = 0;
    bool savedNewPage = false;
};

TEST_F(CodeListPrintTest, CostCentres) {
    tCostCentre main = Centre("00010", "Hlavní sklad"_cp, " ", "131000");
    main.Name2.Set(Padded("Areál Sever"_cp, 30));
    main.Type.Set("T");
    main.Activity.Set("ACT");
    main.ItemFrom.Set("000100");
    main.ItemTo.Set("000199");
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00000", "Sklady", "A"), main, Centre("00020", "Sklad Jih")});
    gPageLines = 64;
    OpenCostCentres();
    PrintFromList(fCis30());
    EXPECT_BYTES(::ReadBytes(folder / "CI_OPIS.TXT"), GoldenBytes("codebooks/ci30_opis.txt"));
}

TEST_F(CodeListPrintTest, ChartOfAccountsPagesWithAndWithoutAFirstFormFeed) {
    std::vector<tAccount> accounts;
    // Codes run from 311001 to 311016, so the records are written already in key order.
    for (int i = 1; i <= 16; ++i) accounts.push_back(Account(std::to_string(311000 + i), "Účet "_cp + std::to_string(i)));
    WriteList("CI10.DTA", accounts);
    gPageLines = 20;
    OpenChartOfAccounts();
    for (bool newPage : {false, true}) {
        gPrintNewPage = newPage;
        PrintFromList(fCis10());
        // Both passes print to the same CIS10.TXT, so it is compared inside the loop, before the
        // next print replaces it.
        EXPECT_BYTES(::ReadBytes(folder / "CIS10.TXT"),
                     GoldenBytes(newPage ? "codebooks/cis10_new_page.txt" : "codebooks/cis10.txt"));
    }
}

}  // namespace
