// The date window of the detailed waste data ("Výběr dokladů podle datumu"), typed in every form
// a clerk types a date in: a window of one day takes that day's documents alone.
#include "waste_fixture.h"

#include "tests/typed_dates.h"

#include <gtest/gtest.h>

namespace {

using TypedWasteDatesTest = tWasteTest;

TEST_F(TypedWasteDatesTest, TheDateWindowTakesTheDocumentsOfTheDaysTyped) {
    ASSERT_TRUE(ShellRoutines().SortMunicipalities());
    ASSERT_TRUE(ShellRoutines().PrepareClosingSnapshot("sk03.dta"));
    for (const tTypedDateForm& form : TypedDateForms("220124")) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        Ui().ExpectTop("fDotazy").Key(vkF2);  // the warehouses as stored
        Ui().ExpectTop("fDotazy").Key(vkDown).Text(form.Text).Key(vkUp);
        TypeDateForm(Ui(), form, vkF2, false);
        ASSERT_TRUE(ShellRoutines().PrepareWasteMovements("", "7"));
        std::vector<std::string> dates;
        for (const tWasteMovement& m : WasteRecords<tWasteMovement>(Local("sk04.wrk"))) dates.push_back(m.Date.Get());
        ASSERT_FALSE(dates.empty());
        EXPECT_EQ(dates, std::vector<std::string>(dates.size(), "220124"));
        EXPECT_EQ(Logged("warning: " + TypedDateRefusal(form)), !form.Refused.empty());
        EXPECT_TRUE(Ui().ScriptDone());
        Log.Log.clear();
    }
}

}  // namespace
