// The program itself in a 132 x 43 terminal (tmux) on the demo installation that keeps an
// open-items ledger: "*  Účetnictví ze skladu", line 4, a new entry to the open-item account
// 321000 typed as a person types, then the editor's popup "Saldokonto nepáry" shows its item.
#include "tests/accounting/journal_terminal_fixture.h"

#include "accounting/open_items.h"
#include "accounting/posting_templates.h"
#include "codebooks/chart_of_accounts.h"
#include "platform/codepage.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"

#include <fstream>

namespace {

class OpenItemsTerminalTest : public tJournalTerminalTest {
protected:
    void SetUp() override {
        tJournalTerminalTest::SetUp();
        if (IsSkipped()) return;
        WriteBatch({BatchEntry("01", "DP 101 Nákup"_cp, "131000")});
        WriteTemplate("Nákup od dodavatele"_cp);
        // The suppliers' account keeps open items.
        std::vector<tAccount> chart = Records<tAccount>(ReadBytes(Data() / "CI10.DTA"));
        for (tAccount& account : chart)
            if (account.Account.Get() == "321000") account.OpenItem.Set("0");
        WriteBytes(Data() / "CI10.DTA", Bytes(chart));
        std::ofstream(Demo / "ravoro.conf", std::ios::app) << "\nSaldoLedgerFile=saldo.dta\n";
    }
};

TEST_F(OpenItemsTerminalTest, ANewEntryToAnOpenItemAccountShowsInTheLedger) {
    tTmux tmux("openitems");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_NO_FATAL_FAILURE(OpenBatchEditor(tmux));
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis")) << tmux.Screen();
    for (int k = 0; k < 3; ++k) tmux.Send({"Tab"});
    tmux.Send({"Enter"});  // the text: the posting templates
    ASSERT_TRUE(tmux.WaitFor("Nákup od dodavatele")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("F10=Opis F4-Nová", false)) << tmux.Screen();
    for (int k = 0; k < 6; ++k) tmux.Send({"Tab"});
    tmux.Send({"-l", "100"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis", false)) << tmux.Screen();
    tmux.Send({"F10"});
    ASSERT_TRUE(tmux.WaitFor("Saldokonto nepáry")) << tmux.Screen();
    tmux.Send({"Up"});  // from the first item round to the last
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("F5=Záměna saldokontního účtu")) << tmux.Screen();
    EXPECT_TRUE(tmux.WaitFor("Nákup od dodavatele")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("321000"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("F5=Záměna saldokontního účtu", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<OpenItem> items = Records<OpenItem>(ReadBytes(Data() / "saldo.dta"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Account.Get() + "/" + items[0].CounterAccount.Get(), "112000/321000");
    EXPECT_EQ(Currency::FromRaw(items[0].Amount).ToDouble(), 100);
}

}  // namespace
