// A plan evaluated as a user evaluates it: the program on the demo installation, given a norm and
// a plan, in a 132 x 43 terminal (tmux), from the planning menu through the plan picker to the
// stock comparison RM06 in the viewer.
#include "production/norm_records.h"
#include "production/plan_records.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class PlanEvaluationTerminalTest : public tDemoTerminalTest {
protected:
    void See(tTmux& tmux, const std::string& text) { ASSERT_TRUE(tmux.WaitFor(text)) << text << "\n" << tmux.Screen(); }
};

TEST_F(PlanEvaluationTerminalTest, APickedPlanIsComparedWithTheStock) {
    // The screw M8 (00001/1002) takes 3 screws M6 (1001, none on stock); plan 000001 makes 10.
    tNormHeader norm{};
    norm.Warehouse.Set("00001");
    norm.Product.Set("000001002");
    norm.ProductType.Set(" ");
    norm.RowCount = 1;
    tNormRow row{};
    row.RowType.Set(" ");
    row.Warehouse.Set("00001");
    row.ItemNo.Set("000001001");
    row.Quantity = 300.0;
    tPlanHeader plan{};
    plan.PlanNo.Set("000001");
    plan.Name.Set("Zakázka M8          "_cp);
    plan.RowCount = 1;
    tPlanRow made{};
    made.Warehouse.Set("00001");
    made.Product.Set("000001002");
    made.Quantity = 10.0;
    made.CostCentre.Set("00000");
    WriteBytes(Demo / "data" / "rm01h.dta", Bytes(std::vector{norm}));
    WriteBytes(Demo / "data" / "rm01r.dta", Bytes(std::vector{row}));
    WriteBytes(Demo / "data" / "pl01h.dta", Bytes(std::vector{plan}));
    WriteBytes(Demo / "data" / "pl01r.dta", Bytes(std::vector{made}));

    tTmux tmux("vyhodnoceni");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, " VYHODNOCENÍ PLÁNU VÝROBY"));
    tmux.Send({"Home"});
    for (int k = 1; k < 9; ++k) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Bude se plán po vyhodnocení promítat do skladu ?"));
    tmux.Send({"Left"});
    tmux.Send({"Right"});  // back to "Ne"
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zakázka M8"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "POROVNÁNÍ PLÁN VÝROBY - ZÁSOBY      Plán:000001 Zakázka M8"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M6"));
    std::string screen = tmux.Screen();
    EXPECT_NE(screen.find("30.00"), std::string::npos) << screen;
    std::vector<tStockItem> shortages = Records<tStockItem>(ReadBytes(Demo / "start" / "rmpl.wrk"));
    ASSERT_EQ(shortages.size(), 1u);
    EXPECT_EQ(shortages[0].ItemNo.Get(), "000001001");
    EXPECT_EQ(static_cast<double>(shortages[0].Quantity), 30.0);
}

}  // namespace
