// The material-sheet menu with the real routines behind it: a sheet deleted in the register
// is in no print, no norm and no export, and the stock export follows the turnover summary.
#include "tests/production/sheet_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "closing/period_files.h"
#include "framework/report_output.h"
#include "platform/io_error.h"
#include "production/costing_exports.h"
#include "production/norm_records.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "shell/menus.h"
#include "shell/production_routines.h"
#include "tests/golden_file.h"

namespace {

class MaterialSheetMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gPageLines = 60;
        gFirmName = "Pekárna Zlín"_cp;
        gCurrentItemFile = "sk03.dta";
        WriteState("001", " ");
        WriteBytes(Data / "sk03.dta", SheetItemFile());
        SetJobParamIn(DataPath(""), "SK03", "    1");
        SetJobParamIn(DataPath(""), "SKLETNOR", "A");
        // 300 is deleted in the register; 200 has no packaging and a row whose item is missing.
        auto [headers, rows] = SheetFiles({{"L", "000000100", {{"1", "000000001", 0.25}, {"1", "000000002", 0.75}, {"2", "000000005", 2}}},
                                           {"X", "000000200", {{"1", "000000002", 1.5, 0, "A"}, {"1", "000000077", 0.5}}},
                                           {"L", "000000300", {{"1", "000000002", 1}}}});
        WriteBytes(Data / "ml01h.dta", headers);
        WriteBytes(Data / "ml01r.dta", rows);
        fs::create_directories(Root / "VELM");
        SetReg("par\\sys.par", "Disk ExpVelm", "D:\\VELM\\");
        InstallReportFiles();
        InstallReportViewer();
        InstallProductionRoutines();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    void Entry(int line) { Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
    void LeaveViewer() {
        Ui().Do([this] { EXPECT_EQ(Ui().ActiveFormName(), "fPozri") << Ui().Dump(); }).Key(vkEscape);
    }
};

TEST_F(MaterialSheetMenuTest, ADeletedSheetIsInNoPrintNormOrExport) {
    Entry(1);
    Ui().Key(vkEnd).Key(vkF8).Key(vkEscape);
    Entry(2);
    Ui().Key(vkEnter).Key('N');
    LeaveViewer();
    Entry(3);
    Entry(4);
    for (const char* period : {"202604", "202609", "202610", "202703", "202605"}) Ui().Key('A', ssCtrl).Text(period).Key(vkDown);
    Ui().Key(vkF2).Key(vkEscape);
    MenuML();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    EXPECT_EQ(Log.Log, std::vector<std::string>{});
    ExpectGolden(ReadBytes(Start / "ML08.TXT"), "production/ML08.TXT");
    std::vector<std::string> norms;
    for (const tNormHeader& norm : Records<tNormHeader>(ReadBytes(Data / "rm01h.dta"))) norms.push_back(norm.Product.Get());
    EXPECT_EQ(norms, (std::vector<std::string>{"000000100", "000000200"}));
    EXPECT_EQ(GetJobParamIn(DataPath(""), "RM01H"), "") << "sorted after the build";
    std::string plain = ReadBytes(Root / "VELM" / "kalk_cista.txt");
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 5) << plain;
    EXPECT_EQ(plain.find("1000000300"), std::string::npos);
    EXPECT_EQ(ReadBytes(Root / "VELM" / "kalk.txt").find("1000000300"), std::string::npos);
}

// The answer is filled with zeros on the right: "123" asks for 123000000, which has no sheet.
TEST_F(MaterialSheetMenuTest, TheAnswerNamesOneProduct) {
    Entry(2);
    Ui().Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack).Key(vkBack);
    Ui().Text("123").Key(vkEnter);
    LeaveViewer();
    Ui().Key(vkEscape);
    MenuML();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::string report = ReadBytes(Start / "ML08.TXT");
    EXPECT_NE(report.find("   ML: 123000000  NENALEZEN   ************"), std::string::npos) << report;
}

TEST_F(MaterialSheetMenuTest, TheStockExportTakesWhatTheTurnoverSummaryLeft) {
    std::string request;
    ShellRoutines().RunTurnoverSummaryInterval = [&] {
        request = GetJobParam("SKVELM");
        tStockCardEntry entry{};
        entry.Warehouse.Set("00001");
        entry.ItemNo.Set("000000002");
        entry.DocDate.Set("260501");
        entry.MovementKind.Set("200");
        entry.Quantity = 2.0;
        entry.Amount = 40.0;
        WriteBytes(Start / "skvelm.wrk", Bytes(std::vector{entry, entry}));
    };
    Entry(5);
    Ui().Key(vkEscape);
    MenuML();

    EXPECT_EQ(request, "A");
    EXPECT_EQ(ReadBytes(Root / "VELM" / "zasoby.txt"), "20260501\t        2\t    1\t2\t        4,000\t       40,00\t         \r\n");
    EXPECT_EQ(Log.Log, std::vector<std::string>{"message: Export zásob pro VELM je hotov"_cp});
}

// A turnover summary that made no request (left in a dialog, or refused for want of documents)
// leaves the last export as it was, says nothing is done, and leaves no request key set; a
// request file left by an earlier run is not taken for this one.
TEST_F(MaterialSheetMenuTest, AStockExportWithoutARequestKeepsTheLastExport) {
    std::string lastExport = "20260401\t        2\t    1\t2\t        1,000\t       10,00\t         \r\n";
    WriteBytes(Root / "VELM" / "zasoby.txt", lastExport);
    tStockCardEntry stale{};
    stale.Warehouse.Set("00001");
    WriteBytes(Start / "skvelm.wrk", Bytes(std::vector{stale}));
    ShellRoutines().RunTurnoverSummaryInterval = [] {};
    Entry(5);
    Ui().Key(vkEscape);
    MenuML();

    EXPECT_EQ(ReadBytes(Root / "VELM" / "zasoby.txt"), lastExport);
    EXPECT_FALSE(fs::exists(Start / "skvelm.wrk"));
    EXPECT_EQ(GetJobParam("SKVELM"), "");
    EXPECT_EQ(Log.Log, std::vector<std::string>{});
}

// On a fresh installation the default export folder, the program folder's velm, is made, as is
// a folder of the settings; one that climbs out of its place by ".." is refused by name, and
// nothing is made.
TEST_F(MaterialSheetMenuTest, TheSheetExportMakesItsFolder) {
    for (auto [setting, made] : {std::pair<std::string, fs::path>{"", Start / "velm"}, {"D:\\NOVY\\VELM\\", Root / "NOVY" / "VELM"}}) {
        SCOPED_TRACE(setting);
        SetReg("par\\sys.par", "Disk ExpVelm", setting);
        Entry(4);
        Ui().Key(vkF2).Key(vkEscape);
        MenuML();
        EXPECT_TRUE(fs::exists(made / "kalk_cista.txt"));
        EXPECT_TRUE(fs::exists(made / "kalk.txt"));
    }
    SetReg("par\\sys.par", "Disk ExpVelm", "exp\\..\\..\\ven\\");
    Log.Log.clear();
    ExportSheetsForCosting();
    EXPECT_EQ(Log.Log, std::vector<std::string>{"warning: Chybná cesta exp\\..\\..\\ven\\"_cp});
    EXPECT_FALSE(fs::exists(Start / "exp"));
    EXPECT_FALSE(fs::exists(Root / "ven"));
}

}  // namespace
