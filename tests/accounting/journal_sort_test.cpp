// The journal sorted by a column and recomputed to euro: the order of texts, of equal keys and
// of large amounts; the whole journal divided once, also when the run is killed, and nothing
// while another workstation has the journal open.
#include "tests/accounting/journal_popup_fixture.h"

#include "accounting/file_rewrite.h"
#include "runtime/settings.h"
#include "tests/runtime/workstations.h"

namespace {

// Date, accounts and pairing are the same for all, so entries differ only in what a test passes
// and can have equal sort keys.
tJournalEntry Texted(const std::string& text, double crowns = 1, const std::string& agenda = "SK") {
    return Dated(agenda, "150524", "131000", "321000", crowns, "0000PR0001", text);
}

class JournalSortTest : public JournalPopupTest {
protected:
    // The sort by key k of the pick list.
    void SortBy(int k) {
        Item("Setřízení zápisů");
        Pick(k);
    }
};

}  // namespace

// In Czech "ch" is a letter of its own after "h", so Chata follows Hrad; a plain byte order would
// put it right after Cena.
TEST_F(JournalSortTest, TextsInCzechOrderAndTheListOnTheEntryItWasOn) {
    WriteJournal({Texted("Ivan"), Texted("Chata"), Texted("Hrad"), Texted("Cena")});
    // The list opens on the last entry, "Cena", which goes first.
    SortBy(3);
    // Queued behind the sort, so it looks at the list while the editor is still open: Cena has
    // gone from record 4 to record 1 and the list has gone with it.
    Ui().Do([] { EXPECT_EQ(fUc().CurrentRecord, 1); });
    Show();
    EXPECT_EQ(Texts(Journal()), (std::vector<std::string>{"Cena", "Hrad", "Chata", "Ivan"}));
}

TEST_F(JournalSortTest, AmountsInNumericOrderAndEqualKeysInFileOrder) {
    // "minus" stands before "tři" here and comes out after it, so the two keys are not equal: the
    // sign behind the number decides between them.
    WriteJournal({Texted("dvě miliardy", 2e9), Texted("pět set milionů", 5e8), Texted("minus", -3), Texted("tři", 3)});
    SortBy(10);
    Show();
    // The sign stands behind the number: -3 sorts with 3, as the picture prints them.
    EXPECT_EQ(Texts(Journal()), (std::vector<std::string>{"tři", "minus", "pět set milionů", "dvě miliardy"}));

    // The 150,000 entries share one agenda and carry their file position as text, which makes any
    // change of order among equal keys visible. The "AA" entry comes last and has to move to the
    // front, so entry k is expected at k + 1.
    std::vector<tJournalEntry> many;
    for (int k = 0; k < 150'000; ++k) many.push_back(Texted(std::to_string(k)));
    many.push_back(Texted("první", 1, "AA"));
    WriteJournal(many);
    SortBy(1);
    Show();
    std::vector<std::string> texts = Texts(Journal());
    ASSERT_EQ(texts.size(), 150'001u);
    EXPECT_EQ(texts[0], "první");
    for (int k = 0; k < 150'000; ++k)
        if (texts[static_cast<std::size_t>(k + 1)] != std::to_string(k)) {
            // Stops at the first misplaced entry, as one shift would otherwise report thousands.
            ADD_FAILURE() << "entry " << k << " moved to " << k + 1 << ": " << texts[static_cast<std::size_t>(k + 1)];
            break;
        }
}

// 100 / 25 is 4, and 1.01 / 25 is 0.0404, which is kept as 0.04: the result is rounded to two
// decimals although the amount can hold four.
TEST_F(JournalSortTest, TheEuroDividesOnceAndTheItemIsDisabledAfterwards) {
    gEuroRate = 25;
    WriteJournal({Texted("a", 100), Texted("b", 1.01)});
    Item("Přepočet na EURa").Do([] {
        for (tMenuItem& item : fUc().PopupMenu1.Items())
            if (item.Caption == "Přepočet na EURa"_cp) {
                EXPECT_FALSE(item.Enabled);
            }
    });
    Show();
    EXPECT_EQ(Amounts(Journal()), (std::vector<double>{4, 0.04}));
    EXPECT_EQ(Count("message: "s + "Případný rozdíl oprav na účtu 431"_cp), 1u);
}

TEST_F(JournalSortTest, AKilledEuroLeavesEveryAmountOldOrEveryAmountDividedOnce) {
    gEuroRate = 25;
    std::vector<tJournalEntry> entries;
    // The amounts run from 25 to 25,000 in whole multiples of 25 and are never zero, so the
    // division is exact and an old amount, one divided once and one divided twice all differ.
    for (int k = 0; k < 100'000; ++k) entries.push_back(Texted("", 25.0 * (k % 1000 + 1)));
    WriteJournal(entries);
    std::string before = ReadBytes(Data / "uc01.dta");
    for (int step : {kRewriteStaged, kRewriteCommitted}) {
        SCOPED_TRACE(step);
        WriteBytes(Data / "uc01.dta", before);
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                      SetClock(&Ui().Clock);
                      // Hook and keys are both set inside the child, so the test's own process
                      // neither gets killed nor keeps a script to play.
                      SetFileSwitchHook([step](tSwitchPoint at, int index) {
                          if (at == tSwitchPoint::RunStep && index == step) ::_exit(kCrashedExit);
                      });
                      Item("Přepočet na EURa");
                      Show();
                      return false;
                  })),
                  kCrashedExit);
        std::vector<tJournalEntry> now = Journal();
        ASSERT_EQ(now.size(), entries.size());
        for (std::size_t k = 0; k < now.size(); ++k) {
            // Calculated on the raw integers, so no rounding enters the comparison: 25 crowns are
            // 250,000 raw and become 10,000.
            int64_t expected = step == kRewriteStaged ? entries[k].Amount : entries[k].Amount / 25;
            if (now[k].Amount != expected) {
                ADD_FAILURE() << "entry " << k << ": " << now[k].Amount << " instead of " << expected;
                break;
            }
        }
    }
}

TEST_F(JournalSortTest, AnotherWorkstationWithTheJournalOpenKeepsItAsItIs) {
    gEuroRate = 25;
    // Out of text order and with a rate set, so that the euro conversion would change the bytes if
    // it went through.
    WriteJournal({Texted("b", 100), Texted("a", 200)});
    std::string before = ReadBytes(Data / "uc01.dta");
    tSignal open, done;
    pid_t other = StartWorkstation("02", [&] {
        fUc().OpenJournal("", "uc01.dta");
        open.Raise();
        done.Wait(30000);
        fUc().CloseList();
    });
    // The keys may run only once the other workstation has the journal open, and done is raised
    // only after Show, so the file is held during both commands.
    ASSERT_TRUE(open.Wait(30000));
    Item("Setřízení zápisů");  // refused before the key is asked for
    Item("Přepočet na EURa");
    Show();
    done.Raise();
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(ReadBytes(Data / "uc01.dta"), before);
    EXPECT_EQ(Count("message: "s + "Se souborem se pracuje"_cp), 2u);
}
