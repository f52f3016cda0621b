// The program itself in a 132 x 43 terminal (tmux) on the demo installation: the batch sorted
// by its texts from the journal editor's popup, as a person does it, and kept so.
#include "tests/accounting/journal_terminal_fixture.h"

namespace {

class JournalSortTerminalTest : public tJournalTerminalTest {
protected:
    void SetUp() override {
        tJournalTerminalTest::SetUp();
        if (IsSkipped()) return;
        std::vector<tJournalEntry> batch;
        for (const char* text : {"Ivan", "Chata", "Hrad"})
            batch.push_back(BatchEntry(FormatPic("@@", static_cast<double>(batch.size() + 1)), PadStr(text, "L", " ", 30), "321000"));
        WriteBatch(batch);
    }
};

TEST_F(JournalSortTerminalTest, TheBatchSortedByTextInCzechOrder) {
    tTmux tmux("journalsort");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_NO_FATAL_FAILURE(OpenBatchEditor(tmux));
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
