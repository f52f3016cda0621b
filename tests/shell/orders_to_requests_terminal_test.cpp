// The sales orders taken into production requests and set against the plan as a user does it:
// the program on the demo installation in a 132 x 43 terminal (tmux), a shell script in the
// program folder's dl\dl standing in for the sales program and its order export.
#include "production/norm_records.h"
#include "production/request_records.h"
#include "stock/stock_item.h"
#include "tests/production/order_export_bytes.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <unistd.h>

namespace {

class OrdersToRequestsTerminalTest : public tDemoTerminalTest {
protected:
    void See(tTmux& tmux, const std::string& text, bool shown = true) {
        ASSERT_TRUE(tmux.WaitFor(text, shown)) << text << "\n" << tmux.Screen();
    }
    // The sales program: hands the prepared export over and ends with the status given.
    void SalesProgram(int status) {
        fs::path program = Demo / "start" / "dl" / "dl";
        fs::create_directories(program.parent_path());
        WriteBytes(program, "#!/bin/sh\n[ \"$1\" = PNAV ] || exit 3\n[ " + std::to_string(status) + " = 0 ] || exit " +
                                std::to_string(status) + "\ncp '" + (Root / "headers").string() + "' dlh.rrr\ncp '" +
                                (Root / "rows").string() + "' dlr.rrr\n");
        fs::permissions(program, fs::perms::owner_all);
    }
    // Line n (past 10) of the planning menu, whose line 10 is passed over while no evaluation
    // waits to be posted.
    void Entry(tTmux& tmux, int n) {
        tmux.Send({"Home"});
        for (int k = 2; k < n; ++k) tmux.Send({"Down"});
        tmux.Send({"Enter"});
    }
};

TEST_F(OrdersToRequestsTerminalTest, OrdersBecomeRequestsAndAreSetAgainstThePlan) {
    // The screw M8 (00001/1002) has a norm of 2 production days; an order wants 10 of it and 5
    // of the screw M6 (1001), which the last plan is short of by 30.
    tNormHeader norm{};
    norm.Warehouse.Set("00001");
    norm.Product.Set("000001002");
    norm.Name.Set("Šroub M8            "_cp);
    norm.Unit.Set("ks  ");
    norm.ProductType.Set(" ");
    norm.ProductionDays = 2;
    WriteBytes(Demo / "data" / "rm01h.dta", Bytes(std::vector{norm}));
    WriteBytes(Demo / "data" / "rm01r.dta", "");
    auto [headers, rows] = OrderExportBytes(
        {{.Number = "0000017",
          .Rows = {tTestOrderRow{.Item = "000001002", .Quantity = 10},
                   tTestOrderRow{.Item = "000001001", .Quantity = 5, .Amount = 12.5, .Name = "Šroub M6"}}}});
    WriteBytes(Root / "headers", headers);
    WriteBytes(Root / "rows", rows);
    tStockItem screw{};
    screw.Warehouse.Set("00001");
    screw.ItemNo.Set("000001001");
    screw.Name1.Set("Šroub M6            "_cp);
    screw.Unit.Set("ks  ");
    screw.Quantity = 30.0;
    screw.Price = 2.5;
    screw.Value = 75.0;
    WriteBytes(Demo / "start" / "rmpl.wrk", Bytes(std::vector{screw}));
    SalesProgram(0);

    tTmux tmux("objednavky");
    Start(tmux, "", 132, 43);
    ASSERT_TRUE(tmux.Click("Rozpisy materiálu na výrobu")) << tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Promítnutí objednávek na výrobky do požadavků na výrobu"));
    Entry(tmux, 16);
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Porovnání plánu s objednávkami materiálu"));
    // The import deletes the export at its end, after the request is stored.
    auto imported = [this] {
        fs::path requests = Demo / "data" / "skpnv.dta";
        return fs::exists(requests) && fs::file_size(requests) == sizeof(tProductionRequest) &&
               !fs::exists(Demo / "start" / "dlh.rrr");
    };
    for (int waited = 0; waited < 400 && !imported(); ++waited) ::usleep(50000);
    ASSERT_TRUE(imported()) << tmux.Screen();
    std::vector<tProductionRequest> requests = Records<tProductionRequest>(ReadBytes(Demo / "data" / "skpnv.dta"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Product.Get(), "000001002");
    EXPECT_EQ(static_cast<double>(requests[0].Quantity), 10.0);
    EXPECT_EQ(requests[0].Order.Get(), "0000017001");
    EXPECT_EQ(requests[0].Indicator.Get(), "DL ");

    Entry(tmux, 17);
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Stránkovat při změně skladu"));
    tmux.Send({"Left"});
    tmux.Send({"Right"});  // "Ne"
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "POROVNÁNÍ PLÁNU S OBJEDNÁVKAMI"));
    ASSERT_NO_FATAL_FAILURE(See(tmux, "Šroub M6"));
    // Short by 30 at 2.50, 5 ordered for 12.50.
    std::string screen = tmux.Screen();
    for (const char* figure : {"30.00", "75.00", "12.50"}) EXPECT_NE(screen.find(figure), std::string::npos) << figure << screen;
    tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "POROVNÁNÍ PLÁNU S OBJEDNÁVKAMI", false));

    // A sales program that fails leaves everything as it was.
    std::string stored = ReadBytes(Demo / "data" / "skpnv.dta");
    SalesProgram(1);
    Entry(tmux, 16);
    ASSERT_NO_FATAL_FAILURE(See(tmux, "skončil s chybou 1"));
    tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See(tmux, "skončil s chybou 1", false));
    EXPECT_EQ(ReadBytes(Demo / "data" / "skpnv.dta"), stored);
    EXPECT_FALSE(fs::exists(Demo / "start" / "dlh.rrr"));
}

}  // namespace
