// The program itself in a 132 x 43 terminal (tmux) on the demo installation with two documents
// waiting for accounting: "*  Účetnictví ze skladu", the entries made from line 1, then the
// batch printed from line 3 and looked at in the viewer; then the files.
#include "tests/shell/demo_terminal_fixture.h"

#include "accounting/journal_entry.h"
#include "documents/document_records.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "tests/record_bytes.h"

namespace {

// Puts its own document headers and warehouse state over the demo's before the test, so the
// numbers and marks checked at the end follow from these two files.
class AccountingTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        // A skip in the base SetUp only returns from that function; without this check the files
        // would still be written.
        if (IsSkipped()) return;
        std::vector<tDocHeader> headers = {Header("101", "PR0001", "Nákup"_cp, 1000, 1), Header("201", "VY0001", "Výdej"_cp, 250, 2)};
        WriteBytes(Data() / "sk01h.dta", Bytes(headers));
        tWarehouseState state = NewWarehouseState();
        state.AccountingPending.Set("U ");
        WriteBytes(Data() / "sk02.dta", Bytes(std::vector<tWarehouseState>{state}));
    }
    fs::path Data() const { return Demo / "data"; }
    static tDocHeader Header(const std::string& kind, const std::string& number, const std::string& text, double amount,
                             uint16_t seq) {
        tDocHeader h = NewDocHeader();
        h.Warehouse.Set("00001");
        h.CostCentre.Set("00002");
        h.MovementKind.Set(kind);
        h.DocNo.Set(number);
        h.DocDate.Set("150724");
        h.Text.Set(text);
        h.Amount = amount;
        h.DebitAccount.Set("131000");
        h.CreditAccount.Set("321000");
        // Rows count from 0 and sequences from 1, with one row per document: sequence 1 takes row
        // 0, sequence 2 row 1.
        h.FirstRow = seq - 1;
        h.RowCount = 1;
        h.Seq = seq;
        return h;
    }
};

// The script waits for each dialog or menu before sending its keys. ASSERT guards the steps that
// later keys depend on, EXPECT the contents, so a wrong text still lets the run reach its end.
TEST_F(AccountingTerminalTest, EntriesAreMadeAndTheBatchIsShownAsSk22) {
    tTmux tmux("accounting");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.Click("*  Účetnictví ze skladu")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Vytvoření účetních předpisů")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu vytvořit účetní předpisy ze skladů")) << tmux.Screen();
    tmux.Send({"Left"});  // from "Ne" to "Ano"
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte číslování účetních předpisů")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("SK0101"), std::string::npos) << tmux.Screen();
    tmux.Send({"Enter"});
    // Waits for the dialog to go, so that the Down keys below reach the menu and not the dialog.
    ASSERT_TRUE(tmux.WaitFor("Zadejte číslování účetních předpisů", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Opis nepřipojených účetních předpisů")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte parametry pro tisk")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("ÚČETNÍ PŘEDPISY")) << tmux.Screen();
    // Waits again, since the heading can be on screen before the rows are.
    EXPECT_TRUE(tmux.WaitFor("SK0101 01 DP 101 Nákup")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("SK0101 02 DP 201 Výdej"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("ÚČETNÍ PŘEDPISY", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů")) << tmux.Screen();
    // The first Escape leaves the accounting menu, the second one ends the program.
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    // The files are read after the exit was waited for, when the program has finished writing
    // them.
    std::vector<std::string> numbers;
    for (const tJournalEntry& e : Records<tJournalEntry>(ReadBytes(Data() / "SKuc.dta"))) numbers.push_back(e.Up.Get() + e.Line.Get());
    // Number and line run together: SK0101 with 01 gives SK010101. Both documents share one number
    // and take a line each.
    EXPECT_EQ(numbers, (std::vector<std::string>{"SK010101", "SK010102"}));
    std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data() / "sk01h.dta"));
    ASSERT_EQ(headers.size(), 2u);
    // Two three-character indicators joined, each with U in its first place: both documents are
    // marked as accounted.
    EXPECT_EQ(headers[0].Indicator.Get() + headers[1].Indicator.Get(), "U  U  ");
    // Written as Nákup above, the header's text comes back in capitals without accents, while the
    // batch row in the viewer kept them.
    EXPECT_EQ(headers[0].Text.Get(), "NAKUP");
    // The pending mark set up as U is blank again once no document waits.
    EXPECT_EQ(Records<tWarehouseState>(ReadBytes(Data() / "sk02.dta")).at(0).AccountingPending.Get(), "  ");
}

}  // namespace
