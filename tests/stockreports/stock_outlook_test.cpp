// The stock outlook from the material-sheet menu: the periods it lists, the issues it counts,
// the cover it prints, and the interval and marks it refuses to guess at.
#include "report_fixture.h"

#include "documents/document_records.h"
#include "stockreports/stock_outlook.h"
#include "tests/record_bytes.h"

namespace {

// The tests write whole periods as pairs of header and row files, then either walk the menu by a
// script of keys or call the window's print method directly, and read the report back as text. A
// header points to its rows by zero-based position and count, so the rows must be written in the
// order the headers claim them. Keys and checks are queued first and take effect when LeaveAndRun,
// ShowModal or the printing runs, which is why they stand before the call they belong to.
tDocHeader OutlookHeader(const std::string& warehouse, const std::string& kind, const std::string& date,
                         int32_t firstRow, uint16_t rows) {
    tDocHeader h = NewDocHeader();
    h.Warehouse.Set(warehouse);
    h.CostCentre.Set("00010");
    h.MovementKind.Set(kind);
    h.DocNo.Set("VY0001");
    h.DocDate.Set(date);
    h.FirstRow = firstRow;
    h.RowCount = rows;
    return h;
}

// At a price of 1.0 the amount equals the quantity. HeaderSeq stays zero in each row, so the
// FirstRow and RowCount of the headers are what assigns a row to its document.
tDocRow OutlookRow(const std::string& warehouse, const std::string& kind, const std::string& item, double quantity) {
    tDocRow r{};
    r.Warehouse.Set(warehouse);
    r.MovementKind.Set(kind);
    r.ItemNo.Set(item);
    r.Quantity = quantity;
    r.Price = 1.0;
    r.Amount = quantity;
    return r;
}

// The name is filled up to 20 characters, the same width the printed line is compared with further
// down.
tStockItem OutlookItem(const std::string& warehouse, const std::string& number, const std::string& name, double quantity) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(number);
    item.Name1.Set(Padded(name, 20));
    item.Quantity = quantity;
    return item;
}

class StockOutlookTest : public tReportTest {
protected:
    // Items 00001/1 (10 in stock), 00001/2 (none) and 00002/1; archive 004 of December, 006 of
    // January and February, the open period of January.
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
        WriteBytes(Data / "sk03.dta", Bytes(std::vector<tStockItem>{OutlookItem("00001", "000000001", "Alfa", 10),
                                                                   OutlookItem("00001", "000000002", "Beta", 0),
                                                                   OutlookItem("00002", "000000001", "Alfa", 7)}));
        for (const char* stale : {"skn1h.004", "skn1r.004", "skn1h.006", "skn1r.006"}) fs::remove(Data / stale);
        WriteBytes(Data / "skn1h.004", Bytes(std::vector<tDocHeader>{OutlookHeader("00001", "200", "051224", 0, 1)}));
        WriteBytes(Data / "skn1r.004", Bytes(std::vector<tDocRow>{OutlookRow("00001", "200", "000000001", 100)}));
        // 006: an issue of Alfa and of an item no longer kept, a receipt, another warehouse's
        // issue and an issue after the interval.
        WriteBytes(Data / "skn1h.006",
                   Bytes(std::vector<tDocHeader>{OutlookHeader("00001", "201", "020125", 0, 2),
                                                 OutlookHeader("00001", "100", "030125", 2, 1),
                                                 OutlookHeader("00002", "200", "040125", 3, 1),
                                                 OutlookHeader("00001", "200", "150225", 4, 1)}));
        // The first document owns rows 0 and 1, the others rows 2, 3 and 4 in turn. The quantities
        // that must stay out of the cover of Alfa in warehouse 00001 all differ (5, 1000, 50 and
        // 9), so a wrong total hints at which row slipped in.
        WriteBytes(Data / "skn1r.006", Bytes(std::vector<tDocRow>{OutlookRow("00001", "201", "000000001", 40),
                                                                 OutlookRow("00001", "201", "000000003", 5),
                                                                 OutlookRow("00001", "100", "000000001", 1000),
                                                                 OutlookRow("00002", "200", "000000001", 50),
                                                                 OutlookRow("00001", "200", "000000001", 9)}));
        WriteBytes(Data / "sk01h.dta", Bytes(std::vector<tDocHeader>{OutlookHeader("00001", "250", "200125", 0, 1),
                                                                    OutlookHeader("00001", "300", "210125", 1, 1)}));
        WriteBytes(Data / "sk01r.dta", Bytes(std::vector<tDocRow>{OutlookRow("00001", "250", "000000001", 20),
                                                                 OutlookRow("00001", "300", "000000001", 3)}));
        // A name from outside that only looks like an archive.
        WriteBytes(Data / "skn1h.x\\y", Bytes(std::vector<tDocHeader>{OutlookHeader("00001", "200", "010125", 0, 1)}));
    }
    // ML 7 with memo "00001", Start, the marks, then the interval answers.
    void StartOutlook(const std::function<void(tHeadless&)>& marks) {
        // The script is still open when this returns: the caller adds the answers that follow the
        // marks, the Escape that leaves fVize, and LeaveAndRun.
        TakeLine("ML", 7);
        Ui().ExpectTop("fVize").Click("lVybSkl").Text("00001").Click("bStart").ExpectTop("fTXT1");
        marks(Ui());
    }
};

TEST_F(StockOutlookTest, IssuesOfTheMarkedPeriodsGiveTheDaysOfCover) {
    StartOutlook([](tHeadless& ui) {
        ui.Do([&] {
              // The screen is read from the top down, so the list proves the order of the periods
              // as well as their presence. The stray file is looked for by the start of its name,
              // which catches it however the rest would be displayed.
              std::vector<std::string> rows;
              for (int y = 0; y < ui.Rows(); ++y)
                  for (const char* name : {"skn1h.004", "skn1h.006", "sk01h.dta", "skn1h.x"})
                      if (ui.Row(y).find(name) != std::string::npos) rows.push_back(name);
              EXPECT_EQ(rows, (std::vector<std::string>{"skn1h.004", "skn1h.006", "sk01h.dta"})) << ui.Dump();
          })
            .Key(vkDown)
            .Key(vkInsert)
            .Key(vkInsert)
            .Key(vkEscape);
    });
    // A date that is none is asked again; then 30 days.
    Type("32.1.25").Key(vkDown);
    Type("30.1.25").Key(vkF2);
    // This replaces the refused date, while 30 January stands. With both ends counted, 1 to 30
    // January makes the 30 days.
    Type("1.1.25").Key(vkF2);
    Ui().Key(vkEscape).Key(vkEscape);  // the viewer, the window
    LeaveAndRun();
    EXPECT_TRUE(Said("Chybný datum"_cp));
    ExpectGolden(ReportText("VIZE"), "vize.txt");
    // The memo is kept for the next start of the program.
    EXPECT_EQ(ReadBytes(Start / "vybrane.skl"), "00001\r\n");
    // A new window has nothing of what was typed into the first, so it stands for the next start:
    // its line has to come back from vybrane.skl, without the line end.
    TfVize next;
    Ui().Do([&] { EXPECT_EQ(next.lVybSkl.Lines, std::vector<std::string>{"00001"}); }).Key(vkEscape);
    next.ShowModal();
}

// A correction dated back stands last in the open period's file: the period still runs from
// its earliest document to its latest.
TEST_F(StockOutlookTest, APeriodRunsFromItsEarliestToItsLatestDocument) {
    // The added header claims no rows, so the two rows already in sk01r.dta still fit. Taking the
    // first and last records would give 20.01 to 02.01; the earliest and latest dates give 02.01
    // to 21.01.
    WriteBytes(Data / "sk01h.dta", Bytes(std::vector<tDocHeader>{OutlookHeader("00001", "250", "200125", 0, 1),
                                                                OutlookHeader("00001", "300", "210125", 1, 1),
                                                                OutlookHeader("00001", "200", "020125", 2, 0)}));
    StartOutlook([](tHeadless& ui) {
        ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("sk01h.dta 02.01.25 21.01")) << ui.Dump(); }).Key(vkEscape);
    });
    Ui().ExpectTop("fVize").Key(vkEscape);
    LeaveAndRun();
}

TEST_F(StockOutlookTest, NothingMarkedOrEscAtTheIntervalMakesNoReport) {
    StartOutlook([](tHeadless& ui) { ui.Key(vkEscape); });
    // The first pass, with nothing marked, came straight back to fVize. This one marks a period
    // and so reaches the question for the interval, where Escape gives up.
    Ui().ExpectTop("fVize").Click("bStart").Key(vkInsert).Key(vkEscape).ExpectTop("fDotazy").Key(vkEscape);
    Ui().ExpectTop("fVize").Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(fs::exists(Start / "VIZE.TXT"));
}

TEST_F(StockOutlookTest, AnIntervalEndingBeforeItStartsCountsAsOneDay) {
    WriteBytes(Start / "radky.wrk", Bytes(std::vector<tDocRow>{OutlookRow("00001", "200", "000000001", 4),
                                                              OutlookRow("00001", "200", "000000001", 1)}));
    TfVize window;
    // Queued ahead of the call, because the printing shows its report and the key has to be there
    // to close it.
    Ui().Key(vkEscape);
    // The dates are year, month, day: from 30 January back to 1 January.
    window.PrintStockOutlook("=radky.wrk", "250130", "250101");
    std::string text = ReportText("VIZE");
    // The two rows add up to 4 + 1 = 5.00 issued. Over one day that is 5 a day, and the 10.00 in
    // stock last 10 / 5 = 2.00 days.
    std::string line = "00001 000000001 " + Padded("Alfa", 20) + "          5.00" + "       10.00" + "           2.00";
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

TEST(StockOutlookNames, OnlyArchiveHeaderNamesAreTaken) {
    for (const char* good : {"skn1h.004", "SKN1H.123", "sk01h.dta"}) EXPECT_TRUE(IsPeriodHeaderFile(good)) << good;
    // Refused are a tail that is not exactly three digits, a rows file in place of a header file,
    // and a path in front of an otherwise good name.
    for (const char* bad : {"skn1h.x\\y", "skn1h.00", "skn1h.0001", "skn1r.004", "skn1h.00a", "../skn1h.004"})
        EXPECT_FALSE(IsPeriodHeaderFile(bad)) << bad;
}

}  // namespace
