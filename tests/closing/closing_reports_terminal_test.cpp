// The closing reports in the program as `make run` starts it, in a terminal (tmux): the demo's
// items with a receipt and an issue in the open period, the turnover summary and the stock cards
// shown in the viewer.
#include "documents/document_records.h"
#include "stock/stock_item.h"
#include "tests/record_bytes.h"
#include "tests/stock/demo_terminal.h"

#include <cstring>
#include <tuple>

namespace {

// A receipt of 5 and an issue of 2 of the demo's first item, posted as the posting writes them.
void PostDemoDocuments(const fs::path& data) {
    tStockItem item;
    std::string items = ReadBytes(data / "sk03.dta");
    std::memcpy(&item, items.data(), sizeof item);
    std::vector<tDocHeader> headers;
    std::vector<tDocRow> rows;
    for (auto [kind, number, quantity] : {std::tuple{"100", "PR0001", 5.0}, std::tuple{"200", "VY0001", 2.0}}) {
        tDocHeader h = NewDocHeader();
        h.Warehouse = item.Warehouse;
        h.CostCentre.Set("00090");
        h.MovementKind.Set(kind);
        h.DocNo.Set(number);
        h.DocDate.Set("050126");
        h.Indicator.Set("   ");
        h.Amount = quantity * 2.5;
        h.FirstRow = static_cast<int32_t>(rows.size());
        h.RowCount = 1;
        h.Seq = static_cast<uint16_t>(headers.size() + 1);
        tDocRow row;
        row.HeaderSeq = h.Seq;
        row.Warehouse = item.Warehouse;
        row.MovementKind.Set(kind);
        row.ItemNo = item.ItemNo;
        row.Quantity = quantity, row.Price = 2.5, row.Amount = quantity * 2.5;
        rows.push_back(row);
        headers.push_back(h);
    }
    WriteBytes(data / "sk01h.dta", Bytes(headers));
    WriteBytes(data / "sk01r.dta", Bytes(rows));
}

TEST(ClosingReportsTerminal, TheTurnoverSummaryAndTheStockCardsInTheViewer) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_uzsest");
    ASSERT_FALSE(demo.empty());
    PostDemoDocuments(demo / "data");
    tTmux tmux("uzsest");
    ASSERT_TRUE(StartDemo(tmux, demo) && tmux.WaitFor("Uzávěrkové sestavy")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Uzávěrkové sestavy"));
    ASSERT_TRUE(tmux.WaitFor(" Obratová soupiska ")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("OBRATOVÁ SOUPISKA")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Skladovcé karty")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("SKLADOVÉ KARTY")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("=PR0001/01 050126")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Skladovcé karty")) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
