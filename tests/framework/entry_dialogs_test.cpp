#include "framework/entry_dialogs.h"

#include "dialog_fixture.h"
#include "platform/codepage.h"
#include "runtime/params.h"
#include "tests/typed_dates.h"

using tEntryDialogsTest = tDialogTest;

namespace {

// The pick list of 30 lines, placed at row 14, does not fit a terminal of 24 rows: it moves up,
// and every line stays reachable.
TEST_F(tEntryDialogsTest, EuSummaryCodes) {
    tHeadless small(80, 24);
    struct Case {
        int line;  // 0: Esc
        std::string code;
    };
    for (const Case& c : std::vector<Case>{{12, "1a"}, {20, "11"}, {3, " 1"}, {2, " 0"}, {9, " 2"}, {30, "21"}, {0, "  "}}) {
        // From the line the list offers, the arrows to the wanted one; the headings 1, 6 and
        // 10 are stepped over.
        small.Do([&] {
            std::string focused = small.FocusedControlName();
            int from = std::stoi(focused.substr(5));
            auto enabled = [](int line) { return line != 1 && line != 6 && line != 10; };
            for (int line = from + 1; line <= c.line; ++line)
                if (enabled(line)) small.Key(vkDown);
            for (int line = from - 1; c.line > 0 && line >= c.line; --line)
                if (enabled(line)) small.Key(vkUp);
            small.Do([&] { EXPECT_TRUE(c.line == 0 || small.FocusedControlName() == "Entry" + std::to_string(c.line)); });
            small.Key(c.line > 0 ? vkEnter : vkEscape);
        });
        std::string code = "xx";
        PickEuSummaryCode(code);
        EXPECT_EQ(code, c.code) << "line " << c.line;
    }
}

TEST_F(tEntryDialogsTest, DateRangeIsStoredUnderTheCaption) {
    SetReg("uc.par", "Interval_Od", "190401");
    SetReg("uc.par", "Interval_Do", "190430");
    ui.Do([&] { EXPECT_TRUE(ui.ScreenContains("01.04.19")) << ui.Dump(); });
    // The dates offered are replaced by the ones typed.
    ui.Text("01.05.19").Key(vkDown).Text("31.05.19").Key(vkF2);
    std::string from, to;
    AskDateRange("uc.par", "Interval", from, to);
    EXPECT_EQ(from, "190501");
    EXPECT_EQ(to, "190531");
    EXPECT_EQ(GetReg("uc.par", "Interval_Od"), "190501");
    EXPECT_EQ(GetReg("uc.par", "Interval_Do"), "190531");

    ui.Text("01.01.20").Key(vkEscape);
    AskDateRange("uc.par", "Interval", from, to);
    EXPECT_EQ(from, "190501    ") << "cancelled: what the file held";
    EXPECT_EQ(GetReg("uc.par", "Interval_Od"), "190501");
}

// Each form a clerk types the dates in; with no first date the range starts before every date,
// and the last date is asked for.
TEST_F(tEntryDialogsTest, DateRangeTakesEveryTypedForm) {
    for (const tTypedDateForm& form : TypedDateForms()) {
        SCOPED_TRACE(form.Refused + " " + form.Text);
        ui.Log.clear();
        ui.Key('A', ssCtrl).Text(form.Text).Key(vkDown);
        TypeDateForm(ui, form, vkF2);
        std::string from, to;
        ASSERT_TRUE(AskDateRange("uc.par", "Interval", from, to));
        EXPECT_EQ(from + "-" + to, "270201-270201");
        EXPECT_EQ(std::find(ui.Log.begin(), ui.Log.end(), "warning: " + TypedDateRefusal(form)) != ui.Log.end(),
                  !form.Refused.empty());
    }
    ui.Key(vkDelete).Key(vkDown).Key(vkDelete).Key(vkF2).Key(vkEnter).Text("31.12.27").Key(vkF2);
    std::string from, to;
    ASSERT_TRUE(AskDateRange("uc.par", "Interval", from, to));
    EXPECT_EQ(from + "-" + to, "      -271231");
    EXPECT_NE(std::find(ui.Log.begin(), ui.Log.end(), "warning: " + "Zadejte datum"_cp), ui.Log.end());
    EXPECT_TRUE(ui.ScriptDone());
}

}  // namespace
