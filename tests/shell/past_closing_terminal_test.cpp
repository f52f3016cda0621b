// A receipt added to a past closing as a user does it, in a 132 x 43 terminal (tmux): the
// program on the demo installation with the entry into past closings opened (PastClosingEntry
// "A"), SKDATA 17, closing 005, F4, header and one row, "Zápis dokladu".
#include "tests/shell/demo_terminal_fixture.h"

#include "documents/document_records.h"
#include "framework/warehouse_state.h"
#include "tests/record_bytes.h"

#include <sstream>

namespace {

// Archives 004 and 005 of the demo's items with receipt PR0001 each, and the open period 006
// with a receipt of its own, so that the entry archives it first under the store lock.
class PastClosingTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        WriteBytes(Demo / "ravoro.conf", ReadBytes(Demo / "ravoro.conf") + "PastClosingEntry=A\n");
        for (const char* no : {"004", "005"}) {
            WriteBytes(Data() / (std::string("skn3.") + no), ReadBytes(Data() / "sk03.dta"));
            WriteBytes(Data() / (std::string("skn1h.") + no), Bytes(std::vector<tDocHeader>{Receipt("PR0001", 1)}));
            WriteBytes(Data() / (std::string("skn1r.") + no), Bytes(std::vector<tDocRow>{Row(1)}));
            WriteBytes(Data() / (std::string("sk02.") + no), Bytes(std::vector<tWarehouseState>{State(no)}));
        }
        WriteBytes(Data() / "sk01h.dta", Bytes(std::vector<tDocHeader>{Receipt("PR0001", 1)}));
        WriteBytes(Data() / "sk01r.dta", Bytes(std::vector<tDocRow>{Row(1)}));
        WriteBytes(Data() / "sk02.dta", Bytes(std::vector<tWarehouseState>{State("006")}));
    }
    fs::path Data() const { return Demo / "data"; }
    static tDocHeader Receipt(const std::string& number, uint16_t seq) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00001");
        h.CostCentre.Set("00001");
        h.MovementKind.Set("101");
        h.DocNo.Set(number);
        h.DocDate.Set("150624");
        h.Amount = 20.0;
        h.RowCount = 1;
        h.Seq = seq;
        return h;
    }
    static tDocRow Row(uint16_t seq) {
        tDocRow row;
        row.HeaderSeq = seq;
        row.Warehouse.Set("00001");
        row.MovementKind.Set("101");
        row.ItemNo.Set("000001001");
        row.Quantity = 2.0;
        row.Price = 10.0;
        row.Amount = 20.0;
        return row;
    }
    static tWarehouseState State(const std::string& closing) {
        tWarehouseState state = NewWarehouseState();
        state.RowCount = state.DocCount = 1;
        state.LastReceiptNo.Set("PR0001");
        state.LastReceiptDate.Set("150624");
        state.ClosingNo.Set(closing);
        state.ClosingDate.Set("240630");
        return state;
    }
    std::string Archive(const std::string& no) {
        std::string bytes;
        for (const char* name : {"skn3.", "skn1h.", "skn1r.", "sk02."}) bytes += ReadBytes(Data() / (name + no));
        return bytes;
    }
    // The lowest line of the list that shows one of the receipts of warehouse 00001.
    static std::string LastListedHeader(const std::string& screen) {
        std::string last;
        std::istringstream in(screen);
        for (std::string line; std::getline(in, line);)
            if (line.find("00001 00001 101 PR") != std::string::npos) last = line;
        return last;
    }
};

TEST_F(PastClosingTerminalTest, AReceiptIsAddedToClosingFiveAndTheListShowsItLast) {
    std::string archive = Archive("005");
    std::string openItems = ReadBytes(Data() / "sk03.dta");
    tTmux tmux("pastclosing");
    Start(tmux, "-", 132, 43);
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("---------------------------------------------")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("---------------------------------------------")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("uzávěrky pro zápis P-V")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Opravy hlaviček P-V")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Mezera,Enter-Oprav hlavičku  Esc-Konec"), std::string::npos) << tmux.Screen();
    EXPECT_NE(LastListedHeader(tmux.Screen()).find("PR0001"), std::string::npos) << tmux.Screen();

    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Enter-Číselník Esc-nic")) << tmux.Screen();
    // Leaving the warehouse and the centre opens the cost-centre list, which Enter takes.
    for (const char* centre : {"1", "1"}) {
        tmux.Fill(centre);
        ASSERT_TRUE(tmux.WaitFor("Střediska")) << tmux.Screen();
        tmux.Send({"Enter"});
        ASSERT_TRUE(tmux.WaitFor("Střediska", false)) << tmux.Screen();
    }
    tmux.Fill("101");
    ASSERT_TRUE(tmux.WaitFor("PR0002")) << tmux.Screen();
    tmux.Send({"Down"});
    for (const char* value : {"00.00.00", "Dodavka", "ZAK01", "DL-77"}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor(" PŘÍJEMKA")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("zápis řádku")) << tmux.Screen();
    // The item through the past closing's items, positioned on the number typed; taking it
    // moves on to the quantity.
    tmux.Send({"C-a"});
    tmux.Send({"-l", "1003"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("F3-najdi F4-přidej Mezera-oprav")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("F3-najdi F4-přidej Mezera-oprav", false)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Enter-Skl.položky"), std::string::npos) << tmux.Screen();
    for (const char* value : {"3", "10"}) tmux.Fill(value);
    ASSERT_TRUE(tmux.WaitFor("1. 000001003         3.000")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Nezapsat doklad")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Zápis dokladu"), std::string::npos) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Nezapsat doklad", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0002")) << tmux.Screen();
    EXPECT_NE(LastListedHeader(tmux.Screen()).find("PR0002"), std::string::npos) << tmux.Screen();

    // Esc: the data-entry menu again over the main form of the open period, no message between.
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Opravy hlaviček P-V", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Zvolte akci")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("─ RAVORO ─"), std::string::npos) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("Uzávěrka aktuální: 006"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zvolte akci", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Demo / "start" / "skM1h.wrk"));
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].DocNo.Get(), "PR0002");
    EXPECT_EQ(int(headers[1].Seq), 2);
    EXPECT_EQ(int(headers[1].FirstRow), 1);
    EXPECT_EQ(int(headers[1].RowCount), 1);
    EXPECT_EQ(Archive("005"), archive);
    EXPECT_EQ(ReadBytes(Data() / "sk03.dta"), openItems);
}

}  // namespace
