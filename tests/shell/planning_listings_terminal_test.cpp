// The norm listing as a user runs it: the program on the demo installation with two norms in a
// 132 x 43 terminal (tmux), from the planning menu through its questions to the report viewer.
#include "production/norm_records.h"
#include "tests/golden_bytes.h"
#include "tests/record_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

// Writes two norms and their three rows into the demo data, walks the program from menu to viewer
// by keystrokes, and checks the report text it leaves on disk. DemoNorm and DemoRow build the
// records, and RowCount with FirstRow ties a header to its stretch of the row file. See waits for
// text to appear or go away and Answer types a value, so that keys reach a screen already known to
// be up. Screen text is matched with plain literals, file bytes with _cp ones.
tNormHeader DemoNorm(const std::string& product, const std::string& name, uint16_t count, int32_t first) {
    tNormHeader header{};
    header.Warehouse.Set("00001");
    header.Product.Set(product);
    header.Name.Set(Padded(name, 20));
    header.Unit.Set("ks  ");
    header.Nomenclature.Set(Padded("", 9));
    header.ProductType.Set(" ");
    header.RowCount = count;
    header.FirstRow = first;
    return header;
}

tNormRow DemoRow(const std::string& item, double quantity) {
    tNormRow row{};
    row.RowType.Set(" ");
    row.Warehouse.Set("00001");
    row.ItemNo.Set(item);
    row.Quantity = quantity;
    return row;
}

class PlanningListingsTerminalTest : public tDemoTerminalTest {
protected:
    // ASSERT_TRUE returns from this helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
    // stop the test as well.
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    // A product typed over the prompt's default and accepted.
    void Answer(tTmux& tmux, const std::string& value) {
        // With -l tmux sends the characters literally instead of looking the value up as a key
        // name.
        tmux.Send({"-l", value});
        ASSERT_NO_FATAL_FAILURE(See(tmux, value));
        tmux.Send({"Enter"});
    }
};

TEST_F(PlanningListingsTerminalTest, TwoNormsChosenFromTheMenuAreShownInTheViewer) {
    // The spans must fit the three rows written below: the first norm takes rows 0 and 1, the
    // second has one row starting at 2.
    WriteBytes(Demo / "data" / "rm01h.dta", Bytes(std::vector{DemoNorm("000002001", "Skříňka"_cp, 2, 0),
                                                               DemoNorm("000002002", "Police", 1, 2)}));
    WriteBytes(Demo / "data" / "rm01r.dta",
               Bytes(std::vector{DemoRow("000001001", 400), DemoRow("000001002", 200), DemoRow("000001003", 800)}));
    tTmux tmux("normy");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Opis norem spotřeby na výrobky (SKML!)"));
    // Home fixes the starting point, so four Downs land on the fifth entry.
    tmux.Send({"Home"});
    for (int k = 0; k < 4; ++k) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, " 1. vybr. normu"));
    ASSERT_NO_FATAL_FAILURE(Answer(tmux, "2001"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, " 2. vybr. normu"));
    ASSERT_NO_FATAL_FAILURE(Answer(tmux, "2002"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, " 3. vybr. normu"));
    tmux.Send({"Enter"});  // left at "*********": the choice ends
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Stránkovat při změně výrobku"));
    tmux.Send({"Enter"});  // no
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Tisknout rozpis polotovarů"));
    tmux.Send({"Enter"});  // no
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Tisknout cenové údaje"));
    // The two questions before took their default, no; here Left moves to yes before Enter.
    tmux.Send({"Left"});
    tmux.Send({"Enter"});  // yes
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Zadejte ceník"));
    tmux.Send({"Enter"});  // the stock prices
    ASSERT_NO_FATAL_FAILURE(See(tmux, "NORMY SPOTŘEBY NA VÝROBKY A POLOTOVARY"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Skříňka"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Police"));
    // This name is in neither file written above; it belongs to item 000001002, the second row,
    // and so shows that row items are looked up.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    tmux.Send({"Escape"});
    // Waits for the viewer to go, so that the next Escape is meant for the menu.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "NORMY SPOTŘEBY NA VÝROBKY A POLOTOVARY", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Opis norem spotřeby na výrobky (SKML!)"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Opis norem spotřeby na výrobky (SKML!)", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    // Read after the exit, when the report is finished; it prints leading zeros as blanks,
    // 000002001 as 2001.
    std::string report = ReadBytes(Demo / "start" / "RM07.TXT");
    EXPECT_NE(report.find("Výrobek:      1      2001"_cp), std::string::npos);
    EXPECT_NE(report.find("Výrobek:      1      2002"_cp), std::string::npos);
}

}  // namespace
