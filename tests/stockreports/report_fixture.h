#pragma once
// The data folder of the stock-report tests, written with the program's own record structs, and
// the golden harness of the reports.
//
// One folder serves every stock report. Settings: user 01, working date 15.01.25, 20 lines a
// page, VAT rates 12/21/0 (codes 1, 2, 3), currency "Kč ", master.job UCDAT "01" and UCROK
// "2025"; sk02.dta holds the open closing 007 at fixed prices (average prices by an option).
// Code lists: CI30.DTA with the warehouse 00001 (account 131000) and the cost centres 00010 and
// 00020 (the warehouse 00002 is absent, so it prints blank); DlSkup.DTA with group "  1" (pair 2
// "KG", factor 0.5) and group "  2" without KG; skkod.dta with two item codes; zakmuv.dta with
// three contracts, one out of order for position 3.
// Items (sk03.dta): eight sorted and two appended since the last sort (master.job SK03 "2"):
//   00001/000000120 ŠROUB M 8 ZINK  12 ks   min 10 max 0, sales 121.00 / 121.0005 at VAT code 2,
//                                           a second name, bar code B1 (a main item)
//   00001/000000121 Šroub M10       -1 KS   no receipt date, bar code B1 too
//   00001/000000130 Matice           0 ks   worth 3.00
//   00001/000000200 Hřebík           3 kš   at 0.835
//   00001/000000210 Drát          10.5 ks   max 5, group "  2"
//   00002/000000120 ŠROUB M 8 ZINK   5 ks   the same number in the second warehouse, sales
//                                           price 121.0005
//   00002/000000300 Prach      0.00005 "Kč " (an item kept in money)
//   00002/000000310 Zrnko       0.0001 ks
//   00001/000000125 Podložka        20 ks   worth 230.00 (appended)
//   00001/000000050 Kolík            5 ks   at 12.00 (appended)
// Documents of the open period 007 (sk01h.dta, sk01r.dta): a fixed-price receipt of five rows
// with a price deviation (one row 3 × 1.333 = 4.00); issues to the cost centres 00010 and 00020
// on the jobs ZAK0100001 and ZAK0100002; a revaluation of two rows; a receipt flagged "V" of 5
// at 10.00 on Podložka; an issue flagged "X" of 10 at 12.00 on Kolík; a receipt flagged "U"
// without a debit account. Archives 004 and 006 (no 005): skn3, skn1h, skn1r and sk02 each; 006
// holds a document dated 010130.
//
// Later reports add records behind an option of tReportFolder, so that no existing golden
// changes.
#include "stock/stock_item.h"
#include "tests/shell/shell_fixture.h"

#include <string>
#include <vector>

struct tReportFolder {
    bool AveragePrices = false;  // sk02.dta valued at average prices
    std::string Settings;        // lines of the installation settings file
};

// The items of sk03.dta in file order.
std::vector<tStockItem> FixtureItems();
// Writes the whole data folder into data (the host folder of D:\DATA\).
void WriteReportFolder(const fs::path& data, const tReportFolder& options = {});
// The working date of the folder.
inline const tDateTime kFixtureDate{2025, 1, 15, 8, 0, 0, 0};

class tReportTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen of the criteria window is 113 columns wide.
    void UseFolder(const tReportFolder& options = {});
    // Takes line n of a main-form button's menu; the script goes on in what the line opened.
    void TakeLine(const std::string& button, int line);
    // Leaves the menu and the main form; runs the whole script.
    void LeaveAndRun();
    // The report text as written (the start folder), and whether its CSV side file is gone.
    std::string ReportText(const std::string& code) const;
    bool SideFileLeft(const std::string& code) const;
    // Compares with tests/golden/stockreports/<name>; RAVORO_UPDATE_GOLDEN=1 rewrites it.
    void ExpectGolden(const std::string& text, const std::string& name) const;
    // A message shown to the user holds the text.
    bool Said(const std::string& text) const;
    // Types a text into the prompt field that has the focus, over what it holds.
    tHeadless& Type(const std::string& text);
};
