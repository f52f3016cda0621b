// The program itself in a terminal (tmux): S O S, shown by the button restrictions, opens the
// toolbox; "All in one" asked for and confirmed rebuilds the stock and shows the report sk03.
#include "stock_rebuild_fixture.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class ToolboxInTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        fs::path data = Demo / "data";
        tWarehouseState state = NewWarehouseState();
        state.ClosingNo.Set("005");
        WriteBytes(data / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
        WriteBytes(data / "sk03.dta", Bytes(std::vector<tStockItem>{RebuildItem("000000001", 77, 7.7, 592.9)}));
        WriteBytes(data / "SKN3.004", Bytes(std::vector<tStockItem>{RebuildItem("000000001", 10, 5, 50)}));
        tDocHeader header = NewDocHeader();
        header.Warehouse.Set("00100");
        header.MovementKind.Set("200");
        header.DocNo.Set("VY0001");
        header.DocDate.Set("021209");
        header.RowCount = 1;
        header.Seq = 1;
        tDocRow row{};
        row.HeaderSeq = 1;
        row.Warehouse.Set("00100");
        row.MovementKind.Set("200");
        row.ItemNo.Set("000000001");
        row.Quantity = 4.0;
        row.Price = 5.5;
        row.Amount = 22.0;
        WriteBytes(data / "sk01h.dta", Bytes(std::vector<tDocHeader>{header}));
        WriteBytes(data / "sk01r.dta", Bytes(std::vector<tDocRow>{row}));
        // The main form's buttons as the restrictions give them: "x" on the 22nd shows S O S.
        fs::create_directories(Demo / "start" / "par");
        WriteBytes(Demo / "start" / "par" / "VYBER.PAR",
                   "*  Přehledy ze skladových položek : "_cp + std::string(21, ' ') + "x\r\n");
    }
};

TEST_F(ToolboxInTerminalTest, AllInOneFromSos) {
    tTmux tmux("toolbox");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.WaitFor("S O S")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("S O S")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("All in one")) << tmux.Screen();
    tmux.Send({"Tab", "Tab", "Tab", "Enter"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu provést: All in one ?")) << tmux.Screen();
    tmux.Send({"a"});  // the question offers "Ne" first; "a" answers "Ano"
    ASSERT_TRUE(tmux.WaitFor("VY0001/01 00100 000000001: Rozdil cen")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Rozdil cen", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("All in one")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("All in one", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    tStockItem item = Records<tStockItem>(ReadBytes(Demo / "data" / "sk03.dta")).at(0);
    EXPECT_EQ(double(item.Quantity), 6);
    EXPECT_EQ(double(item.Price), 5.5);
    EXPECT_EQ(double(item.Value), 33);
}

}  // namespace
