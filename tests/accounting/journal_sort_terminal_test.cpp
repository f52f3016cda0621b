// The program itself in a 132 x 43 terminal (tmux) on the demo installation: the batch sorted
// by its texts from the journal editor's popup, as a person does it, and kept so.
#include "tests/shell/demo_terminal_fixture.h"

#include "accounting/journal_entry.h"
#include "platform/codepage.h"
#include "runtime/text_format.h"
#include "tests/record_bytes.h"

namespace {

class JournalSortTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        if (IsSkipped()) return;
        std::vector<tJournalEntry> batch;
        for (const char* text : {"Ivan", "Chata", "Hrad"}) {
            tJournalEntry e = BlankJournalEntry();
            e.Agenda.Set("SK");
            e.Up.Set("SK0101");
            e.Line.Set(FormatPic("@@", static_cast<double>(batch.size() + 1)));
            e.Text.Set(PadStr(text, "L", " ", 30));
            e.DebitAccount.Set("131000");
            e.DebitCentre.Set("00001");
            e.CreditAccount.Set("321000");
            e.CreditCentre.Set("00000");
            e.Amount = Currency::FromDouble(250).Raw;
            e.Date.Set("150724");
            e.Pairing.Set("0000PR0001");
            batch.push_back(e);
        }
        WriteBytes(Demo / "data" / "SKuc.dta", Bytes(batch));
    }
};

TEST_F(JournalSortTerminalTest, TheBatchSortedByTextInCzechOrder) {
    tTmux tmux("journalsort");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.Click("*  Účetnictví ze skladu")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Opravy nepřipojených účetních předpisů")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam")) << tmux.Screen();
    tmux.Send({"F10"});
    ASSERT_TRUE(tmux.WaitFor("Setřízení zápisů")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Setřídit dle")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Setřídit dle", false)) << tmux.Screen();
    // The list redrawn in the new order, the entries with their numbers.
    auto sortedOnScreen = [](const std::string& screen) {
        std::size_t hrad = screen.find("SK0101 03 Hrad"), chata = screen.find("SK0101 02 Chata"),
                    ivan = screen.find("SK0101 01 Ivan");
        return ivan != std::string::npos && hrad < chata && chata < ivan;
    };
    bool sorted = false;
    for (int tries = 0; tries < 100 && !sorted; ++tries) {
        sorted = sortedOnScreen(tmux.Screen());
        if (!sorted) ::usleep(50'000);
    }
    EXPECT_TRUE(sorted) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("^F4=Vlož před záznam", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Účetnictví ze skladů", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<std::string> texts;
    for (const tJournalEntry& e : Records<tJournalEntry>(ReadBytes(Demo / "data" / "SKuc.dta")))
        texts.push_back(TrimRightBlanks(e.Text.Get()));
    EXPECT_EQ(texts, (std::vector<std::string>{"Hrad", "Chata", "Ivan"}));
}

}  // namespace
