// The dates of the exclusion of documents by their dates (SKDATA 3), typed in every form a clerk
// types a date in: a span of one day moves that day's document alone.
#include "tests/shell/stock_closing_fixture.h"
#include "tests/typed_dates.h"

namespace {

using TypedExclusionDatesTest = StockClosingTest;

TEST_F(TypedExclusionDatesTest, TheDocumentsOfTheDaysTypedAreExcluded) {
    // The revaluation third; after it documents of 31.01.27, 01.02.27, 02.02.27 and 01.02.20.
    std::vector<tDocHeader> headers;
    std::vector<tDocRow> rows;
    for (const char* date : {"010127", "010127", "010127", "310127", "010227", "020227", "010220"}) {
        uint16_t seq = static_cast<uint16_t>(headers.size() + 1);
        tClosingDoc doc{seq == 3 ? "300" : "100", "DX" + std::to_string(1000 + seq), " ", "000000001", 1, 1};
        tDocHeader header = ClosingHeader(doc, static_cast<int32_t>(rows.size()), seq);
        header.DocDate.Set(date);
        header.DebitAccount.Set("      ");
        headers.push_back(header);
        rows.push_back(ClosingRow(doc, seq));
    }
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        WriteBytes(Data / "sk01h.dta", Bytes(headers));
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
        Ui().Click("SKDATA").Key(vkDown).Key(vkDown).Key(vkEnter);
        Ui().Key('A').Key('A', ssCtrl).Text("v").Key(vkF2);
        TypeDateForm(Ui(), form, vkF2, false);
        TypeDateForm(Ui(), {form.Text, ""}, vkF2, false);
        Ui().Key(vkEscape).Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        std::string flags;
        for (const tDocHeader& header : Records<tDocHeader>(ReadBytes(Data / "sk01h.dta")))
            flags += header.Indicator.Get().substr(0, 1);
        EXPECT_EQ(flags, "    V  ");
        EXPECT_EQ(Logged("warning: " + TypedDateRefusal(form)), !form.Refused.empty());
        TearDown();  // a fresh program for the next form
        SetUp();
    }
}

}  // namespace
