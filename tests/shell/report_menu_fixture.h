#pragma once
// The closing reports run from the main form's menus: the real report files, the viewer and the
// closing routines; a report shown is looked at and left with Esc.
#include "tests/shell/shell_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "documents/document_records.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "shell/closing_routines.h"
#include "stock/stock_services.h"
#include "tests/record_bytes.h"

#include <tuple>
#include <vector>

// A posted document of the open period or of an archive.
struct tDoc {
    std::string Warehouse, Kind, Number, Date;
    std::vector<std::tuple<std::string, double, double, double>> Rows;  // item, quantity, price, amount
};

// sk01h.dta and sk01r.dta (or an archive's skn1h and skn1r) as the posting writes them.
inline std::pair<std::string, std::string> DocumentFiles(const std::vector<tDoc>& docs) {
    std::vector<tDocHeader> headers;
    std::vector<tDocRow> rows;
    for (const tDoc& d : docs) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set(d.Warehouse);
        h.CostCentre.Set("00090");
        h.MovementKind.Set(d.Kind);
        h.DocNo.Set(d.Number);
        h.DocDate.Set(d.Date);
        h.Indicator.Set("   ");
        h.FirstRow = static_cast<int32_t>(rows.size());
        h.RowCount = static_cast<uint16_t>(d.Rows.size());
        double amount = 0;
        for (const auto& [item, quantity, price, rowAmount] : d.Rows) {
            tDocRow row;
            row.HeaderSeq = 0;
            row.Warehouse.Set(d.Warehouse);
            row.MovementKind.Set(d.Kind);
            row.ItemNo.Set(item);
            row.Quantity = quantity;
            row.Price = price;
            row.Amount = rowAmount;
            rows.push_back(row);
            amount += rowAmount;
        }
        h.Amount = amount;
        headers.push_back(h);
    }
    return {Bytes(headers), Bytes(rows)};
}

class ReportMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gPageLines = 60;
        InstallReportFiles();
        InstallReportViewer();
        InstallClosingRoutines();
    }
    void TearDown() override {
        CloseCodeLists();
        SetStockServices(nullptr);
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        ShellTest::TearDown();
    }
    // Takes the line of the button's menu.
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
};
