// The launchers of the report menus: which steps they take, in which order and with which
// arguments, for the open period, a past closing and a range, through a recording set of steps.
#include "report_fixture.h"

#include "framework/shell_state.h"
#include "stockreports/cost_centre_overview.h"
#include "stockreports/job_order_movements.h"
#include "stockreports/movement_kind_overview.h"
#include "stockreports/order_overview.h"
#include "stockreports/report_steps.h"
#include "tests/stockreports/recording_steps.h"

#include <functional>

namespace {

// A set of recording steps stands in for the real ones, and each launcher is judged by the list of
// strings those steps wrote down. Choose sets the period, then Run empties the list, calls the
// launcher and hands the list back, so one test can go through many launchers and periods. The
// recorder's switches make a step find nothing or refuse, and the shorter list then shows where
// the launcher stopped. The order of the values matters: they index the expected lists, with the
// open period first, then the past closing, then the range.
enum tPeriod { kOpen, kPast, kRange };

class ReportStepsTest : public tReportTest {
protected:
    void SetUp() override {
        tReportTest::SetUp();
        UseFolder();
        Steps.Start = Start;
        SetReportSteps(&Steps);
    }
    // The recorder is a member of the fixture, so its pointer is withdrawn before it is destroyed;
    // left in place, it would dangle once this test is over.
    void TearDown() override {
        SetReportSteps(nullptr);
        tReportTest::TearDown();
    }
    // The period counts as open when the selected number equals the current one, 007. A range is a
    // past closing, 006, with a lower end of 004. All three globals are written on each call, so
    // nothing of the period before is left over.
    void Choose(tPeriod period) {
        gCurrentClosingNo = "007";
        gSelectedClosingNo = period == kOpen ? "007" : "006";
        gClosingRangeFrom = period == kRange ? "004" : "";
    }
    std::vector<std::string> Run(const std::function<void()>& action, tPeriod period) {
        Choose(period);
        Steps.Calls.clear();
        action();
        return Steps.Calls;
    }
    tRecordingSteps Steps;
};

using tCalls = std::vector<std::string>;

TEST_F(ReportStepsTest, EachDocumentOverviewTakesItsStepsForEachPeriod) {
    // Launchers that select documents first. The items step follows for the open period only. For
    // a range the two ends change places: the documents step gets 004006, the report step 006004,
    // as in "documents V2004006" and "PrintOverviewByOrder V006004".
    auto after = [](const char* mode, const char* report, const char* kind) {
        return std::vector<tCalls>{
            {std::string("documents ") + mode, "items sk03.dta $0100 hidden", std::string(report) + " " + kind},
            {std::string("documents ") + mode + "006", std::string(report) + " " + kind + "006"},
            {std::string("documents ") + mode + "004006", std::string(report) + " " + kind + "006004"}};
    };
    // Launchers that select items first, in all three periods. A range takes the items of its
    // upper closing, skn3.006.
    auto before = [](const char* mode, const char* report, const char* kind) {
        return std::vector<tCalls>{
            {"items sk03.dta $1110 shown", std::string("documents ") + mode, std::string(report) + " " + kind},
            {"items skn3.006 $1110 shown", std::string("documents ") + mode + "006", std::string(report) + " " + kind + "006"},
            {"items skn3.006 $1110 shown", std::string("documents ") + mode + "004006",
             std::string(report) + " " + kind + "006004"}};
    };
    struct Action {
        const char* Name;
        std::function<void()> Run;
        std::vector<tCalls> Expected;  // open, past 006, range 004-006
    };
    for (const Action& a : std::vector<Action>{
             {"RunIssuesByOrder", RunIssuesByOrder, after("V2", "PrintOverviewByOrder", "V")},
             {"RunReceiptsByOrder", RunReceiptsByOrder, after("P2", "PrintOverviewByOrder", "P")},
             {"RunIssuesByCostCentre", RunIssuesByCostCentre, after("V1", "PrintCostCentreOverview", "V")},
             {"RunReceiptsByCostCentre", RunReceiptsByCostCentre, after("P1", "PrintCostCentreOverview", "P")},
             {"RunReceiptsIssuesByCostCentre", RunReceiptsIssuesByCostCentre,
              after("X1", "PrintCostCentreReceiptsIssues", "X")},
             {"RunMovementKindOverview", RunMovementKindOverview, before(" 3", "PrintMovementKindOverview", "")},
             {"RunMovementOverviewByOrder", RunMovementOverviewByOrder, before(" 7", "PrintMovementsByJobOrder", "")},
             {"RunIssuesByDesignation", RunIssuesByDesignation, before("V5", "PrintOverviewByDesignation", "V")},
             {"RunReceiptsByDesignation", RunReceiptsByDesignation, before("P5", "PrintOverviewByDesignation", "P")},
         }) {
        for (tPeriod period : {kOpen, kPast, kRange})
            EXPECT_EQ(Run(a.Run, period), a.Expected[period]) << a.Name << " period " << period;
        // A selection that finds no document runs no report.
        Steps.DocumentsFound = false;
        // The first group stops after one call and the second after two, so the last call being
        // the documents step is what proves that no report ran.
        tCalls calls = Run(a.Run, kOpen);
        Steps.DocumentsFound = true;
        EXPECT_TRUE(calls.size() <= 2 && calls.back().rfind("documents", 0) == 0) << a.Name;
    }
}

TEST_F(ReportStepsTest, TheStockCardsOfSelectedItemsPrepareTheirPeriod) {
    EXPECT_EQ(Run(RunSelectedItemStockCards, kOpen),
              (tCalls{"items sk03.dta $1110 shown", "snapshot =sk03v.wrk", "entries V", "cards "}));
    // A past closing: the selection becomes the snapshot; a range is not looked at.
    for (tPeriod period : {kPast, kRange}) {
        // Written anew for each period, so that the selection left by the first round cannot pass
        // for the result of the second.
        WriteBytes(Start / "sk03.uzv", "old");
        EXPECT_EQ(Run(RunSelectedItemStockCards, period), (tCalls{"items skn3.006 $1110 shown", "entries V006", "cards 006"}));
        EXPECT_EQ(ReadBytes(Start / "sk03.uzv"), Steps.Selection);
    }
    // A refused snapshot ends the action; its message is the snapshot's own.
    Steps.SnapshotReady = false;
    EXPECT_EQ(Run(RunSelectedItemStockCards, kOpen), (tCalls{"items sk03.dta $1110 shown", "snapshot =sk03v.wrk"}));
    Steps.SnapshotReady = true;
    // No movement of the selected items.
    Steps.Movements = false;
    for (tPeriod period : {kOpen, kPast}) {
        // Emptied for each period, or the message of the open period would satisfy the check for
        // the past one.
        Log.Log.clear();
        tCalls calls = Run(RunSelectedItemStockCards, period);
        EXPECT_EQ(calls.back().rfind("entries", 0), 0u);
        EXPECT_TRUE(Said("Pro zadaný výběr položek nenalezeny pohyby"_cp)) << period;
    }
    // Nothing selected in a past closing: the snapshot stays as it was.
    Steps.Selection.clear();
    WriteBytes(Start / "sk03.uzv", "old");
    EXPECT_EQ(Run(RunSelectedItemStockCards, kPast), (tCalls{"items skn3.006 $1110 shown"}));
    EXPECT_TRUE(Said("Pro zadaný výběr položek nenalezeny položky"_cp));
    EXPECT_EQ(ReadBytes(Start / "sk03.uzv"), "old");
}

}  // namespace
