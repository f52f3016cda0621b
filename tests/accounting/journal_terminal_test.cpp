// The program itself in a 132 x 43 terminal (tmux) on the demo installation with an entry in
// the batch: "*  Účetnictví ze skladu", line 4, a new entry whose text and accounts come from a
// posting template, typed as a person types; then the batch.
#include "tests/accounting/journal_terminal_fixture.h"

namespace {

class JournalTerminalTest : public tJournalTerminalTest {
protected:
    void SetUp() override {
        tJournalTerminalTest::SetUp();
        if (IsSkipped()) return;
        WriteBatch({BatchEntry("01", "DP 101 Nákup"_cp, "321000")});
        WriteTemplate("Nákup materiálu"_cp);
    }
};

TEST_F(JournalTerminalTest, ANewEntryTakesItsTextAndAccountsFromATemplate) {
    tTmux tmux("journal");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_NO_FATAL_FAILURE(OpenBatchEditor(tmux));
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

// An entry of more than a billion: the list shows its amount whole (its column has the room),
// never cut; a typed amount the picture cannot hold is refused, twice, and the entry is kept.
TEST_F(JournalTerminalTest, AnAmountTooWideIsNeverCutAndATypedOneIsRefused) {
    tJournalEntry large = BatchEntry("02", "DP 101 Nákup"_cp, "321000");
    large.Amount = 12'345'678'901'200;  // 1,234,567,890.12
    WriteBatch({BatchEntry("01", "DP 101 Nákup"_cp, "321000"), large});
    tTmux tmux("journal");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_NO_FATAL_FAILURE(OpenBatchEditor(tmux));
    // The amount column lies past the window's right edge: Right brings it in, column by column.
    for (int k = 0; k < 12 && tmux.Screen().find("1234567890.12") == std::string::npos; ++k) {
        tmux.Send({"Right"});
        TheClock().SleepMs(300);
    }
    EXPECT_NE(tmux.Screen().find(" 1234567890.12"), std::string::npos) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("234 567 890.12"), std::string::npos) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("1234567890.12")) << tmux.Screen();
    for (int k = 0; k < 10; ++k) tmux.Send({"Tab"});
    tmux.Send({"-l", "12345678901"});
    tmux.Send({"Tab"});
    ASSERT_TRUE(tmux.WaitFor("je chybný")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("je chybný", false)) << tmux.Screen();
    EXPECT_NE(tmux.Screen().find("12345678901"), std::string::npos) << "the refused amount stays as typed\n" << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("je chybný")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("je chybný", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetní zápis", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    std::vector<tJournalEntry> batch = Records<tJournalEntry>(ReadBytes(Data() / "SKuc.dta"));
    ASSERT_EQ(batch.size(), 2u);
    int64_t kept = batch[1].Amount;
    EXPECT_EQ(kept, 12'345'678'901'200) << "the refused amount left the entry's own";
}

}  // namespace
