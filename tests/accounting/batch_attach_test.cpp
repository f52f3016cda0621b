// Attaching the batch from UCSKL 2: all of it, or the UPs marked in the list when their sides
// agree; the main journal's marks that refuse it.
#include "tests/accounting/accounting_fixture.h"

#include "accounting/batch_list.h"
#include "tests/wrong_length.h"

namespace {

// SK0101 (both sides on each entry), SK0103 (one-sided, 0.50 apart), SK0102 (one-sided, agreeing).
std::vector<tJournalEntry> Batch() {
    // The order matters, as the tests pick entries by index: 0 and 1 are SK0101, 2 and 3 SK0103, 4
    // and 5 SK0102. An account of 000000 leaves that side out, so SK0103 brings 10.50 to debit and
    // 10 to credit.
    return {Entry("SK0101", "01", "131000", "321000", 100), Entry("SK0101", "02", "501000", "131000", 40),
            Entry("SK0103", "01", "131000", "000000", 10.50), Entry("SK0103", "02", "000000", "321000", 10),
            Entry("SK0102", "01", "131000", "000000", 5),     Entry("SK0102", "02", "000000", "321000", 5)};
}

std::vector<tJournalEntry> Pick(const std::vector<tJournalEntry>& entries, std::initializer_list<int> at) {
    std::vector<tJournalEntry> picked;
    for (int k : at) picked.push_back(entries[static_cast<std::size_t>(k)]);
    return picked;
}

class BatchAttachTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        Journal = Bytes(std::vector<tJournalEntry>{Entry("UC0001", "01", "221000", "311000", 1, "UC")});
        WriteBytes(Data / "UC01.DTA", Journal);
        WriteBytes(Data / "skuc.dta", Bytes(Batch()));
    }
    // UCSKL 2 and the pick given; the script goes on in the list or after the run.
    tHeadless& Attach(int pick) { return Line(2).Click("Entry" + std::to_string(pick)).Key(vkEnter); }

    std::string Journal;
};

}  // namespace

TEST_F(BatchAttachTest, MarkedUpsThatAgreeMoveToTheEndOfTheJournal) {
    // Insert marks the row and steps down, so the Down that follows passes over SK0103 in row 2
    // and the second Insert marks SK0102. The first Esc leaves the list and lets the attach run,
    // the second leaves UCSKL.
    Attach(2).ExpectTop("fSeznamUp").Key(vkInsert).Key(vkDown).Key(vkInsert).Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    // Entries 0, 1, 4 and 5 follow the journal in batch order. SK0103 stays behind, and its 0.50
    // does not matter because the sides are compared over the marked UPs.
    EXPECT_TRUE(SameBytes(FileBytes("uc01.dta"), Journal + Bytes(Pick(Batch(), {0, 1, 4, 5}))));
    EXPECT_TRUE(SameBytes(FileBytes("skuc.dta"), Bytes(Pick(Batch(), {2, 3}))));
    // The mark has to be gone: UC01 left at SK would have the next attach refused as unfinished,
    // as RefusalsChangeNothing shows.
    EXPECT_EQ(Job("UC01"), "");
    EXPECT_FALSE(SwitchLeftovers(kAttachSwitch));
    for (const char* work : {"skucup1.wrk", "skucup2.wrk"}) EXPECT_FALSE(fs::exists(Data / work)) << work;
}

TEST_F(BatchAttachTest, MarkedUpsWhoseSidesDifferAreNotAttached) {
    std::map<std::string, std::string> before = DataFiles();
    std::vector<std::string> rows;
    // The rows are read inside the script, while the list is open. They stand in the order of the
    // batch, SK0103 before SK0102, not sorted by number.
    Attach(2).Do([&] {
        for (int n = 1; n <= 3; ++n) rows.push_back(fSeznamUp().RowText(n));
    });
    // Without a Down between them the two Inserts mark rows 1 and 2. SK0101 gives 140 on both
    // sides and SK0103 10.50 against 10, so 150.50 stands against 150.00 and the warning names
    // 0.5000.
    Ui().Key(vkInsert).Key(vkInsert).Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(rows, (std::vector<std::string>{"SK0101    2       1 ", "SK0103    2       2 ", "SK0102    2       3 "}));
    EXPECT_EQ(DataFiles(), before);
    for (const char* text : {"Připojením by byl způsoben nesoulad stran MD-DAL o         0.5000  korun",
                             "Připojení nelze provést pokud neuvedete strany do souladu",
                             "Tato chyba pravděpodobně vznikla přepsáním čísla ÚP při opravách"})
        EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(text))) << text;
}

TEST_F(BatchAttachTest, AllEntriesGoAndTheBatchWithThem) {
    struct Case {
        const char* what;
        bool journalThere;
    };
    for (const Case& c : {Case{"onto the journal", true}, Case{"without a journal: the batch becomes it", false}}) {
        SCOPED_TRACE(c.what);
        // Both spellings go, since names differing in case can be two files and the case before
        // may have left either; a forgotten journal would spoil the case without one.
        for (const char* file : {"UC01.DTA", "uc01.dta", "skuc.dta", "SKuc.dta"}) fs::remove(Data / file);
        if (c.journalThere) WriteBytes(Data / "UC01.DTA", Journal);
        WriteBytes(Data / "skuc.dta", Bytes(Batch()));
        // Pick 3 opens no list, so one Esc is enough. The whole batch goes though its sides differ
        // by 0.50 through SK0103: this pick does not compare them.
        Attach(3).Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        EXPECT_TRUE(SameBytes(FileBytes("uc01.dta"), (c.journalThere ? Journal : "") + Bytes(Batch())));
        EXPECT_EQ(FileBytes("skuc.dta"), "");
        EXPECT_FALSE(fs::exists(Data / "skuc.dta"));
        EXPECT_EQ(Job("UC01"), "");
    }
}

TEST_F(BatchAttachTest, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> shown;
        bool picks = false;
    };
    std::vector<Case> cases = {
        {"transfer unfinished", [&] { SetJob("UC01", "PRENOS"); },
         {"Nedokončen přenos účetnictví na hlavní počítač", "Potvrďte přenos a teprve pak spusťte tuto akci"}},
        {"new period unfinished", [&] { SetJob("UC01", "N.OBDOBI"); },
         {"Nedokončeno nastavení nového období", "Dokončete nastavení nového období a teprve pak spusťte tuto akci"}},
        {"an attach of SK unfinished", [&] { SetJob("UC01", "SK"); }, {"Připojení ÚP z agendy SK nedokončeno"}},
        {"empty batch", [&] { WriteBytes(Data / "skuc.dta", ""); }, {"Soubor účetnictví z SK je prázdný, není co připojovat"}},
        {"batch cut short", [&] { WriteBytes(Data / "skuc.dta", LastByteCut(Bytes(Batch()))); },
         {"Chybná délka souboru SKuc.dta"}},
        {"journal with a byte added", [&] { WriteBytes(Data / "UC01.DTA", ByteAdded(Journal)); },
         {"Chybná délka souboru uc01.dta"}},
        {"read-only user", [&] { SetJob("CTENI", "A"); }, {"Nemáte práva na připojování účetních zápisů"}},
        {"not attaching", [] {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Data / "skuc.dta", Bytes(Batch()));
        WriteBytes(Data / "UC01.DTA", Journal);
        for (const char* key : {"UC01", "CTENI"}) SetJob(key, "");
        Log.Log.clear();
        c.setUp();
        // Reset after setUp, which may have changed CTENI, so that the mode kept from the case
        // before does not count.
        gJobCacheMode = -1;
        // Taken after setUp, so the damage a case does itself belongs to the state that must stay.
        std::map<std::string, std::string> before = DataFiles();
        // The read-only user is refused by the routine itself: the main form keeps the button off.
        if (Job("CTENI").empty()) {
            Line(2);
            if (c.picks) Ui().Click("Entry1").Key(vkEnter);
            Ui().Key(vkEscape);
            ASSERT_EQ(Run(), kExitNormal);
        } else {
            AttachEntries("SKuc.dta");
        }
        EXPECT_EQ(DataFiles(), before);
        for (const std::string& text : c.shown) EXPECT_TRUE(Logged("warning: " + Utf8ToCp1250(text))) << text;
    }
}
