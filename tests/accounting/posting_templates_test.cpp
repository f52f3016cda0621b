// The posting templates CI11.DTA: kept in number order through new, edited and deleted
// templates, sorted on leaving while nobody else holds them, and printed.
#include "tests/accounting/journal_editor_fixture.h"

#include "tests/golden_file.h"
#include "tests/runtime/workstations.h"

namespace {

// Drives the posting template list with scripted keys and compares the records of CI11.DTA. Each
// test writes the file, queues keys and checks through Ui(), then calls Show, whose ShowModal
// plays the queue. Checks inside Do read the file while the list is open; those after Show see
// what leaving made of it.
class PostingTemplatesTest : public JournalEditorTest {
protected:
    std::vector<tPostingTemplate> Templates() { return Records<tPostingTemplate>(ReadBytes(Data / "CI11.DTA")); }
    std::vector<std::string> Numbers() {
        std::vector<std::string> numbers;
        for (const tPostingTemplate& t : Templates()) numbers.push_back(t.Number.Get());
        return numbers;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const tPostingTemplate& t : Templates()) names.push_back(TrimRightBlanks(t.Name.Get()));
        return names;
    }
    void Write(const std::vector<tPostingTemplate>& templates) { WriteBytes(Data / "CI11.DTA", Bytes(templates)); }
    // The list over the script given so far, left with Esc.
    void Show() {
        // Esc goes to the end of the queue, so a test must queue its own keys before calling Show.
        Ui().Key(vkEscape);
        fCis11().OpenPostingTemplates();
        fCis11().ShowModal();
        fCis11().CloseList();
    }
};

}  // namespace

TEST_F(PostingTemplatesTest, NewEditedAndDeletedTemplatesKeepTheNumberOrder) {
    Write({Template("004"), Template("007"), Template("010")});
    // Opened on 010: a new 005 lands between 004 and 007.
    Ui().Key(vkF4).Key('A', ssCtrl).Text("005").Key(vkF2).Do([&] {
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"004", "005", "007", "010"}));
        EXPECT_EQ(fCis11().CurrentRecord, 2);
        EXPECT_EQ(Templates()[1].ChangeDate.Get(), "240731");
    });
    // 007 deleted: a blank number at the front.
    Ui().Key(vkDown).Key(vkF8).Do([&] { EXPECT_EQ(Numbers(), (std::vector<std::string>{"   ", "004", "005", "010"})); });
    // 004 renumbered 012: to the end.
    Ui().Key(vkDown).Key(vkSpace).Key('A', ssCtrl).Text("012").Key(vkF2).Do([&] {
        EXPECT_EQ(Numbers(), (std::vector<std::string>{"   ", "005", "010", "012"}));
        EXPECT_EQ(Templates()[3].Name.Get(), Padded("Předkontace 004"_cp, 30));
        EXPECT_EQ(Templates()[3].ChangeDate.Get(), "240731");
    });
    Show();
    // The blanked record stays in the file until the list is left.
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"005", "010", "012"}));
}

TEST_F(PostingTemplatesTest, EqualNumbersKeepTheirOrderThroughSorts) {
    // The blank number makes leaving sort the file; A before B then shows that equal numbers are
    // not swapped.
    Write({Template("   "), Template("020", "A"), Template("010"), Template("020", "B")});
    Show();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Předkontace 010"_cp, "A", "B"}));
    // Another deletion brings the sort on leaving again.
    Ui().Key(vkUp).Key(vkUp).Key(vkF8);
    Show();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(PostingTemplatesTest, NoSortWhileAnotherWorkstationHoldsTheTemplates) {
    // A sort would drop the blank record, so unchanged bytes prove that none ran.
    Write({Template("   "), Template("010")});
    std::string before = ReadBytes(Data / "CI11.DTA");
    tSignal open, done;
    pid_t other = StartWorkstation("02", [&] {
        fCis11().OpenPostingTemplates();
        open.Raise();
        done.Wait(30000);
        fCis11().CloseList();
    });
    // The other workstation must have the templates open before Show starts, and is let go only
    // after the comparison.
    ASSERT_TRUE(open.Wait(30000));
    Show();
    EXPECT_EQ(ReadBytes(Data / "CI11.DTA"), before);
    done.Raise();
    EXPECT_TRUE(Finished(other));
}

TEST_F(PostingTemplatesTest, TheListIsPrintedAsCiOpis) {
    gFirmName = Padded("Demo firma s.r.o.", 24);
    std::vector<tPostingTemplate> templates = {Template("001"), Template("002", "Tržba"_cp)};
    templates[1].Lines[1].DebitAccount.Set("604000");
    Write(templates);
    Ui().Key(vkF10).Key(vkEnter).Key(vkEscape);
    Show();
    ExpectGolden(ReadBytes(Start / "CI_OPIS.TXT"), "accounting/ci_opis.txt");
}
