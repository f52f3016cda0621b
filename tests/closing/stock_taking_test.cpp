// The stock-taking from the main form: the count file's preparation and overwrite, the count
// window with its substitutions, the read-only refusals.
#include "stock_taking_fixture.h"

#include "runtime/params.h"
#include "tests/runtime/other_holder.h"

#include <gtest/gtest.h>

namespace {

// The item file holds 00001 in two runs, A with B and then D after C of 00002, and the preparation
// asks about each run by itself. The three passes share one count file: the first creates it, the
// second must leave it alone and the third replaces it.
TEST_F(StockTakingTest, PreparationTakesTheChosenRunsOfWarehousesAndAsksBeforeReplacing) {
    // Fill no; 00001 yes, 00002 no, 00001 again (its second run) yes.
    OpenMenu();
    // No count file exists yet, so the first key already answers the fill question, not a
    // replacement question.
    Entry(1).Key('N').Key('A').Key('N').Key('A').Key(vkEscape);
    Run();
    EXPECT_TRUE(Warned("Ravoro jsou připraveny pro zápis inventury"_cp));
    std::string prepared = Bytes(std::vector<tInventoryRow>{InventoryRow("00001", "000000001", "A", 10, 0),
                                                            InventoryRow("00001", "000000002", "B", 0, 0),
                                                            InventoryRow("00001", "000000004", "D", 4, 0)});
    ASSERT_EQ(ReadBytes(Data / "skinv.dta"), prepared);
    // Nothing counted against a book quantity of 10: 0 - 10 = -10.
    EXPECT_EQ(double(Rows()[0].Difference), -10.0);

    // Not replaced: the question answered no.
    OpenMenu();
    Entry(1).Key('N').Key(vkEscape);
    Run();
    EXPECT_EQ(ReadBytes(Data / "skinv.dta"), prepared);

    // Filled with the book state.
    OpenMenu();
    // Five times yes: replace, fill, then one for each of the three runs, which brings in all four
    // items.
    Entry(1).Key('A').Key('A').Key('A').Key('A').Key('A').Key(vkEscape);
    Run();
    std::vector<tInventoryRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    for (const tInventoryRow& row : rows) {
        EXPECT_EQ(double(row.CountedQuantity), double(row.BookQuantity));
        EXPECT_EQ(double(row.Difference), 0.0);
    }
}

TEST_F(StockTakingTest, AFileInUseByACountingWorkstationIsNeitherPreparedNorOverwritten) {
    std::vector<tInventoryRow> rows = {InventoryRow("00001", "000000001", "A", 10, 3)};
    WriteRows(rows);
    std::string before = ReadBytes(Data / "skinv.dta");
    {
        // Lives to the end of this block, past Run, so the file is in use while both entries are
        // tried.
        tOtherHolder counting("skinv.dta");
        ASSERT_TRUE(counting.Held);
        OpenMenu();
        Entry(1).Key('A');
        Entry(5).Key(vkEscape);
        Run();
    }
    EXPECT_EQ(ReadBytes(Data / "skinv.dta"), before);
    int refusals = 0;
    for (const std::string& line : Log.Log) refusals += line.find("Se souborem se pracuje") != std::string::npos;
    // One refusal from the preparation and one from the overwrite.
    EXPECT_EQ(refusals, 2);
}

// The counted quantity becomes the item's present one while the book quantity stays as prepared:
// counted 3 turns into 8, and 8 - 10 gives -2. The substitution total of 2 is kept. Item 000000009
// is gone from the item file, so its row must stay byte for byte; item 000000002 has no row and
// gains none.
TEST_F(StockTakingTest, OverwriteTakesTheCurrentQuantityAndKeepsRowsOfItemsGone) {
    WriteRows({InventoryRow("00001", "000000001", "A", 10, 3, 2), InventoryRow("00001", "000000009", "X", 5, 1)});
    WriteItems({TestItem("00001", "000000001", "A", 8), TestItem("00001", "000000002", "B", 0)});
    std::string gone = Bytes(std::vector<tInventoryRow>{InventoryRow("00001", "000000009", "X", 5, 1)});
    OpenMenu();
    Entry(5).Key(vkEscape);
    Run();
    std::vector<tInventoryRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(double(rows[0].CountedQuantity), 8.0);
    EXPECT_EQ(double(rows[0].Difference), -2.0);
    EXPECT_EQ(double(rows[0].SubstitutionTotal), 2.0);
    EXPECT_EQ(Bytes(std::vector<tInventoryRow>{rows[1]}), gone);
}

// The preparation over an item file, or the overwrite over a count file, whose length is no
// whole number of records names it and leaves the count file as it was.
TEST_F(StockTakingTest, AFileOfAWrongLengthIsNamedAndTheCountFileKept) {
    WriteRows({InventoryRow("00001", "000000001", "A", 10, 3), InventoryRow("00001", "000000002", "B", 0, 1)});
    struct Case {
        const char* File;
        int Entry;
    };
    for (const Case& c : std::vector<Case>{{"sk03.dta", 1}, {"skinv.dta", 5}}) {
        SCOPED_TRACE(c.File);
        // One byte short is enough to leave a partial last record.
        std::string good = ReadBytes(Data / c.File), spoilt = good.substr(0, good.size() - 1);
        WriteBytes(Data / c.File, spoilt);
        // Read after the damage, since in the second case the count file is itself the shortened
        // one.
        std::string rows = ReadBytes(Data / "skinv.dta");
        Log.Log.clear();
        OpenMenu();
        // The preparation first asks whether the previous count file may be replaced.
        (c.Entry == 1 ? Entry(1).Key('A') : Entry(c.Entry)).Key(vkEscape);
        Run();
        EXPECT_TRUE(Warned("Chybná délka souboru "_cp + c.File)) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(ReadBytes(Data / "skinv.dta"), rows);
        // Put back whole, so the overwrite case does not also run over a damaged item file.
        WriteBytes(Data / c.File, good);
    }
}

TEST_F(StockTakingTest, AReadOnlyUserOnlyPrintsAndAnUpdateBanStopsEveryWrite) {
    WriteRows({InventoryRow("00001", "000000001", "A", 10, 3)});
    std::string before = ReadBytes(Data / "skinv.dta");
    SetJobParam("CTENI", "A");
    OpenMenu();
    // The read-only refusal comes before any question, so no answers are queued between the
    // entries.
    for (int entry : {1, 2, 3, 5}) Entry(entry);
    Ui().Key(vkEscape);
    Run();
    int refusals = 0;
    for (const std::string& line : Log.Log) refusals += line == "warning: " + "Nemáte práva na opravy dat"_cp;
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(ReadBytes(Data / "skinv.dta"), before);
    EXPECT_FALSE(fs::exists(Start / "rm09.wrk"));

    // The read-only setting is lifted first, so the refusals counted next come from the update ban
    // alone.
    SetJobParam("CTENI", "");
    SetReg("par\\zakakt.par", "skinv.dta", "1");
    Log.Log.clear();
    OpenMenu();
    // Under the ban the replacement question is still asked, so it needs its answer before the
    // refusal.
    Entry(1).Key('A');
    Entry(5).Key(vkEscape);
    Run();
    refusals = 0;
    for (const std::string& line : Log.Log)
        refusals += line == "warning: " + "Vaše opravy neplatí - pro tento soubor nemáte právo aktualizace"_cp;
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(ReadBytes(Data / "skinv.dta"), before);
}

// No Escape is queued in either round: the menu has to close by itself when a file it needs is
// missing.
TEST_F(StockTakingTest, MissingFilesEndTheMenu) {
    OpenMenu();
    Entry(2);
    // Runs as a step of the script, so the warning must already be logged at that point.
    Ui().Do([&] { EXPECT_TRUE(Warned("Inventura se začíná přípravou skladů pro inventuru"_cp)); });
    Run();
    EXPECT_TRUE(Ui().ScriptDone());
    fs::remove(Data / "sk03.dta");
    OpenMenu();
    Entry(4);
    Run();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_FALSE(Logged("warning: " + "Nejsou podklady pro inventuru"_cp));
}

// A substitution total must have the opposite sign to the difference and be no larger in size: -5
// allows 0 to 5, so 6 and -2 fail, and a difference of 0 allows only 0. A partner's number is
// stripped of its trailing blank, filled with zeros on the left to nine characters and cut after
// the ninth.
TEST(StockTakingRules, TheSubstitutionCheckAndThePartnerNumber) {
    struct Case {
        double difference, total;
        bool fails;
    };
    for (const Case& c : std::vector<Case>{{-5, 2, false}, {-5, -2, true}, {-5, 6, true}, {-5, 5, false},
                                           {4, -3, false}, {4, 1, true}, {4, -5, true}, {0, 1, true},
                                           {0, -1, true}, {0, 0, false}, {3, 0, false}})
        EXPECT_EQ(SubstitutionFails(c.difference, c.total), c.fails) << c.difference << " " << c.total;
    struct Number {
        std::string answer, number;
    };
    for (const Number& n : std::vector<Number>{{"45", "000000045"}, {"000000002", "000000002"},
                                               {"1234567890", "123456789"}, {"", "000000000"}, {"A1 ", "0000000A1"}})
        EXPECT_EQ(PartnerItemNumber(n.answer), n.number) << n.answer;
}

}  // namespace
