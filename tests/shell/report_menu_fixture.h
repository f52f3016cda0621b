#pragma once
// The closing reports run from the main form's menus: the real report files, the viewer and the
// closing routines; a report shown is looked at and left with Esc.
#include "tests/shell/shell_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "shell/closing_routines.h"
#include "stock/stock_services.h"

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
