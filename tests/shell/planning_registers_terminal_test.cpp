// A norm and a production request typed as a user types them: the program on the demo
// installation in a 132 x 43 terminal (tmux), from the planning menu through the registers'
// editors to the files.
#include "production/norm_records.h"
#include "production/request_records.h"
#include "tests/golden_bytes.h"
#include "tests/record_bytes.h"
#include "tests/production/request_fixture.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

// Types a norm in one test and a production request in the other, leaves the program by Escape and
// then reads the data files back as records. Type enters one field and See waits for text to show
// or vanish; between them they keep the keystrokes in step with a program that redraws in its own
// time. The files are read after EXIT=0 is on the screen, because the sorting happens on the way
// out of the registers. The request test writes its norm and an earlier request first, while the
// norm test starts from the demo data as installed.
class PlanningRegistersTerminalTest : public tDemoTerminalTest {
protected:
    // A value typed into the field that has the focus (its text is selected, so the typing
    // replaces it), left with Tab once the screen shows it.
    void Type(tTmux& tmux, const std::string& value) {
        // The -l flag makes tmux send the value as literal characters, not as the name of a key.
        tmux.Send({"-l", value});
        ASSERT_TRUE(tmux.WaitFor(value)) << tmux.Screen();
        tmux.Send({"Tab"});
    }
    // A failed assertion ends this helper but not its caller, hence the ASSERT_NO_FATAL_FAILURE
    // around the calls.
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
};

TEST_F(PlanningRegistersTerminalTest, ANormWithOneRowIsSavedFromTheMenu) {
    tTmux tmux("normy");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby"));
    // Home selects the first entry, the norm register, wherever the cursor stood.
    tmux.Send({"Home"});
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nová norma"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Enter-Skladové položky Esc-nic"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    // The short form is enough: 1002 is stored as 000001002, as the check on the file shows.
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    // The name was not typed; seeing it means the item was found before F2 saves the header.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Esc-Zápis normy"));
    tmux.Send({"Space"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku"));
    // The row type keeps its default, so Tab passes over it to the warehouse.
    tmux.Send({"Tab"});
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1001"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Skladová položka"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "300"));
    // The Tab after the quantity finishes the row, and its editor has to close before the totals
    // are looked at.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "zápis řádku", false));
    // 300 per 100 products at 2.50 each.
    ASSERT_NO_FATAL_FAILURE(See(tmux, " Poč. řádků:   1   Náklady na jeden výrobek:        7.5000  CZK"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Nezapsat normu"));
    // Enter takes the default answer, which saves the norm; the file checks at the end depend on
    // it.
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Nezapsat normu", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Enter-Skladové položky Esc-nic", false));
    // Waiting for the number ensures that the list is drawn before the snapshot is taken for the
    // name.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "000001002"));
    std::string list = tmux.Screen();
    EXPECT_NE(list.find("Šroub M8"), std::string::npos) << list;
    tmux.Send({"Escape"});
    // Each level must be gone before the next Escape, or two keys could meet the same window.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-Nová norma", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace norem spotřeby", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    // The menu sorted the pair after the register: the norm's one row from the row file's start.
    std::vector<tNormHeader> norms = Records<tNormHeader>(ReadBytes(Demo / "data" / "rm01h.dta"));
    // An assertion rather than an expectation, because norms[0] is read next.
    ASSERT_EQ(norms.size(), 1u);
    EXPECT_EQ(norms[0].Product.Get(), "000001002");
    EXPECT_EQ(int{norms[0].RowCount}, 1);
    EXPECT_EQ(int{norms[0].FirstRow}, 0);
    std::vector<tNormRow> rows = Records<tNormRow>(ReadBytes(Demo / "data" / "rm01r.dta"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].ItemNo.Get(), "000001001");
    EXPECT_EQ(static_cast<double>(rows[0].Quantity), 300.0);
}

// A production request typed in the register of requests; leaving the register sorts it before
// the request already there.
TEST_F(PlanningRegistersTerminalTest, ARequestTypedInTheRegisterIsSortedInOnLeaving) {
    // The product's norm has a header but no rows: the initialiser leaves RowCount at zero, which
    // agrees with the empty row file below.
    tNormHeader norm{};
    norm.Warehouse.Set("00001");
    norm.Product.Set("000001002");
    norm.Name.Set(Padded("Šroub M8"_cp, 20));
    norm.Unit.Set("ks  ");
    norm.Nomenclature.Set(Padded("", 9));
    norm.ProductType.Set(" ");
    WriteBytes(Demo / "data" / "rm01h.dta", Bytes(std::vector{norm}));
    WriteBytes(Demo / "data" / "rm01r.dta", "");
    // Dates are stored as year, month, day, so 250120 is 20 January 2025 and comes after the date
    // typed below.
    tProductionRequest later = Request({.Product = "000001002", .Delivery = "250120", .Centre = "00001"});
    WriteBytes(Demo / "data" / kRequestFile, Bytes(std::vector{later}));

    tTmux tmux("pozadavky");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Aktualizace požadavků na výrobu")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-přidej"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2-zápis"));
    // The fields come in this order: date received, delivery date, warehouse, product, quantity,
    // cost centre.
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "02.01.25"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "10.01.25"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "4"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2-zápis", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "10.01.25"));
    // Leaving the register is what sorts the file; until then the list is just closed over it.
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-přidej", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace požadavků na výrobu", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tProductionRequest> stored = Records<tProductionRequest>(ReadBytes(Demo / "data" / kRequestFile));
    ASSERT_EQ(stored.size(), 2u);
    // Typed as 10.01.25 and stored as 250110, which sorts before 250120 as plain text.
    EXPECT_EQ(stored[0].Delivery.Get(), "250110");
    EXPECT_EQ(stored[0].Received.Get(), "250102");
    EXPECT_EQ(stored[0].Product.Get(), "000001002");
    EXPECT_EQ(stored[0].CostCentre.Get(), "00001");
    EXPECT_EQ(static_cast<double>(stored[0].Quantity), 4.0);
    // Compares the whole record, so the sort may move the older request but not change it.
    EXPECT_EQ(Bytes(std::vector{stored[1]}), Bytes(std::vector{later}));
}

}  // namespace
