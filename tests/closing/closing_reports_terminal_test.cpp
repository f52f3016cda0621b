// The closing reports and the month-end closing in the program as `make run` starts it, in a
// terminal (tmux): the demo's items with a receipt and an issue in the open period, the turnover
// summary and the stock cards shown in the viewer; the closing of that period.
#include "documents/document_records.h"
#include "framework/warehouse_state.h"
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

// The demo's open period made the second one: closing 001 archived with the demo's items.
void ArchiveFirstClosing(const fs::path& data) {
    std::vector<tWarehouseState> state = Records<tWarehouseState>(ReadBytes(data / "sk02.dta"));
    ASSERT_EQ(state.size(), 1u);
    tWarehouseState archived = state[0];
    archived.ClosingDate.Set("240131");
    WriteBytes(data / "sk02.001", Bytes(std::vector{archived}));
    WriteBytes(data / "skn3.001", ReadBytes(data / "sk03.dta"));
    WriteBytes(data / "skn1h.001", "");
    WriteBytes(data / "skn1r.001", "");
    state[0].ClosingNo.Set("002");
    WriteBytes(data / "sk02.dta", Bytes(state));
}

// SKDATA 4 on the open period 002: the continuity check with closing 001 in the viewer, the
// question, then the chain to its messages and the next closing on the main form.
TEST(ClosingReportsTerminal, TheMonthEndClosingFromTheDataEntryMenu) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_uzavka");
    ASSERT_FALSE(demo.empty());
    fs::path data = demo / "data";
    ArchiveFirstClosing(data);
    PostDemoDocuments(data);
    tTmux tmux("uzavka");
    ASSERT_TRUE(StartDemo(tmux, demo) && tmux.WaitFor("Uzávěrka aktuální: 002")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Vstup dat"));
    ASSERT_TRUE(tmux.WaitFor(" Uzávěrka skladů ")) << tmux.Screen();
    for (int i = 0; i < 3; ++i) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Kontrola návaznosti na minulou uzávěrku")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu udělat uzávěrku skladů")) << tmux.Screen();
    tmux.Send({"a"});
    ASSERT_TRUE(tmux.WaitFor("poř. číslo další skl. uzávěrky je: 003")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Nezapomeňte vytisknout a založit sestavy: SK15, SK41 a SK42")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Uzávěrka skladů ")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("Uzávěrka aktuálni:  003")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_EQ(ReadBytes(data / "skn1h.002").size(), 2 * sizeof(tDocHeader));
    EXPECT_EQ(ReadBytes(data / "skn1r.002").size(), 2 * sizeof(tDocRow));
    EXPECT_EQ(ReadBytes(data / "sk01h.dta"), "");
    std::vector<tWarehouseState> state = Records<tWarehouseState>(ReadBytes(data / "sk02.dta"));
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].ClosingNo.Get(), "003");
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
