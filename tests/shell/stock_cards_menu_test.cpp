// The stock cards and the posting check from the main form's menus, through the viewer.
#include "tests/shell/shell_fixture.h"

#include "documents/document_records.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/params.h"
#include "shell/closing_routines.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"

namespace {

class StockCardsMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gPageLines = 60;
        WriteState("005", " ");
        tStockItem item = BlankStockItem(false);
        item.Warehouse.Set("00001");
        item.ItemNo.Set("000000123");
        item.Name1.Set(Padded("Šroub"_cp, 20));
        item.Unit.Set("ks  ");
        item.Quantity = 8.0, item.Price = 10.0, item.Value = 80.0;
        WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{item}));
        std::vector<tDocHeader> headers;
        std::vector<tDocRow> rows;
        auto add = [&](const std::string& kind, const std::string& number, const std::string& date, double q, double a) {
            tDocHeader h = NewDocHeader();
            h.Warehouse.Set("00001");
            h.CostCentre.Set("00090");
            h.MovementKind.Set(kind);
            h.DocNo.Set(number);
            h.DocDate.Set(date);
            h.Indicator.Set("   ");
            h.Amount = a;
            h.FirstRow = static_cast<int32_t>(rows.size());
            h.RowCount = 1;
            h.Seq = static_cast<uint16_t>(headers.size() + 1);
            tDocRow row;
            row.HeaderSeq = h.Seq;
            row.Warehouse.Set("00001");
            row.MovementKind.Set(kind);
            row.ItemNo.Set("000000123");
            row.Quantity = q, row.Price = 10.0, row.Amount = a;
            rows.push_back(row);
            headers.push_back(h);
        };
        add("100", "PR0001", "020124", 5, 50);
        add("200", "VY0001", "200124", 3, 30);
        WriteBytes(Data / "sk01h.dta", Bytes(headers));
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
        InstallReportFiles();
        InstallReportViewer();
        InstallClosingRoutines();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    void Pick(const std::string& button, int line) {
        Ui().Click(button);
        for (int k = 1; k < line; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
    }
    void ViewerShows(const std::string& text) {
        Ui().Do([this, text] {
            EXPECT_EQ(Ui().ActiveFormName(), "fPozri");
            EXPECT_TRUE(Ui().ScreenContains(text)) << Ui().Dump();
        }).Key(vkEscape);
    }
    void Retype(int characters, const std::string& text) {
        for (int k = 0; k < characters; ++k) Ui().Key(vkBack);
        Ui().Text(text);
    }
    void EnterDates(const std::string& from, const std::string& to) {
        Retype(10, from);
        Ui().Key(vkDown);
        Retype(10, to);
        Ui().Key(vkF2);
    }
};

TEST_F(StockCardsMenuTest, TheCardsOfTheOpenPeriod) {
    Pick("UZSEST", 2);
    ViewerShows("SKLADOVÉ KARTY"_cp);
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    std::string report = ReadBytes(Start / "SK42.TXT");
    EXPECT_NE(report.find(" =PR0001/01 020124 00090 100       5.00        50.00"), std::string::npos) << report;
    EXPECT_NE(report.find("11.00        110.00"), std::string::npos);
    EXPECT_NE(report.find("          6.00        60.00        5.00        50.00"), std::string::npos) << report;
}

TEST_F(StockCardsMenuTest, TheIntervalIsAskedUntilItIsValid) {
    Pick("UZSEST", 5);
    EnterDates("31.02.24", "15.01.24");
    Ui().Do([this] { EXPECT_TRUE(Ui().ScreenContains("Datum Příjmu-Výdeje"_cp)) << Ui().Dump(); });
    EnterDates("01.01.24", "15.01.24");
    ViewerShows("SKLADOVÉ KARTY"_cp);
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty od"), "010124");
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty do"), "150124");
    std::string report = ReadBytes(Start / "SK42.TXT");
    EXPECT_NE(report.find("Zápisy vybrány z období 01.01.24-15.01.24"_cp), std::string::npos);
    EXPECT_EQ(report.find("VY0001"), std::string::npos) << "after the interval";
}

TEST_F(StockCardsMenuTest, ThePostingCheckOfTheOpenPeriod) {
    Pick("PREHLPV", 12);
    ViewerShows("KONTROLA");
    Ui().Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_NE(ReadBytes(Start / "SKKONT.TXT").find("Uzávěrka: 005  počet chybných P-V:        0"_cp), std::string::npos);
}

}  // namespace
