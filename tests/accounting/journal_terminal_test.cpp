// The program itself in a 132 x 43 terminal (tmux) on the demo installation with an entry in
// the batch: "*  Účetnictví ze skladu", line 4, a new entry whose text and accounts come from a
// posting template, typed as a person types; then the batch.
#include "tests/shell/demo_terminal_fixture.h"

#include "accounting/journal_entry.h"
#include "accounting/posting_templates.h"
#include "platform/codepage.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"

namespace {

class JournalTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        tJournalEntry e = BlankJournalEntry();
        e.Agenda.Set("SK");
        e.Up.Set("SK0101");
        e.Line.Set("01");
        e.Text.Set("DP 101 Nákup"_cp);
        e.DebitAccount.Set("131000");
        e.DebitCentre.Set("00001");
        e.CreditAccount.Set("321000");
        e.CreditCentre.Set("00000");
        e.Amount = Currency::FromDouble(250).Raw;
        e.Date.Set("150724");
        e.Pairing.Set("0000PR0001");
        WriteBytes(Data() / "SKuc.dta", Bytes(std::vector<tJournalEntry>{e}));
        tPostingTemplate t{};
        t.Number.Set("001");
        t.Name.Set("Nákup materiálu"_cp);
        t.Lines[0].DebitAccount.Set("112000");
        t.Lines[0].DebitCentre.Set("00001");
        t.Lines[0].CreditAccount.Set("321000");
        t.Lines[0].CreditCentre.Set("00000");
        t.ChangeDate.Set("240701");
        WriteBytes(Data() / "CI11.DTA", Bytes(std::vector<tPostingTemplate>{t}));
        fs::create_directories(Demo / "start" / "par");
        WriteBytes(Demo / "start" / "par" / "dphint.par", "UP DoTextu : 4\r\n");
    }
    fs::path Data() const { return Demo / "data"; }
};

TEST_F(JournalTerminalTest, ANewEntryTakesItsTextAndAccountsFromATemplate) {
    tTmux tmux("journal");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.Click("*  Účetnictví ze skladu")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam")) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("SK0101 01 DP 101 Nákup"), std::string::npos) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis")) << tmux.Screen();
    for (int k = 0; k < 3; ++k) tmux.Send({"Tab"});
    tmux.Send({"Enter"});  // the text: the posting templates
    ASSERT_TRUE(tmux.WaitFor("F10=Opis F4-Nová")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Nákup materiálu")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("F10=Opis F4-Nová", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Materiál na skladě")) << tmux.Screen();  // the label of MD 112000
    for (int k = 0; k < 6; ++k) tmux.Send({"Tab"});
    tmux.Send({"-l", "100"});
    ASSERT_TRUE(tmux.WaitFor("100")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("│ 000001 01 Nákup materiálu")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tJournalEntry> batch = Records<tJournalEntry>(ReadBytes(Data() / "SKuc.dta"));
    ASSERT_EQ(batch.size(), 2u);
    tJournalEntry added = batch[1];
    EXPECT_EQ(added.Agenda.Get() + added.Up.Get() + added.Line.Get(), "SK00000101");
    EXPECT_EQ(TrimRightBlanks(added.Text.Get()), "Nákup materiálu"_cp);
    EXPECT_EQ(added.DebitAccount.Get() + added.DebitCentre.Get() + added.CreditAccount.Get() + added.CreditCentre.Get(),
              "1120000000132100000000");
    int64_t amount = added.Amount;
    EXPECT_EQ(amount, Currency::FromDouble(100).Raw);
}

}  // namespace
