// The date prompts of the generated documents, each typed in every form a clerk types a date in,
// checked by the date the run then uses: the text imports' lines, the sales window's choice of
// sales, the posting date of the waiting set.
#include "documents/sales_issues.h"
#include "documents/text_imports.h"
#include "generated_posting_fixture.h"
#include "tests/typed_dates.h"

namespace {

class TypedDatePromptsTest : public tDocumentsTest {
protected:
    void SetUp() override {
        tDocumentsTest::SetUp();
        std::filesystem::create_directories(folder / "H" / "vydejka");
        std::filesystem::create_directories(folder / "H" / "prijem");
        SetDriveRoot('H', (folder / "H").string());
        WriteBytes("master.job", std::string(kJobTableBytes, '\0'));
    }
    // The dates of the lines the run wrote into a work file of the working folder.
    std::vector<std::string> LineDates(const std::string& file) {
        std::vector<std::string> dates;
        for (const tIssueLine& line : RecordsOf<tIssueLine>(::ReadBytes(folder / file))) dates.push_back(line.Date.Get());
        return dates;
    }
    bool Warned(const std::string& text) const {
        return std::find(log.Log.begin(), log.Log.end(), "warning: " + text) != log.Log.end();
    }

    tHeadless ui;
};

tIssueLine SaleOn(const std::string& date) {
    tIssueLine line;
    line.Warehouse.Set("00001");
    line.ItemNo.Set("000000001");
    line.CostCentre.Set("00009");
    line.Job.Set(std::string(10, ' '));
    line.OutsideDocNo.Set("FA" + date + "00");
    line.Text.Set(std::string(20, ' '));
    line.Date.Set(date);
    line.Indicator.Set("P");
    line.Quantity = 1.0;
    line.ReferenceItem.Set("000000000");
    line.KindOverride.Set("000000000");
    line.Reference.Set("00000 ");
    return line;
}

// "Výdejky z bílé hmoty" and "Příjemky z DF": the date typed is the date of every line.
TEST_F(TypedDatePromptsTest, TheTextImportsDateTheirLinesAsTyped) {
    std::ofstream(folder / "H" / "vydejka" / "vydejka.txt", std::ios::binary) << "00001\t1\t\t2\r\n";
    std::ofstream(folder / "H" / "prijem" / "prijem01.txt", std::ios::binary) << "00001\tDL1\tText\t1\t2\t\r\n";
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        log.Log.clear();
        TypeDateForm(ui, form, vkF2, false).Key(vkF2);  // the drive as offered
        ASSERT_TRUE(ImportIssueLinesFromText());
        EXPECT_EQ(LineDates("rm04.wrk"), std::vector<std::string>{kTypedFormsDate});
        TypeDateForm(ui, form, vkF2, false);
        ASSERT_TRUE(ImportReceiptLinesFromText());
        EXPECT_EQ(LineDates("rm09.wrk"), std::vector<std::string>{kTypedFormsDate});
        EXPECT_EQ(Warned(TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(ui.ScriptDone());
    }
    // The receipts' zero date keeps its marker, which gives the first document the working date.
    ui.Key('A', ssCtrl).Text("00.00.00").Key(vkF2);
    ASSERT_TRUE(ImportReceiptLinesFromText());
    EXPECT_EQ(LineDates("rm09.wrk"), std::vector<std::string>{"0000O0"});
}

// "Vytvoření výdejek z faktur a pokladny": a window of one day, typed in both boxes, takes that
// day's sale alone - neither the same day of 2020 nor the days around it.
TEST_F(TypedDatePromptsTest, TheSalesWindowTakesTheSalesOfTheDaysTyped) {
    const std::vector<tIssueLine> sales = {SaleOn("310127"), SaleOn("010227"), SaleOn("020227"), SaleOn("010220")};
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        log.Log.clear();
        WriteBytes("skvy.dta", BytesOf(sales));
        ui.Key('A', ssShift);  // a window of dates
        ui.Key(vkDown).Key('A', ssCtrl).Text(form.Text).Key(vkUp);
        TypeDateForm(ui, form, vkF2, false);
        ASSERT_TRUE(CollectSalesIssueLines(""));
        EXPECT_EQ(LineDates("rm09.wrk"), std::vector<std::string>{kTypedFormsDate});
        EXPECT_EQ(LineDates("skvya.wrk"), (std::vector<std::string>{"310127", "020227", "010220"}));
        EXPECT_EQ(Warned(TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(ui.ScriptDone());
    }
}

using TypedPostingDateTest = GeneratedPostingTest;

// "Přidání vytvořených výdejek ke skladům": the date typed dates the documents the run posts.
TEST_F(TypedPostingDateTest, TheWaitingSetIsPostedOnTheDateTyped) {
    std::map<std::string, std::string> before = Files();
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        Restore(before);
        log.Log.clear();
        SetJob("VYDEJKY", "PPV");
        SetJob("PLNORM", "P1");
        TypeDateForm(ui, form, vkF2, false);
        AddGeneratedIssuesToStock();
        std::vector<tDocHeader> headers = Headers();
        ASSERT_EQ(headers.size(), 13u);
        EXPECT_EQ(headers[10].DocDate.Get(), kTypedFormsDate);
        EXPECT_EQ(Logged("warning: " + TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(ui.ScriptDone());
        gDataEntryMask = std::string(21, ' ');
    }
}

}  // namespace
