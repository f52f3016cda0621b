// Two workstations evaluate different plans at once on one data folder: the work files of each
// lie in its own start folder, so neither sees the other's breakdown or shortages.
#include "tests/shell/plan_evaluation_fixture.h"

#include "tests/runtime/workstations.h"

#include <iostream>

namespace {

constexpr int kRealMs = 60000;

class PlanEvaluationWorkstationsTest : public PlanEvaluationMenuTest {
protected:
    // Evaluates the first or the last plan of the picker once the other workstation has its
    // picker open too; true when its own files hold its own plan.
    bool Evaluate(bool lastPlan, const tSignal& picking, const tSignal& otherPicking, const std::string& plan,
                  std::size_t shortages) {
        Ui().Click("Entry9").Key(vkEnter).Key('N').Key(lastPlan ? vkEnd : vkHome).Do([&] {
            picking.Raise();
            otherPicking.Wait(kRealMs);
        });
        Ui().Key(vkEnter).Key('N').Key(vkEscape);
        MenuROZP();
        std::vector<tIssueLine> sorted = Records<tIssueLine>(ReadBytes(fs::current_path() / "rm04.wrk"));
        std::size_t listed = ReadBytes(fs::current_path() / "rmpl.wrk").size() / sizeof(tStockItem);
        bool own = Ui().ScriptDone() && sorted.size() == 2 && sorted[0].Reference.Get() == plan &&
                   sorted[1].Reference.Get() == plan && listed == shortages;
        if (!own) std::cerr << "workstation " << gUserCode << ": " << sorted.size() << " lines, " << listed << " shortages\n";
        return own;
    }
};

TEST_F(PlanEvaluationWorkstationsTest, EachWorkstationKeepsItsOwnEvaluation) {
    WriteBytes(Data / "pl01h.dta", Bytes(std::vector{PlanHeader("000001", "Týden"_cp, 1, 0), PlanHeader("000002", "Malý"_cp, 1, 1)}));
    tPlanRow big{}, small{};
    for (tPlanRow* row : {&big, &small}) {
        row->Warehouse.Set("00001");
        row->Product.Set("000000100");
        row->CostCentre.Set("00000");
    }
    big.Quantity = 50.0;  // short of flour and salt
    small.Quantity = 10.0;  // short of flour only
    WriteBytes(Data / "pl01r.dta", Bytes(std::vector{big, small}));
    tSignal aPicking, bPicking;
    auto workstation = [&](const std::string& user, bool last, const tSignal& mine, const tSignal& other,
                           const std::string& plan, std::size_t shortages) {
        return StartWorkstation(user, [&, user, last, plan, shortages] {
            MoveToOwnStartFolder(Start, user);
            SetClock(&Ui().Clock);
            return Evaluate(last, mine, other, plan, shortages);
        });
    };
    pid_t a = workstation("02", false, aPicking, bPicking, "000001", 2);
    pid_t b = workstation("03", true, bPicking, aPicking, "000002", 1);
    EXPECT_EQ(ExitStatusOf(a, kRealMs), 0);
    EXPECT_EQ(ExitStatusOf(b, kRealMs), 0);
    EXPECT_FALSE(fs::exists(Start / "rm04.wrk"));
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), Items);
}

}  // namespace
