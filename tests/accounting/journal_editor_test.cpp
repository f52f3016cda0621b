// The journal editor over the batch's work copy, from line 4 of the accounting menu: totals,
// numbering, deletions, the field checks and picks, the popup.
#include "tests/accounting/journal_editor_fixture.h"

namespace {

tJournalEntry OneSided(const std::string& debit, const std::string& credit, double crowns) {
    tJournalEntry e = Entry("SK0101", "01", debit, credit, crowns);
    e.DebitCentre.Set("00000");
    e.CreditCentre.Set("00000");
    return e;
}

}  // namespace

TEST_F(JournalEditorTest, DeletedAndMarkedEntriesLeaveTheBatchInOrder) {
    std::vector<tJournalEntry> batch;
    for (int k = 1; k <= 8; ++k)
        batch.push_back(Entry("SK0101", "0" + std::to_string(k), "131000", "321000", 10 * k, k == 2 ? "DL" : "SK"));
    Batch(batch);
    // The list opens on the last entry: F8 there and two up; then 1, 3 and 4 marked and Ctrl+F8.
    Line(4).Key(vkF8).Key(vkUp).Key(vkUp).Key(vkF8);
    for (int k = 0; k < 5; ++k) Ui().Key(vkUp);
    Ui().Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkInsert).Key(vkF8, ssCtrl);
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(Amounts(WorkCopy()), (std::vector<double>{0, 20, 0, 0, 50, 0, 70, 0}));
    std::vector<tJournalEntry> saved = Saved();
    EXPECT_EQ(Amounts(saved), (std::vector<double>{20, 50, 70}));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].Agenda.Get(), "SK");  // "DL" after "SK" goes on as "SK"
    EXPECT_EQ(saved[0].Line.Get(), "02");
}

TEST_F(JournalEditorTest, TotalsProposeTheDifferenceAndAnUnbalancedBatchStaysAsItWas) {
    Batch({OneSided("000000", "604000", 100)});
    std::string before = FileBytes("skuc.dta");
    Line(4).Key(vkF4).Do([&] {
        EXPECT_EQ(fUc().DebitTotal.Raw, 0);
        EXPECT_EQ(fUc().CreditTotal.ToDouble(), 100);
        EXPECT_EQ(fUc().Difference.ToDouble(), -100);
    });
    // Dal "000000": the difference's absolute value.
    ToField(11).Key(vkEnter).Do([&] { EXPECT_EQ(RemoveSpaces(Box(11)), "100.00"); }).Key(vkEscape);
    // Dal set: the difference as it is.
    Ui().Key(vkF4);
    ToField(8).Key('A', ssCtrl).Text("321000").Key(vkTab).Key(vkTab).Key(vkTab);
    Ui().Key(vkEnter).Do([&] { EXPECT_EQ(RemoveSpaces(Box(11)), "100.00-"); }).Key(vkEscape);
    // Left unbalanced: the difference shown, and "Ne" keeps the batch.
    Ui().Key(vkEscape).Key(vkEscape).Key('N').Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(FileBytes("skuc.dta"), before);
}

// Each addition is rounded to hundredths on its own, far into a batch too large to be read at
// once: two half hundredths make two hundredths, and a total past twelve integer places keeps
// every digit.
TEST_F(JournalEditorTest, TotalsRoundEachAdditionThroughALargeBatch) {
    std::vector<tJournalEntry> batch(2500, OneSided("131000", "000000", 1));
    batch.insert(batch.begin() + 1000, OneSided("000000", "321000", 600'000'000'000));
    batch.push_back(OneSided("131000", "000000", 0.005));
    batch.push_back(OneSided("000000", "321000", 600'000'000'000));
    batch.push_back(OneSided("131000", "000000", 0.005));
    Batch(batch);
    Line(4).Key(vkF4).Do([&] {
        EXPECT_EQ(fUc().DebitTotal.Raw, 2500'0200);
        EXPECT_EQ(fUc().CreditTotal.Raw, 1'200'000'000'000'0000);
        EXPECT_EQ(fUc().Difference.Raw, -1'199'999'997'499'9800);
    });
    Ui().Key(vkEscape).Key(vkEscape).Key(vkEscape).Key('N').Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
}

TEST_F(JournalEditorTest, TotalsLeaveOutZeroAmountsAgendaSaAndTheClosingAccount) {
    Batch({OneSided("131000", "000000", 100), OneSided("131000", "701000", 7), OneSided("000000", "321000", 30),
           Entry("SK0101", "04", "131000", "321000", 0), Entry("SK0101", "05", "131000", "321000", 55, "SA")});
    Line(4).Key(vkF4).Do([&] {
        EXPECT_EQ(fUc().DebitTotal.ToDouble(), 107);
        EXPECT_EQ(fUc().CreditTotal.ToDouble(), 30);
        EXPECT_EQ(fUc().Difference.ToDouble(), 77);
    });
    Ui().Key(vkEscape).Key(vkEscape).Key(vkEscape).Key('N').Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
}
