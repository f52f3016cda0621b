// The date prompts of the closing and the stock-taking, each typed in every form a clerk types a
// date in, checked by the date the run then uses: the date of the stock-taking's issues and the
// interval of the interval reports; and the free-text date of the stock-taking list's heading,
// printed as typed.
#include "stock_taking_fixture.h"

#include "closing/interval_dialog.h"
#include "closing/inventory_settlement.h"
#include "framework/report_output.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/params.h"
#include "tests/typed_dates.h"

#include <gtest/gtest.h>

namespace {

// Rows of A (d -5, t +2) and B (d +4, t -1).
class TypedClosingDatesTest : public StockTakingTest {
protected:
    void SetUp() override {
        StockTakingTest::SetUp();
        WriteRows({InventoryRow("00001", "000000001", "A", 10, 5, 2), InventoryRow("00001", "000000002", "B", 0, 4, -1)});
        InstallReportFiles();
        InstallReportViewer();
    }
    void TearDown() override {
        SetReportViewer(nullptr);
        SetReportOutput(nullptr);
        StockTakingTest::TearDown();
    }
};

// " Zadejte datum pro výdejky z inventury ": the date of every issue line; the surplus of B.
TEST_F(TypedClosingDatesTest, TheStockTakingIssuesTakeTheDateTyped) {
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        Log.Log.clear();
        Ui().Key(vkF2).Key(vkF2);  // the job and the cost centre as offered
        TypeDateForm(Ui(), form, vkF2, false).Click("Entry2").Key(vkEnter);
        ASSERT_TRUE(CreateInventoryIssueLines());
        std::vector<tIssueLine> lines = Records<tIssueLine>(ReadBytes(Start / "rm09.wrk"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].Date.Get(), kTypedFormsDate);
        EXPECT_EQ(Warned(TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(Ui().ScriptDone());
    }
}

// "Datum Příjmu-Výdeje" of the stock cards and the turnover summary: the interval typed, kept
// for the next run.
TEST_F(TypedClosingDatesTest, TheIntervalOfTheIntervalReportsIsTheDaysTyped) {
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        Log.Log.clear();
        Ui().Key(vkDown).Key('A', ssCtrl).Text(form.Text).Key(vkUp);
        TypeDateForm(Ui(), form, vkF2, false);
        std::string from, to;
        ASSERT_TRUE(AskCardInterval(from, to));
        EXPECT_EQ(from + "-" + to, "270201-270201");
        EXPECT_EQ(GetReg("par\\Sklad.par", "Karty od"), kTypedFormsDate);
        EXPECT_EQ(Warned(TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(Ui().ScriptDone());
    }
}

// The heading's date is free text: printed whole, as typed.
TEST_F(TypedClosingDatesTest, TheStockTakingListPrintsItsHeadingDateAsTyped) {
    OpenMenu();
    Entry(4).Key('N');
    Ui().Key('A', ssCtrl).Text("31.12.2026").Key(vkF2).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape);
    Run();
    std::string report = ReadBytes(Start / "SKINV.TXT");
    EXPECT_NE(report.find("PODKLADY PRO INVENTURU   k  31.12.2026   "), std::string::npos) << report.substr(0, 300);
}

}  // namespace
