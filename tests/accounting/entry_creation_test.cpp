// The creation of accounting entries from UCSKL 1: the entries of the waiting documents at the
// end of the batch, the documents marked, the flag and SKUP; and every refusal, which leaves
// the data folder byte for byte as it was, the numbering window left by Esc or its close among them.
#include "tests/accounting/accounting_fixture.h"

#include "framework/prompt_window.h"
#include "tests/runtime/workstations.h"

namespace {

// Six headers, each a case of its own: PR0001 gives an entry for the amount and one for the
// deviation, VY0001 one for the amount although it has a deviation, PR0002 none with nothing to
// post, PR0003 none for want of an account, VY0000 none as it already has U, and PR0004 two, with
// an outside number and a job. That makes the five entries of ExpectedEntries.
const std::vector<tHeaderSpec>& Documents() {
    static const std::vector<tHeaderSpec> docs = {
        {"101", "PR0001", "Nákup"_cp, 1000.00, 12.50},
        {"201", "VY0001", "Výdej do výroby"_cp, 250.00, 3.00},
        {"101", "PR0002", "Nic"_cp, 0, 0},
        {"101", "PR0003", "Bez účtu"_cp, 50.00, 0, "   ", "000000"},
        {"201", "VY0000", "Už zaúčtováno"_cp, 10.00, 0, "U  "},
        {"101", "PR0004", "ZAKAZKA: A17", 400.00, 2.00, " D ", "131000", "FA 12", "J1"},
    };
    return docs;
}

class EntryCreationTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        WriteBytes(Data / "sk01h.dta", Headers(Documents()));
        SetJob("SKUP", "SK010197");
        // The batch on disk in small letters: the run appends to it, it makes no second one.
        Old = Entry("SK0100", "05", "131000", "321000", 7);
        WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Old}));
    }
    tJournalEntry Old;
};

// What the run makes of the documents: the entries by their UP and line.
std::vector<tJournalEntry> ExpectedEntries(bool pairByJob) {
    // Starts from a blank entry, so fields not given here are expected as BlankJournalEntry leaves
    // them. The job goes to both sides, and raw counts ten-thousandths: 12.50 is 125'000.
    auto made = [](const std::string& up, const std::string& line, const std::string& text, const std::string& debit,
                   const std::string& debitCentre, const std::string& credit, const std::string& creditCentre,
                   int64_t raw, const std::string& pairing, const std::string& job) {
        tJournalEntry e = BlankJournalEntry();
        e.Agenda.Set("SK");
        e.Up.Set(up);
        e.Line.Set(line);
        e.Text.Set(text);
        e.DebitAccount.Set(debit);
        e.DebitCentre.Set(debitCentre);
        e.DebitJob.Set(job);
        e.CreditAccount.Set(credit);
        e.CreditCentre.Set(creditCentre);
        e.CreditJob.Set(job);
        e.Amount = raw;
        e.Date.Set("150724");
        e.Pairing.Set(pairing);
        return e;
    };
    std::string blankJobs(20, ' '), j1 = "J1" + std::string(18, ' ');
    // SKUP ends in 97, so numbering runs 98, 99 and then SK0102 from 01. Pairing takes PR0004's
    // job, filled with zeros to ten places, or its outside number with the blank made a zero, FA
    // 12 to FA012. The documents with neither fall back on their own number, zeros in front, in
    // both modes. The A17 in PR0004's text goes before its job on the amount's entry but not on
    // the deviation's.
    return {
        made("SK0101", "98", "DP 101 Nákup   "_cp, "131000", "00001", "321000", "00200", 10'000'000, "0000PR0001", blankJobs),
        made("SK0101", "99", "DP 101 Nákup   "_cp, "111000", "00001", "321000", "00200", 125'000, "0000PR0001", blankJobs),
        made("SK0102", "01", "DP 201 Výdej do výroby   "_cp, "131000", "00300", "131000", "00001", 2'500'000,
             "0000VY0001", blankJobs),
        made("SK0102", "02", "DP 101 ZAKAZKA: A17   ", "131000", "00001", "321000", "00200", 4'000'000,
             pairByJob ? "J100000000" : "FA012", "A17J1        "),
        made("SK0102", "03", "DP 101 ZAKAZKA: A17   ", "111000", "00001", "321000", "00200", 20'000,
             pairByJob ? "J100000000" : "FA012", j1),
    };
}

}  // namespace

TEST_F(EntryCreationTest, TheWaitingDocumentsBecomeEntriesAtTheEndOfTheBatch) {
    for (bool pairByJob : {false, true}) {
        SCOPED_TRACE(pairByJob ? "paired by job" : "paired by outside number");
        PairByJob(pairByJob);
        // Each pass starts afresh: the first one marks the documents, clears the pending flag and
        // moves SKUP on, and the second would find nothing to do without these lines.
        WriteBytes(Data / "sk01h.dta", Headers(Documents()));
        WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Old}));
        WritePending("U ");
        SetJob("SKUP", "SK010197");
        ASSERT_EQ(Create(), kExitNormal);

        std::vector<tJournalEntry> expected = ExpectedEntries(pairByJob);
        expected.insert(expected.begin(), Old);
        EXPECT_TRUE(SameBytes(ReadBytes(Data / "skuc.dta"), Bytes(expected)));
        EXPECT_FALSE(fs::exists(Data / "SKuc.dta"));

        std::vector<tDocHeader> headers = Records<tDocHeader>(ReadBytes(Data / "sk01h.dta"));
        std::vector<tDocHeader> before = Records<tDocHeader>(Headers(Documents()));
        ASSERT_EQ(headers.size(), before.size());
        std::vector<std::string> flags, texts;
        for (const tDocHeader& h : headers) {
            flags.push_back(h.Indicator.Get());
            texts.push_back(h.Text.Get());
        }
        // PR0002 is marked though it gave no entry, PR0003 stays unmarked for its missing account,
        // and PR0004 keeps the D in second place.
        EXPECT_EQ(flags, (std::vector<std::string>{"U  ", "U  ", "U  ", "   ", "U  ", "UD "}));
        // The headers whose entries were made get their text in capitals without accents, Nákup to
        // NAKUP, while the entries carry it as it was. Nic gave no entry and keeps its text,
        // although it is marked.
        EXPECT_EQ(texts, (std::vector<std::string>{"NAKUP", "VYDEJ DO VYROBY", "Nic", "Bez účtu"_cp, "Už zaúčtováno"_cp,
                                                   "ZAKAZKA: A17"}));
        // Nothing but the flag and the text of a header changes.
        for (std::size_t k = 0; k < headers.size(); ++k) {
            // With the two fields put back, comparing the raw bytes covers the rest of the record
            // without naming its fields.
            tDocHeader h = headers[k];
            h.Indicator = before[k].Indicator;
            h.Text = before[k].Text;
            EXPECT_EQ(std::memcmp(&h, &before[k], sizeof h), 0) << k;
        }
        // The flag goes even though PR0003 is still unmarked.
        EXPECT_EQ(Pending(), "  ");
        EXPECT_EQ(Job("SKUP"), "SK010203");
        EXPECT_FALSE(SwitchLeftovers(kCreationSwitch));
        EXPECT_FALSE(fs::exists(Data / "skucpv.wrk"));
    }
}

TEST_F(EntryCreationTest, NumberingFollowsTheWindowAndRollsOverAtLineNinetyNine) {
    struct Case {
        const char* skup;
        std::string up, line;  // typed; empty: as proposed
        std::vector<std::string> numbers;
        const char* after;
    };
    std::vector<Case> cases = {
        {"", "", "", {"SK010101", "SK010102", "SK010103", "SK010104", "SK010105"}, "SK010105"},
        {"SK010197", "", "", {"SK010198", "SK010199", "SK010201", "SK010202", "SK010203"}, "SK010203"},
        {"SK010197", "SK0500", "99", {"SK050001", "SK050002", "SK050003", "SK050004", "SK050005"}, "SK050005"},
        {"SK010197", "12", "95", {"00001295", "00001296", "00001297", "00001298", "00001299"}, "00001301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skup + (" " + c.up + "/" + c.line));
        WriteBytes(Data / "sk01h.dta", Headers(Documents()));
        for (const char* batch : {"skuc.dta", "SKuc.dta"}) fs::remove(Data / batch);
        WritePending("U ");
        SetJob("SKUP", c.skup);
        Line(1).Key('A');
        // The cursor starts in the UP field and Down takes it to the line, so a case with a typed
        // line needs a typed UP as well.
        if (!c.up.empty()) Type(c.up).Key(vkDown);
        if (!c.line.empty()) Type(c.line);
        Ui().Key(vkF2).Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        std::vector<std::string> numbers;
        for (const tJournalEntry& e : Records<tJournalEntry>(FileBytes("skuc.dta")))
            numbers.push_back(e.Up.Get() + e.Line.Get());
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(Job("SKUP"), c.after);
    }
}

TEST_F(EntryCreationTest, RefusalsLeaveTheDataFolderAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> script;
        std::string shown;
    };
    // These are shared with the second process: take tells it to lock the documents, taken that it
    // holds them, release that the run is over. The waits are limited to 20 seconds, so a failure
    // ends the test instead of hanging it.
    tSignal take, taken, release;
    pid_t other = -1;
    auto otherHoldsDocuments = [&] {
        other = StartWorkstation("02", [&] {
            if (!take.Wait(20000)) return false;
            LockFile(DataPath("sk01h.dta"), "");
            taken.Raise();
            release.Wait(20000);
            UnlockFile(DataPath("sk01h.dta"));
            return true;
        });
    };
    std::string busy = "warning: "s + "Pracuje se s Příjemkami-výdejkami -> nelze provést"_cp;
    // The first two cases differ in when the lock falls: before the question, or after Yes with
    // the numbering window open. The second shows that the documents are asked for again once the
    // window is confirmed.
    std::vector<Case> cases = {
        {"documents open before the question",
         [&] {
             otherHoldsDocuments();
             take.Raise();
             ASSERT_TRUE(taken.Wait(20000));
         },
         [&] { Line(1); }, busy},
        {"documents opened in the numbering window", otherHoldsDocuments,
         [&] {
             Line(1).Key('A').Do([&] {
                 take.Raise();
                 ASSERT_TRUE(taken.Wait(20000));
             });
             Ui().Key(vkF2);
         },
         busy},
        {"no warehouse state", [&] { fs::remove(Data / "sk02.dta"); }, [&] { Line(1); },
         "warning: "s + "Žadne pohyby ve skladech pro účetnictví -> nelze provést"_cp},
        {"nothing pending", [&] { WritePending("  "); }, [&] { Line(1); },
         "warning: "s + "Žádné pohyby ve skladech pro účetnictví -> nelze provést"_cp},
        {"the question answered no", [] {}, [&] { Line(1).Key('N'); }, ""},
        {"the numbering window left", [] {}, [&] { Line(1).Key('A').Key(vkEscape); }, ""},
        {"the numbering window closed", [] {}, [&] { Line(1).Key('A').Do([] { fDotazy().Close(); }); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Data / "sk01h.dta", Headers(Documents()));
        // This must also bring back sk02.dta, which one case removes, or the cases after it would
        // be refused for its absence.
        WritePending("U ");
        Log.Log.clear();
        c.setUp();
        std::map<std::string, std::string> before = DataFiles();
        c.script();
        Ui().Key(vkEscape);
        ASSERT_EQ(Run(), kExitNormal);
        if (other > 0) {
            release.Raise();
            EXPECT_TRUE(Finished(other));
            other = -1;
        }
        EXPECT_EQ(DataFiles(), before);
        if (!c.shown.empty()) {
            EXPECT_TRUE(Logged(c.shown)) << c.shown;
        }
    }
}

// A read-only user, whom the main form does not let in, is refused by the routine too.
TEST_F(EntryCreationTest, AReadOnlyUserIsRefused) {
    WriteBytes(Data / "sk01h.dta", Headers(Documents()));
    SetJob("CTENI", "A");
    std::map<std::string, std::string> before = DataFiles();
    CreateAccountingEntries();
    EXPECT_EQ(DataFiles(), before);
    EXPECT_TRUE(Logged("warning: "s + "Nemáte práva na opravy dat"_cp));
}

// No document at all: the flag a posting left goes, nothing else is written, nothing asked.
TEST_F(EntryCreationTest, AnEmptyDocumentFileClearsTheFlagOnly) {
    WriteBytes(Data / "sk01h.dta", "");
    std::map<std::string, std::string> before = DataFiles();
    Line(1).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    std::map<std::string, std::string> after = DataFiles();
    EXPECT_EQ(Pending(), "  ");
    // sk02.dta holds the flag and so has to differ; it is checked through Pending and left out of
    // the comparison.
    after.erase("sk02.dta");
    before.erase("sk02.dta");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(Logged("warning: "s + "Žádné pohyby ve skladech pro účetnictví -> nelze provést"_cp));
}

TEST_F(EntryCreationTest, AnAmountOrANumberOutOfRangeStopsBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        std::vector<tHeaderSpec> docs;
        const char* skup;
        std::string shown;
    };
    std::vector<Case> cases = {
        {"amount", {{"101", "PR0009", "Obří"_cp, 1e16, 0}}, "SK010101", "Chybná částka dokladu PR0009"_cp},
        {"deviation", {{"101", "PR0009", "Obří"_cp, 1, -1e16}}, "SK010101", "Chybná částka dokladu PR0009"_cp},
        {"UP past 999", {{"101", "PR0009", "Nákup"_cp, 1, 1}}, "SK099997", "Přetečení čísla účetního předpisu SK0999"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Data / "sk01h.dta", Headers(c.docs));
        SetJob("SKUP", c.skup);
        std::map<std::string, std::string> before = DataFiles();
        ASSERT_EQ(Create(), kExitNormal);
        EXPECT_EQ(DataFiles(), before);
        EXPECT_TRUE(Logged("warning: " + c.shown)) << c.shown;
        EXPECT_FALSE(SwitchLeftovers(kCreationSwitch));
    }
}
