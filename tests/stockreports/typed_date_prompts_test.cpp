// The date prompts of the stock reports, each typed in every form a clerk types a date in and
// checked by what the report then uses: the cut-off of "Nepohyblivé zásoby", the bounds of the
// document selection, the cut-off of the inventory export, the interval of the stock outlook;
// and the free-text date of the count sheets' headings, printed as typed.
#include "document_selection_fixture.h"

#include "runtime/master_job.h"
#include "stockreports/stock_outlook.h"
#include "tests/typed_dates.h"

namespace {

class TypedReportDatesTest : public tReportTest {
protected:
    // A fresh program and folder for the next form.
    void Again() {
        TearDown();
        SetUp();
    }
};

// The items without a receipt since the cut-off: only Matice, last received on 10.12.24, of
// those worth at least 0.01; the heading names the cut-off. A date that is none is refused by
// the report's own message and asked again.
TEST_F(TypedReportDatesTest, TheSlowMovingStockTakesItsCutOffAsTyped) {
    for (const tTypedDateForm& form : TypedDateForms("020125")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        UseFolder();
        TakeLine("PREHLSKP", 10);
        TypeDateForm(Ui(), form, vkEnter, false).Key(vkEnter).Key(vkEnter).Key(vkEnter);
        Ui().Key(vkEscape);  // the viewer
        LeaveAndRun();
        std::string text = ReportText("SK55");
        EXPECT_NE(text.find("ZÁSOBY bez PŘÍJMU od 02.01.25 "_cp), std::string::npos) << text;
        EXPECT_NE(text.find("      130 Matice"), std::string::npos) << text;
        EXPECT_EQ(text.find("      120 "), std::string::npos) << text;
        EXPECT_EQ(Said("Chybný datum"_cp), !form.Refused.empty());
        Again();
    }
}

// The date of a count sheet's heading is free text: printed whole, as typed.
TEST_F(TypedReportDatesTest, TheCountSheetsPrintTheHeadingDateAsTyped) {
    struct Case {
        const char* Code;
        int Line;
        std::function<void(tHeadless&)> Before, After;  // the questions around the date
        std::string Heading;
    };
    const std::vector<Case> cases = {
        {"SK53", 12, [](tHeadless& ui) { ui.Key(vkEnter).Key('N').Key('N').Key('N'); }, [](tHeadless&) {},
         "SOUPIS ZÁSOB    k  31.12.2026   "_cp},
        {"SK54", 15, [](tHeadless&) {}, [](tHeadless& ui) { ui.Key('N').Key('N'); }, "SOUPIS ZÁSOB  k 31.12.2026  "_cp},
        {"SK54", 21, [](tHeadless&) {}, [](tHeadless& ui) { ui.Key('N').Key('N'); }, "SOUPIS ZÁSOB  k 31.12.2026  "_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        UseFolder();
        TakeLine("PREHLSKP", c.Line);
        c.Before(Ui());
        Type("31.12.2026").Key(vkEnter);
        c.After(Ui());
        Ui().Key(vkEscape);  // the viewer
        LeaveAndRun();
        EXPECT_NE(ReportText(c.Code).find(c.Heading), std::string::npos) << ReportText(c.Code).substr(0, 300);
        Again();
    }
}

// "Datum posledního pohybu prázdných položek": of the second warehouse Prach, last issued on the
// cut-off, is counted with the items in stock.
TEST_F(TypedReportDatesTest, TheInventoryExportTakesItsCutOffAsTyped) {
    for (const tTypedDateForm& form : TypedDateForms("100125")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        UseFolder();
        TakeLine("PREHLSKP", 17);
        TypeDateForm(Ui(), form, vkEnter, false);
        Type("00002").Key(vkEnter);
        LeaveAndRun();
        EXPECT_EQ(ReadBytes(Start / "XLS" / "InvSkExc.CSV"),
                  "sklad;polozka;nazev\r\n00002;000000120;ŠROUB M 8 ZINK      \r\n00002;000000300;Prach               \r\n"
                  "00002;000000310;Zrnko               \r\n"_cp);
        EXPECT_EQ(Said(TypedDateRefusal(form)), !form.Refused.empty());
        Again();
    }
}

// The stock outlook's interval from the date typed: its report names it.
TEST_F(TypedReportDatesTest, TheStockOutlookTakesItsIntervalAsTyped) {
    for (const tTypedDateForm& form : TypedDateForms("100125")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        UseFolder();
        TakeLine("ML", 7);
        // The window is the program's one: it keeps the warehouses of the last run.
        Ui().ExpectTop("fVize").Do([] { fVize().lVybSkl.Lines = {"00001"}; }).Click("bStart").ExpectTop("fTXT1");
        Ui().Key(vkInsert).Key(vkInsert).Key(vkInsert).Key(vkEscape);  // every period
        Ui().Key(vkDown).Key('A', ssCtrl).Text("30.01.25").Key(vkUp);
        if (!form.Refused.empty()) {
            // Refused by the outlook's own message, the interval comes back as answered.
            Ui().Key('A', ssCtrl).Text(form.Refused).Key(vkF2);
        }
        Ui().Key('A', ssCtrl).Text(form.Text).Key(vkF2);
        Ui().Key(vkEscape).Key(vkEscape);  // the viewer, the window
        LeaveAndRun();
        EXPECT_NE(ReportText("VIZE").find("Od:10.01.25 Do:30.01.25"), std::string::npos) << ReportText("VIZE").substr(0, 600);
        EXPECT_EQ(Said("Chybný datum"_cp), !form.Refused.empty());
        Again();
    }
}

// The documents' listing of the open period, its dates one day typed in both: the document of
// that day alone. A date that is none is refused by the listing's own message and the criteria
// asked again.
TEST_F(TypedReportDatesTest, TheDocumentListingTakesTheDaysTyped) {
    for (const tTypedDateForm& form : TypedDateForms("100125")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        UseFolder();
        gCurrentClosingNo = gSelectedClosingNo = "007";
        TakeLine("PREHLPV", 2);
        for (int i = 0; i < 7; ++i) Ui().Key(vkUp);
        Ui().Key('Z', ssCtrl);
        for (int i = 0; i < 7; ++i) Ui().Key(vkDown);
        Ui().Key('K', ssCtrl).Key(vkEscape);
        auto dates = [&](const std::string& from) {
            Ui().Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text(from).Key(vkDown).Key('A', ssCtrl).Text(form.Text);
            Ui().Key(vkDown).Key('A', ssCtrl).Text("S").Key(vkEnter);
        };
        if (!form.Refused.empty()) dates(form.Refused);
        dates(form.Text);
        Ui().Key(vkEscape);  // the viewer
        LeaveAndRun();
        std::string text = ReportText("SK15A");
        EXPECT_NE(text.find("VY0002"), std::string::npos) << text;
        for (const char* other : {"PR0001", "VY0001", "PC0001", "VY0003", "PR0003"})
            EXPECT_EQ(text.find(other), std::string::npos) << other;
        EXPECT_EQ(Said("Chybný datum"_cp), !form.Refused.empty());
        Again();
    }
}

using TypedSelectionDatesTest = DocumentSelectionTest;

// The bounds of the document selection, one day typed in both: the one document of that day.
// A date that is none is refused by the selection's own message and the bounds asked again.
TEST_F(TypedSelectionDatesTest, TheBoundsAreTheDaysTyped) {
    for (const tTypedDateForm& form : TypedDateForms("100125")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        Log.Log.clear();
        auto bounds = [&](const std::string& typed) {
            Ui().Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text(typed).Key(vkDown).Key('A', ssCtrl).Text(form.Text).Key(vkEnter);
        };
        if (!form.Refused.empty()) bounds(form.Refused);
        bounds(form.Text);
        Select("X1");
        EXPECT_EQ(gSelectedDocs, 1);  // VY0002
        EXPECT_EQ(GetJobParam("SKDOD01") + "-" + GetJobParam("SKDDO01"), "100125-100125");
        EXPECT_EQ(Said("Chybný datum"_cp), !form.Refused.empty());
    }
}

}  // namespace
