// A production request typed as a user types it: the program on the demo installation with one
// norm, in a 132 x 43 terminal (tmux), from the planning menu through the request register's
// editor; leaving the register sorts the new request before the one already there.
#include "production/norm_records.h"
#include "production/request_records.h"
#include "tests/production/request_fixture.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

// Enters a production request through the real program in tmux and checks that it ends up ahead of
// the one already in the file. The test prepares a norm and a later request, goes from the menu to
// the editor, and leaves step by step with Escape. Type and See hold the keys back until the
// screen has caught up, and the file is read once the program has ended.
class PlanningRequestsTerminalTest : public tDemoTerminalTest {
protected:
    void Type(tTmux& tmux, const std::string& value) {
        tmux.Send({"-l", value});
        // Waits for the echo before Tab, so the field is not left with the value half typed.
        ASSERT_TRUE(tmux.WaitFor(value)) << tmux.Screen();
        tmux.Send({"Tab"});
    }
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
};

TEST_F(PlanningRequestsTerminalTest, ARequestTypedInTheRegisterIsSortedInOnLeaving) {
    tNormHeader norm{};
    norm.Warehouse.Set("00001");
    norm.Product.Set("000001002");
    norm.Name.Set(Padded("Šroub M8"_cp, 20));
    norm.Unit.Set("ks  ");
    norm.Nomenclature.Set(Padded("", 9));
    norm.ProductType.Set(" ");
    // RowCount stays zero from the initialiser, so this header and the empty row file form a
    // consistent pair.
    WriteBytes(Demo / "data" / "rm01h.dta", Bytes(std::vector{norm}));
    WriteBytes(Demo / "data" / "rm01r.dta", "");
    tProductionRequest later = Request({.Product = "000001002", .Delivery = "250120", .Centre = "00001"});
    WriteBytes(Demo / "data" / kRequestFile, Bytes(std::vector{later}));

    tTmux tmux("pozadavky");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    // The click picks the entry; the Enter after it opens the register.
    ASSERT_TRUE(tmux.Click("Aktualizace požadavků na výrobu")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-přidej"));
    tmux.Send({"F4"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2-zápis"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "02.01.25"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "10.01.25"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1002"));
    // The product's name appears without being typed, a sign that 1002 was resolved before the
    // quantity is entered.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M8"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "4"));
    ASSERT_NO_FATAL_FAILURE(Type(tmux, "1"));
    tmux.Send({"F2"});
    // The editor must close first, so that the date looked for next is the one in the list.
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F2-zápis", false));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "10.01.25"));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "F4-přidej", false));
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Aktualizace požadavků na výrobu", false));
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tProductionRequest> stored = Records<tProductionRequest>(ReadBytes(Demo / "data" / kRequestFile));
    // Stops here on a wrong count, since both elements are indexed below.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Delivery.Get(), "250110");
    EXPECT_EQ(stored[0].Received.Get(), "250102");
    EXPECT_EQ(stored[0].Product.Get(), "000001002");
    EXPECT_EQ(stored[0].CostCentre.Get(), "00001");
    EXPECT_EQ(static_cast<double>(stored[0].Quantity), 4.0);
    // The older request must come through the sort byte for byte.
    EXPECT_EQ(Bytes(std::vector{stored[1]}), Bytes(std::vector{later}));
}

}  // namespace
