// The closing reports from the main form: the turnover summary of the open period, of a past
// closing and of an interval, with its side outputs.
#include "tests/shell/report_menu_fixture.h"

#include "closing/period_files.h"
#include "codebooks/cost_centres.h"
#include "documents/document_records.h"
#include "framework/prompt_window.h"
#include "platform/process.h"
#include "production/costing_exports.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "runtime/text_format.h"
#include "shell/closing_routines.h"
#include "shell/stock_report_routines.h"
#include "stock/stock_groups.h"
#include "stock/stock_item.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/golden_file.h"
#include "tests/record_bytes.h"

#include <sstream>

namespace {

tStockItem Item(const std::string& warehouse, const std::string& number, const std::string& name, double quantity,
                double price, const std::string& group = "   ") {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    item.Name1.Set(Padded(name, 20));
    item.Nomenclature.Set("NOM-1    ");
    item.Unit.Set("ks  ");
    item.Quantity = quantity;
    item.Price = price;
    item.Value = quantity * price;
    item.Name2.Set(Padded("", 30));
    item.Group.Set(group);
    return item;
}

// Two warehouses of account 131000 and one without a cost centre. Item 00001/2 receives 20
// (deviation 1.00) and issues 5, item 00001/3 is revalued, a receipt names an item the file
// lacks, and 00002/1 does not move. A receipt of 16.01.24 lies after every interval tested.
std::vector<tDoc> PeriodDocuments() {
    return {
        {"00001", "100", "PR0001", "020124", {{"000000002", 20, 1.05, 20}, {"000000009", 1, 1, 1}}},
        {"00001", "200", "VY0001", "050124", {{"000000002", 5, 1, 5}}},
        {"00001", "300", "PC0001", "060124", {{"000000003", 0, 2.7, 3}}},
        {"00003", "100", "PR0002", "070124", {{"000000001", 1, 7, 7}}},
        {"00001", "100", "PR0003", "160124", {{"000000002", 4, 1, 4}}},
    };
}

// A part of a workbook, as unzip takes it out.
std::string WorkbookPart(const fs::path& book, const std::string& part) {
    return RunProgramOutput({"unzip", "-p", book.string(), part}).value_or("");
}

// What a cell of the sheet's XML holds after its attributes: its value for a number; for a
// text cell the attributes are kept, so that t="s" shows.
std::string CellOf(const std::string& sheet, const std::string& cell) {
    std::size_t at = sheet.find("<c r=\"" + cell + "\"");
    if (at == std::string::npos) return "missing";
    std::size_t end = sheet.find("</c>", at);
    std::string text = sheet.substr(at, end - at);
    if (text.find(" t=") != std::string::npos) return text;
    return text.substr(text.find('>') + 1);
}

class ClosingReportsTest : public ReportMenuTest {
protected:
    void SetUp() override {
        ReportMenuTest::SetUp();
        WriteState("005", " ");
        tStockItem second = Item("00001", "000000001", "Hřebík"_cp, 100, 2);
        second.Name2.Set(Padded("Hřebík s plochou hlavou"_cp, 30));
        WriteBytes(Data / "sk03.dta",
                   Bytes(std::vector<tStockItem>{second, Item("00001", "000000002", "Šroub"_cp, 65, 1, "001"),
                                                 Item("00001", "000000003", "Matice", 10, 2.7),
                                                 Item("00002", "000000001", "Deska", 5, 10),
                                                 Item("00003", "000000001", "Lepidlo", 1, 7)}));
        auto [headers, rows] = DocumentFiles(PeriodDocuments());
        WriteBytes(Data / "sk01h.dta", headers);
        WriteBytes(Data / "sk01r.dta", rows);
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector<tCostCentre>{Centre("00001", "Sklad materiálu"_cp, " ", "131000"),
                                                                     Centre("00002", "Sklad zboží"_cp, " ", "131000")}));
    }
    // Takes a line of the closing reports menu; the report shown is checked and left with Esc.
    void RunLine(int line, const std::function<void()>& dialogs = {}) {
        Pick("UZSEST", line);
        if (dialogs) dialogs();
        Ui().Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
    }
    // The interval dialogs: conversion to "ks", the spreadsheet, 01.01.24-15.01.24, warehouses
    // 00001 and 123.
    void AnswerIntervalDialogs(bool workbook) {
        Ui().Key('A', ssShift);
        Retype(12, "ks");
        Ui().Key(vkF2);
        if (workbook) {
            Ui().Key('A', ssShift);
        } else {
            Ui().Key('N');
        }
        Retype(10, "01.01.24");
        Ui().Key(vkDown);
        Retype(10, "15.01.24");
        Ui().Key(vkF2);
        Retype(7, "00001");
        Ui().Key(vkDown);
        Retype(7, "123");
        Ui().Key(vkF2);
    }
    void WriteGroups() {
        tStockGroup group{};
        group.Code.Set("001");
        group.Name.Set(Padded("Spojovací materiál"_cp, 25));
        group.GroupUnit.Set("bal       ");
        for (tGroupUnit& unit : group.Units) unit.Unit.Set(Padded("", 10));
        group.Units[1].Unit.Set("KS        ");
        group.Units[1].Factor = 2.0;
        WriteBytes(Data / "DlSkup.DTA", Bytes(std::vector<tStockGroup>{group}));
    }
};

TEST_F(ClosingReportsTest, TheTurnoverSummaryOfTheOpenPeriod) {
    // The last warehouse, past the first screen of the viewer.
    RunLine(1, [this] {
        Ui().Key(vkPageDown);
        ViewerShows("Sklad: 00003   Účet: ??????"_cp);
    });
    ExpectGolden(ReadBytes(Start / "SK41.TXT"), "closing/SK41.TXT");
    EXPECT_FALSE(fs::exists(Start / "XLS" / "SK41.CSV"));
    EXPECT_EQ(gCurrentItemFile, "=sk03.uzv");
}

TEST_F(ClosingReportsTest, AmountsOfBillionsAreWiderAndCutAt130) {
    gBillions = true;
    // The last warehouse, past the first screen of the viewer.
    RunLine(1, [this] {
        Ui().Key(vkPageDown);
        ViewerShows("Sklad: 00003   Účet: ??????"_cp);
    });
    std::string report = ReadBytes(Start / "SK41.TXT");
    ExpectGolden(report, "closing/SK41-billions.TXT");
    for (std::size_t at = 0, end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2)
        EXPECT_EQ(report.substr(at + 130, end - at - 130), std::string(end - at - 130, ' '));
}

TEST_F(ClosingReportsTest, ProtectedOutputIsScrambled) {
    gScrambleOutput = true;
    RunLine(1, [this] { Ui().Key(vkEscape); });
    ExpectGolden(ReadBytes(Start / "SK41.TXT"), "closing/SK41-scrambled.TXT");
}

TEST_F(ClosingReportsTest, APastClosingReadsItsArchiveAndValuation) {
    auto [headers, rows] = DocumentFiles({{"00002", "200", "VY0009", "100124", {{"000000001", 2, 10, 20}}}});
    WriteBytes(Data / "skn1h.004", headers);
    WriteBytes(Data / "skn1r.004", rows);
    WriteBytes(Data / "skn3.004", Bytes(std::vector<tStockItem>{Item("00002", "000000001", "Deska", 3, 10)}));
    tWarehouseState state{};
    state.Valuation.Set("A");
    WriteBytes(Data / "sk02.004", std::string(reinterpret_cast<const char*>(&state), sizeof state));
    Ui().Do([] { gSelectedClosingNo = "004"; });
    RunLine(1, [this] { ViewerShows("Č.UZ:004"_cp); });
    std::string report = ReadBytes(Start / "SK41.TXT");
    EXPECT_NE(report.find(" Čís.pol. Název                Nomenklat  Prům.cena MJ"_cp), std::string::npos);
    EXPECT_NE(report.find("Deska"), std::string::npos);
    EXPECT_EQ(report.find("Hřebík"_cp), std::string::npos);
    EXPECT_FALSE(fs::exists(Start / "sk03.uzv")) << "no snapshot for a past closing";
    EXPECT_EQ(gCurrentItemFile, "skn3.004");
}

TEST_F(ClosingReportsTest, TheIntervalSummaryWritesItemStatesAndDeletesThemWhenTheSheetIsDeclined) {
    WriteGroups();
    RunLine(3, [this] {
        AnswerIntervalDialogs(false);
        ViewerShows("OD: 01.01.24  DO: 15.01.24"_cp);
        Ui().Key('N');
    });
    EXPECT_EQ(GetJobParam("SLMJ1"), "KS");
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty od"), "010124");
    EXPECT_EQ(GetReg("par\\Sklad.par", "Karty do"), "150124");
    EXPECT_EQ(GetReg("par\\Sklad.par", "SKV1"), "00001");
    EXPECT_EQ(GetReg("par\\Sklad.par", "SKV2"), "") << "a code of 3 characters serves one run";
    EXPECT_EQ(GetJobParamIn(DataPath(""), "SKDINV"), "240115");
    ExpectGolden(ReadBytes(Start / "SK41V.TXT"), "closing/SK41V.TXT");
    EXPECT_FALSE(fs::exists(Start / "sk03i.wrk")) << "No deletes the item states";
}

TEST_F(ClosingReportsTest, TheInventorySheetAcceptedPrintsFromTheItemStates) {
    WriteGroups();
    std::vector<std::string> sheets;
    ShellRoutines().PrintClosingInventorySheet = [&] {
        sheets.push_back(gSheetSource + " " + std::to_string(fs::file_size(Start / "sk03i.wrk")));
    };
    RunLine(3, [this] {
        AnswerIntervalDialogs(false);
        ViewerShows("OD: 01.01.24  DO: 15.01.24"_cp);
        Ui().Key('A', ssShift);
    });
    EXPECT_EQ(sheets, (std::vector<std::string>{"S240115 " + std::to_string(4 * sizeof(tStockItem))}));

    ExpectGolden(ReadBytes(Start / "sk03i.wrk"), "closing/sk03i.wrk");
}

// The costing export's request left in any of the interval's dialogs, by Esc or by the window's
// close: no request file, no report, nothing stored of the dialog left (an interval confirmed
// before is kept for the next run); the request is taken all the same.
TEST_F(ClosingReportsTest, AnExportRequestLeftInADialogWritesNothing) {
    WriteGroups();
    struct Case {
        const char* dialog;
        std::function<void(tHeadless&)> keys;
    };
    std::vector<Case> cases = {
        {"the tracked unit", [](tHeadless& ui) { ui.Key('A', ssShift).Key(vkEscape); }},
        {"the interval", [](tHeadless& ui) { ui.Key('N').Key('N').Key(vkEscape); }},
        {"the warehouses", [](tHeadless& ui) { ui.Key('N').Key('N').Key(vkF2).Key(vkEscape); }},
        {"the interval's window closed", [](tHeadless& ui) { ui.Key('N').Key('N').Do([] { fDotazy().Close(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        std::string unit = GetJobParam("SLMJ1"), interval = GetReg("par\\Sklad.par", "Karty od"),
                    warehouses = GetReg("par\\Sklad.par", "SKV1");
        SetJobParam("SKVELM", "A");
        Ui().Click("UZSEST").Key(vkHome).Key(vkDown).Key(vkDown).Key(vkEnter);  // the line taken last is offered
        c.keys(Ui());
        Ui().Key(vkEscape);
        EXPECT_EQ(Run(), kExitNormal);
        EXPECT_FALSE(fs::exists(Start / "skvelm.wrk"));
        EXPECT_FALSE(fs::exists(Start / "SK41V.TXT"));
        EXPECT_EQ(GetJobParam("SLMJ1"), unit);
        if (std::string(c.dialog) != "the warehouses") {
            EXPECT_EQ(GetReg("par\\Sklad.par", "Karty od"), interval);
        }
        EXPECT_EQ(GetReg("par\\Sklad.par", "SKV1"), warehouses);
        EXPECT_EQ(GetJobParam("SKVELM"), "");
    }
}

TEST_F(ClosingReportsTest, AnExportRequestIsServedInsteadOfTheReportAndTheWorkbookWritten) {
    WriteGroups();
    SetDriveRoot('\\', Root.string());
    SetJobParam("SKVELM", "A");
    RunLine(3, [this] {
        AnswerIntervalDialogs(true);
        Ui().Do([this] { EXPECT_NE(Ui().ActiveFormName(), "fPozri"); });
    });
    EXPECT_EQ(GetJobParam("SKVELM"), "");
    ExpectGolden(ReadBytes(Start / "skvelm.wrk"), "closing/skvelm.wrk");
    EXPECT_TRUE(Logged("warning: " + "Soubor \\ORVENA3W\\MORISTA.xlsx je vytvořen"_cp)) << ::testing::PrintToString(Log.Log);
    fs::path book = Root / "ORVENA3W" / "MORISTA.xlsx";
    std::string strings = WorkbookPart(book, "xl/sharedStrings.xml"), sheet = WorkbookPart(book, "xl/worksheets/sheet1.xml");
    for (const char* heading : {"Sklad", "Položka", "p.stav MJ", "p.stav CZK", "příjem MJ", "příjem CZK", "cen.odch.",
                                "výdej MJ", "výdej CZK", "přec. CZK", "kon.stav MJ", "kon.stav CZK",
                                "\\ORVENA3W\\MORISTA.xlsx"})
        EXPECT_NE(strings.find(std::string(">") + heading + "<"), std::string::npos) << heading;
    // One row per item of 00001 from row 6 on, the figures numeric cells with the report's values.
    EXPECT_NE(sheet.find("<row r=\"5\""), std::string::npos);
    EXPECT_NE(sheet.find("<row r=\"9\""), std::string::npos);
    EXPECT_EQ(sheet.find("<row r=\"10\""), std::string::npos);
    const std::vector<std::pair<std::string, std::string>> figures = {
        {"C7", "23"}, {"D7", "46"}, {"E7", "10"}, {"F7", "20"}, {"G7", "1"}, {"H7", "2.5"}, {"I7", "5"}, {"J7", "0"},
        {"K7", "30.5"}, {"L7", "61"}, {"D9", "-1"}, {"J8", "3"}, {"L8", "27"}};
    for (const auto& [cell, value] : figures) EXPECT_EQ(CellOf(sheet, cell), "<v>" + value + "</v>") << cell;
    EXPECT_NE(CellOf(sheet, "A7").find("t=\"s\""), std::string::npos) << "the warehouse is text";
    // The heading row bold, the columns 8 and 12 wide.
    std::size_t row5 = sheet.find("<row r=\"5\"");
    EXPECT_NE(sheet.substr(row5, sheet.find('>', row5) - row5).find("customFormat=\"1\""), std::string::npos);
    EXPECT_NE(WorkbookPart(book, "xl/styles.xml").find("<b/>"), std::string::npos);
    EXPECT_NE(sheet.find("<col min=\"1\" max=\"1\" width=\"8."), std::string::npos) << sheet.substr(0, 800);
    EXPECT_NE(sheet.find("<col min=\"2\" max=\"25\" width=\"12."), std::string::npos);
    EXPECT_FALSE(fs::exists(Root / "ORVENA3W" / "MORISTA.xls"));
    EXPECT_FALSE(fs::exists(Start / "XLS" / "SK41V.CSV"));
    EXPECT_TRUE(fs::exists(Start / "sk03i.wrk")) << "kept when a request was served";
}

// Quantities of three decimals leave an interval for the costing system and the spreadsheet as
// the item file holds them, not as the report rounds them to its picture: 00001/1002 holds
// 123456789.125 and does not move, 00001/1003 issued 29.412, 19.608 and 9.804 and holds 15.176.
TEST_F(ClosingReportsTest, TheCostingExportAndTheWorkbookCarryTheItemFilesQuantities) {
    WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{Item("00001", "000001002", "Plech", 123456789.125, 1),
                                                                Item("00001", "000001003", "Drát"_cp, 15.176, 2)}));
    auto [headers, rows] = DocumentFiles(
        {{"00001", "200", "VY0001", "050124", {{"000001003", 29.412, 2, 58.82}, {"000001003", 19.608, 2, 39.22}, {"000001003", 9.804, 2, 19.61}}}});
    WriteBytes(Data / "sk01h.dta", headers);
    WriteBytes(Data / "sk01r.dta", rows);
    SetDriveRoot('\\', Root.string());
    fs::create_directories(Root / "VELM");
    SetReg("par\\sys.par", "Disk ExpVelm", "D:\\VELM\\");
    SetJobParam("SKVELM", "A");
    RunLine(3, [this] {
        Ui().Key('A', ssShift);  // the workbook; without item groups no conversion is offered
        Retype(10, "01.01.24");
        Ui().Key(vkDown);
        Retype(10, "15.01.24");
        Ui().Key(vkF2);
        Retype(7, "00001");
        Ui().Key(vkF2);
    });
    ExportStockForCosting();

    std::vector<std::string> quantities;
    std::istringstream lines(ReadBytes(Root / "VELM" / "zasoby.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        quantities.push_back(fields.at(1) + " " + fields.at(3) + " " + TrimLeftBlanks(fields.at(4)));
    }
    EXPECT_EQ(quantities, (std::vector<std::string>{"     1002 0 123456789,125", "     1002 9 123456789,125",
                                                    "     1003 0 74,000", "     1003 2 58,824", "     1003 9 15,176"}));
    std::string sheet = WorkbookPart(Root / "ORVENA3W" / "MORISTA.xlsx", "xl/worksheets/sheet1.xml");
    const std::vector<std::pair<std::string, std::string>> cells = {
        {"C6", "123456789.125"}, {"K6", "123456789.125"}, {"L6", "123456789.13"},
        {"C7", "74"}, {"H7", "58.824"}, {"I7", "117.65"}, {"K7", "15.176"}};
    for (const auto& [cell, value] : cells) EXPECT_EQ(CellOf(sheet, cell), "<v>" + value + "</v>") << cell;
}

}  // namespace

namespace {

// Yes to the offer prints the closing sheet of the interval's converted states; the next sheet
// from the menu is the item file's again.
TEST_F(ClosingReportsTest, TheOfferedInventorySheetIsPrintedFromTheIntervalsStates) {
    InstallStockReportRoutines();
    WriteGroups();
    RunLine(3, [this] {
        AnswerIntervalDialogs(false);
        ViewerShows("OD: 01.01.24  DO: 15.01.24"_cp);
        Ui().Key('A', ssShift).Key('N').Key('N');
        ViewerShows("SOUPIS ZÁSOB  k 15.01.24"_cp);
    });
    std::string sheet = ReadBytes(Start / "SK54.TXT");
    EXPECT_NE(sheet.find("Množství je přepočítáno na KS        "_cp), std::string::npos);
    EXPECT_EQ(gSheetSource, "");
    EXPECT_TRUE(fs::exists(Start / "sk03i.wrk"));
}

}  // namespace
