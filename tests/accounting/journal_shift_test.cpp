// New entries of the journal editor: their numbers, an entry put before the current one
// (Ctrl+F4) and one doubled (Alt+F4), each writing the whole file; refused to a reader and
// while another workstation holds the file.
#include "tests/accounting/journal_editor_fixture.h"

#include "accounting/file_rewrite.h"
#include "runtime/file_switch.h"
#include "tests/runtime/workstations.h"

namespace {

std::vector<tJournalEntry> Texted(int count) {
    std::vector<tJournalEntry> entries;
    for (int k = 1; k <= count; ++k) {
        tJournalEntry e = Entry("SK0101", "0" + std::to_string(k), "131000", "321000", k);
        e.Text.Set("E" + std::to_string(k));
        entries.push_back(e);
    }
    return entries;
}

class JournalShiftTest : public JournalEditorTest {
protected:
    std::vector<tJournalEntry> Journal() { return Records<tJournalEntry>(ReadBytes(Data / "uc01.dta")); }
    // The editor on uc01.dta over the script given so far.
    void Show() {
        fUc().OpenJournal("SK000101", "uc01.dta");
        fUc().ShowModal();
        fUc().CloseList();
    }
    // From the last of five entries up to the third, and an entry "NOVY" put before it.
    tHeadless& InsertBeforeThird() {
        Ui().Key(vkUp).Key(vkUp).Key(vkF4, ssCtrl);
        return ToField(4).Key('A', ssCtrl).Text("NOVY").Key(vkF2);
    }
};

}  // namespace

TEST_F(JournalShiftTest, NewEntriesTakeTheNumbersOnFromTheGivenOne) {
    WriteBytes(Start / "opr.wrk", "");
    Ui().Key(vkF4).Do([&] {
        EXPECT_EQ(Box(1), "OP");
        EXPECT_EQ(Box(2) + Box(3), "SK000101");
    });
    Ui().Key(vkTab).Key('A', ssCtrl).Text("SK0101").Key(vkTab).Key('A', ssCtrl).Text("99").Key(vkF2);
    Ui().Key(vkF4).Do([&] { EXPECT_EQ(Box(1) + Box(2) + Box(3), "OPSK010201"); }).Key(vkEscape).Key(vkEscape);
    fUc().OpenJournal("SK000101", "=opr.wrk");
    fUc().ShowModal();
    fUc().CloseList();
    std::vector<tJournalEntry> saved = Records<tJournalEntry>(ReadBytes(Start / "opr.wrk"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].Agenda.Get() + saved[0].Up.Get() + saved[0].Line.Get(), "OPSK010199");
}

TEST_F(JournalShiftTest, AnEntryPutBeforeTheCurrentOneAndOneDoubled) {
    WriteBytes(Data / "uc01.dta", Bytes(Texted(5)));
    InsertBeforeThird().Do([&] {
        EXPECT_EQ(Texts(Journal()), (std::vector<std::string>{"E1", "E2", "NOVY", "E3", "E4", "E5"}));
        EXPECT_EQ(fUc().CurrentRecord, 3);
        EXPECT_EQ(fUc().RecordCount, 6);
    });
    Ui().Key(vkF4, ssAlt).Key(vkEscape);
    Show();
    EXPECT_EQ(Texts(Journal()), (std::vector<std::string>{"E1", "E2", "NOVY", "NOVY", "E3", "E4", "E5"}));
}

// Marks on E4 and E5 follow them through an insert and a doubling, so Ctrl+F8 zeroes exactly
// those two; the progress bar stands full over the list while the moved entries are staged.
TEST_F(JournalShiftTest, MarksFollowTheirEntriesAndTheMoveShowsItsProgress) {
    WriteBytes(Data / "uc01.dta", Bytes(Texted(5)));
    std::vector<std::string> progress;
    SetFileSwitchHook([&](tSwitchPoint at, int index) {
        if (at != tSwitchPoint::RunStep || index != kRewriteStaged) return;
        const TfUc& window = fUc();
        progress.push_back(std::to_string(window.Panel1.Visible) + " " + std::to_string(window.BarSrt.Position) +
                           "/" + std::to_string(window.BarSrt.Max));
    });
    Ui().Key(vkUp).Key(vkInsert).Key(vkInsert);
    InsertBeforeThird().Key(vkF4, ssAlt).Do([&] {
        EXPECT_FALSE(fUc().Panel1.Visible);
        EXPECT_TRUE(fUc().IsMarked(6) && fUc().IsMarked(7));
        EXPECT_EQ(fUc().sgRol.ColCount, 13);  // the mark column and every field but the agenda
        EXPECT_EQ(fUc().sgRol.Cells(1, 0), "Účetní předpis "_cp);
    });
    Ui().Key(vkF8, ssCtrl).Key(vkEscape);
    Show();
    SetFileSwitchHook({});
    EXPECT_EQ(progress, (std::vector<std::string>{"1 3/3", "1 4/4"}));
    std::vector<std::string> zeroed;
    for (const tJournalEntry& e : Journal())
        if (e.Amount == 0) zeroed.push_back(TrimRightBlanks(e.Text.Get()));
    EXPECT_EQ(zeroed, (std::vector<std::string>{"NOVY", "NOVY", "E4", "E5"}));
}

TEST_F(JournalShiftTest, AReaderShiftsNothing) {
    WriteBytes(Data / "uc01.dta", Bytes(Texted(5)));
    std::string before = ReadBytes(Data / "uc01.dta");
    SetJob("CTENI", "A");
    gJobCacheMode = -1;
    Ui().Key(vkUp).Key(vkF4, ssCtrl).Key(vkF4, ssAlt).Key(vkEscape);
    Show();
    EXPECT_EQ(ReadBytes(Data / "uc01.dta"), before);
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "warning: "s + "Nemáte práva na opravy dat"_cp), 2);
}

TEST_F(JournalShiftTest, AnotherWorkstationWithTheFileOpenKeepsItFromShifting) {
    WriteBytes(Data / "uc01.dta", Bytes(Texted(5)));
    std::string before = ReadBytes(Data / "uc01.dta");
    tSignal open, done;
    pid_t other = StartWorkstation("02", [&] {
        fUc().OpenJournal("", "uc01.dta");
        open.Raise();
        done.Wait(30000);
        fUc().CloseList();
    });
    ASSERT_TRUE(open.Wait(30000));
    InsertBeforeThird().Key(vkF4, ssAlt).Key(vkEscape);
    Show();
    done.Raise();
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(ReadBytes(Data / "uc01.dta"), before);
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "message: "s + "Se souborem se pracuje"_cp), 2);
}
