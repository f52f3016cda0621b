// The stock outlook as a user runs it from the material-sheet menu: the program on the demo
// installation with an issue of the open period, in a 132 x 43 terminal (tmux).
#include "documents/document_records.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <fstream>

namespace {

class StockOutlookTerminalTest : public tDemoTerminalTest {};

TEST_F(StockOutlookTerminalTest, AMarkedPeriodGivesTheOutlookReport) {
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.MovementKind.Set("200");
    header.DocNo.Set("VY0001");
    header.DocDate.Set("050126");
    header.RowCount = 1;
    tDocRow row{};
    row.Warehouse.Set("00001");
    row.MovementKind.Set("200");
    row.ItemNo.Set("000001002");
    row.Quantity = 10.0;
    std::ofstream(Demo / "data" / "sk01h.dta", std::ios::binary).write(reinterpret_cast<const char*>(&header), sizeof header);
    std::ofstream(Demo / "data" / "sk01r.dta", std::ios::binary).write(reinterpret_cast<const char*>(&row), sizeof row);

    tTmux tmux("vize");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Materiálové listy")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Budoucnost zásob výrobků")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Budoucnost zásob výrobků")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Vybírané ravoro:")) << tmux.Screen();
    tmux.Send({"-l", "00001"});
    ASSERT_TRUE(tmux.WaitFor("00001")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Start")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("sk01h.dta")) << tmux.Screen();
    tmux.Send({"IC"});
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Nastav interval")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Zásoby výrobků - výhled")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("00001 000001002"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zásoby výrobků - výhled", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Vybírané ravoro:", false)) << tmux.Screen();
    // The material-sheet menu comes back after its line, as the planning menus do.
    ASSERT_TRUE(tmux.WaitFor("Budoucnost zásob výrobků")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Budoucnost zásob výrobků", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

}  // namespace
