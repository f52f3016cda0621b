// The date prompts of the production planning, each typed in every form a clerk types a date in,
// checked by what the run then uses: the receipts chosen for the comparison with the plan, and
// the day the plans are made for from the production requests.
#include "documents/generated_posting.h"
#include "production/receipt_selection.h"
#include "production/request_plans.h"
#include "tests/production/pair_fixture.h"
#include "tests/production/plan_evaluation_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/typed_dates.h"

namespace {

tDocHeader ReceiptDated(const std::string& date, int32_t firstRow) {
    tDocHeader header{};
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00100");
    header.MovementKind.Set("101");
    header.DocNo.Set("PR" + date.substr(0, 4));
    header.DocDate.Set(date);
    header.Indicator.Set("   ");
    header.FirstRow = firstRow;
    header.RowCount = 1;
    return header;
}

using TypedReceiptDatesTest = PlanEvaluationTest;

// "Datum OD" and "Datum DO" of one day: the receipt of that day alone, not the same day of 2020
// nor the days around it.
TEST_F(TypedReceiptDatesTest, TheReceiptsOfTheDaysTypedAreChosen) {
    WriteBytes("sk01h.dta", Bytes(std::vector{ReceiptDated("310127", 0), ReceiptDated("010227", 1),
                                              ReceiptDated("020227", 2), ReceiptDated("010220", 3)}));
    std::vector<tDocRow> rows(4);
    for (tDocRow& row : rows) {
        row.Warehouse.Set("00001");
        row.MovementKind.Set("101");
        row.ItemNo.Set("000000100");
        row.Quantity = 1.0;
    }
    WriteBytes("sk01r.dta", Bytes(rows));
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        log.Log.clear();
        ui->Key(vkHome).Key('Z', ssCtrl).Key(vkEnd).Key('K', ssCtrl).Key(vkEscape);
        ui->ExpectTop("fDotazy").Key(vkTab).Key(vkTab).Key(vkTab).Key(vkTab).Key('A', ssCtrl).Text(form.Text).Key(vkUp);
        TypeDateForm(*ui, form, vkEnter, false);
        SelectReceiptsForEvaluation("P");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        std::string marks = ReadLocal("rmukpr.wrk");
        ASSERT_EQ(marks.size(), sizeof(tReceiptMark));
        tReceiptMark mark;
        std::memcpy(static_cast<void*>(&mark), marks.data(), sizeof mark);
        EXPECT_EQ(mark.RecNo, 2);
        EXPECT_EQ(std::find(log.Log.begin(), log.Log.end(), "warning: " + TypedDateRefusal(form)) != log.Log.end(),
                  !form.Refused.empty());
    }
}

class TypedPlanDaysTest : public tPairTest {};

// " Zadejte datum zadání do výroby ": the days typed give the plan of that day. A date that is
// none is refused by the run's own message and both days are asked again.
TEST_F(TypedPlanDaysTest, ThePlansAreMadeForTheDaysTyped) {
    WriteBytes(kRequestFile, Bytes(std::vector{Request({.Into = "270201"})}));
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        tHeadless ui(80, 24);
        if (!form.Refused.empty()) {
            ui.Key('A', ssCtrl).Text(form.Refused).Key(vkEnter).Key('A', ssCtrl).Text(form.Text).Key(vkEnter);
            ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("Chybný datum "_cp + form.Refused)) << ui.Dump(); }).Key(vkEnter);
        }
        ui.Key('A', ssCtrl).Text(form.Text).Key(vkEnter).Key('A', ssCtrl).Text(form.Text).Key(vkEnter);
        ui.Key(vkEnter).Key(vkEnter).Key(vkEnter);  // the plan numbers told, no customer chosen, done
        CreatePlansFromRequests();
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
        std::vector<tPlanHeader> plans = Records<tPlanHeader>(::ReadBytes(folder / "plhl.wrk"));
        ASSERT_EQ(plans.size(), 1u);
        EXPECT_EQ(plans[0].Name.Get(), PlanName("270201"));
    }
}

}  // namespace
