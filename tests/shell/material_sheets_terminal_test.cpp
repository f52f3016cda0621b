// A material sheet typed as a user types it: the program on the demo installation in a 132 x 43
// terminal (tmux), from the material-sheet menu through a new sheet and its two rows; leaving
// the rows shows their shares per 1000 kg, and the sheet is stored with them.
#include "production/material_sheet_records.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class MaterialSheetsTerminalTest : public tDemoTerminalTest {
protected:
    // A value typed into the field that has the focus (its text is selected, so the typing
    // replaces it), left with Tab once the screen shows it.
    void Type(tTmux& tmux, const std::string& value) {
        tmux.Send({"-l", value});
        ASSERT_TRUE(tmux.WaitFor(value)) << tmux.Screen();
        tmux.Send({"Tab"});
    }
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    void Row(tTmux& tmux, const std::string& item, const std::string& perProduct) {
        tmux.Send({"F4"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku"));
        ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
        ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
        ASSERT_NO_FATAL_FAILURE(Type(tmux, item));
        ASSERT_NO_FATAL_FAILURE(See(tmux, "Skladová položka"));
        tmux.Send({"-l", perProduct});
        ASSERT_TRUE(tmux.WaitFor(perProduct)) << tmux.Screen();
        tmux.Send({"F2"});
        ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku", false));
    }
};

TEST_F(MaterialSheetsTerminalTest, ASheetWithTwoRowsGetsItsShares) {
    tTmux tmux("ml");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Materiálové listy")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace materiálových listů"));
    tmux.Send({"Home"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nový ML"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Enter-Skladové položky Esc-nic"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "L"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Esc-Zápis ML"));
    ASSERT_NO_FATAL_FAILURE(Row(tmux, "1001", "0.3"));
    ASSERT_NO_FATAL_FAILURE(Row(tmux, "1003", "0.1"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, " Poč. řádků ML:   2   Celkem suroviny(typ 1):       0.400000"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "750.0000"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "250.0000"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Esc-Zápis ML", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "000001002"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nový ML", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace materiálových listů", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    std::vector<tMaterialSheetHeader> sheets = Records<tMaterialSheetHeader>(ReadBytes(Demo / "data" / "ml01h.dta"));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Product.Get(), "000001002");
    EXPECT_EQ(int{sheets[0].RowCount}, 2);
    std::vector<tMaterialSheetRow> rows = Records<tMaterialSheetRow>(ReadBytes(Demo / "data" / "ml01r.dta"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(static_cast<double>(rows[0].Per1000Kg), 750.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(rows[1].Per1000Kg), 250.0, 1e-6);
}

}  // namespace
