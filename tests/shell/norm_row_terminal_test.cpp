// A row that a norm has, changed as a planner changes it: the program on the demo installation in
// an 80 x 24 terminal (tmux), from the planning menu into the norm's rows, the row's fields left
// with Tab and Shift+Tab, the save question answered with Enter; then the norm's files.
#include "production/norm_records.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class NormRowTerminalTest : public tDemoTerminalTest {
protected:
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    static tNormRow Row(double quantity) {
        tNormRow row{};
        row.RowType.Set(" ");
        row.Warehouse.Set("00001");
        row.ItemNo.Set("000001003");
        row.Quantity = quantity;
        return row;
    }
};

TEST_F(NormRowTerminalTest, TheQuantityOfAnExistingRowIsChanged) {
    // The screw M8 (00001/1002) takes 200 nuts M6 (1003) per 100 screws.
    tNormHeader norm{};
    norm.Warehouse.Set("00001");
    norm.Product.Set("000001002");
    norm.Name.Set("Šroub M8            "_cp);
    norm.Unit.Set("ks  ");
    norm.Nomenclature.Set(std::string(9, ' '));
    norm.ProductType.Set(" ");
    norm.RowCount = 1;
    norm.FirstRow = 0;
    fs::path data = Demo / "data";
    WriteBytes(data / "rm01h.dta", Bytes(std::vector{norm}));
    WriteBytes(data / "rm01r.dta", Bytes(std::vector{Row(200)}));

    tTmux tmux("normy");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby"));
    tmux.Send({"Home"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "000001002"));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Enter-Skladové položky Esc-nic"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "000001003"));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku"));
    tmux.Send({"Tab"});
    tmux.Send({"Tab"});
    // Leaving the warehouse of a row with its item shows the item's card; the warehouse stays.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Skladová položka"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, ">Sklad        00001"));
    tmux.Send({"Tab"});
    tmux.Send({"BTab"});
    tmux.Send({"Tab"});
    tmux.Send({"-l", "250"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "250"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "nenalezena", false));
    // 250 per 100 screws at the nut's stock price of 28.50.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Náklady na jeden výrobek:       71.2500  CZK"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Nezapsat normu"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Nezapsat normu", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Enter-Skladové položky Esc-nic", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nová norma", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    // The menu sorted the pair after the register: the norm's row from the row file's start,
    // its quantity changed and every other byte kept.
    EXPECT_EQ(ReadBytes(data / "rm01r.dta"), Bytes(std::vector{Row(250)}));
    EXPECT_EQ(ReadBytes(data / "rm01h.dta"), Bytes(std::vector{norm}));
}

}  // namespace
