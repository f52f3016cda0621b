// The corrections of the journal editor's popup on one small journal: dates checked and
// exchanged, the agenda forced, the renumbering, the opening balances and the remappings.
#include "tests/accounting/journal_popup_fixture.h"

#include "runtime/params.h"


namespace {

// April, two of May, two of June; agendas unknown ("XY", "ZZ") and known.
std::vector<tJournalEntry> Fixture() {
    // The rows are chosen for the cases below. The second and third post 100 to 701000 on opposite
    // sides, so they cancel out. The first and fourth have the same accounts, but only the fourth
    // has a pairing datum. The last one alone has 221200.
    return {Dated("XY", "010424", "811007", "811007", 50, "0000000000", "Duben"),
            Dated("SK", "150524", "131000", "701000", 100, "0000PR0001", "Květen PS"),
            Dated("UC", "310524", "701000", "131000", 100, "0000PR0002", "Květen PS zpět"),
            Dated("SK", "150624", "811007", "811007", 70, "0000PR0004", "Červen"),
            Dated("ZZ", "300624", "501000", "221200", 30, "0000PR0005", "Červen 2")};
}

std::vector<std::string> Agendas(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> agendas;
    for (const tJournalEntry& e : entries) agendas.push_back(e.Agenda.Get());
    return agendas;
}

std::vector<std::string> Accounts(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> accounts;
    for (const tJournalEntry& e : entries) accounts.push_back(e.DebitAccount.Get() + "/" + e.CreditAccount.Get());
    return accounts;
}

class JournalCorrectionsTest : public JournalPopupTest {
protected:
    // The folders of the data folder named by a time stamp.
    std::vector<fs::path> SafetyFolders() {
        // The order of a directory listing is not defined, so callers may use an element only
        // after checking that there is exactly one.
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(Data))
            if (entry.is_directory() && MatchWildcard(entry.path().filename().string(), "******-******"))
                folders.push_back(entry.path());
        return folders;
    }
};

}  // namespace

TEST_F(JournalCorrectionsTest, EachCorrectionRewritesTheJournalAsItSays) {
    // Keys gives the input before the journal is shown; Check gets the entries read back from the
    // file afterwards. Name goes into the trace of a failure.
    struct Case {
        const char* Name;
        std::function<void()> Keys;
        std::function<void(const std::vector<tJournalEntry>&)> Check;
    };
    // The cases hold this by reference and compare against it byte for byte, so it must stay
    // unchanged through the loop.
    std::vector<tJournalEntry> before = Fixture();
    std::vector<Case> cases = {
        {"May to June moves May only", [&] { Item("Záměna datumu"); Type("0524").Key(vkDown); Type("0624").Key(vkF2); },
         [&](const auto& now) {
             // The digits of month and year are exchanged as text and the day stays: 310524
             // becomes 310624, with no fitting to the length of June.
             EXPECT_EQ(Dates(now), (std::vector<std::string>{"010424", "150624", "310624", "150624", "300624"}));
             std::vector<fs::path> folders = SafetyFolders();
             // ASSERT leaves this lambda at once, so folders[0] below is not reached when no
             // folder was made.
             ASSERT_EQ(folders.size(), 1u);
             EXPECT_EQ(ReadBytes(folders[0] / "UC01.dta"), Bytes(before));
             // The typed 0524 is noted with the day masked, as "**0524", beside a copy of the
             // journal from before the change.
             EXPECT_EQ(GetReg((folders[0] / "ZMENY.par").string(), "Puvodni"), "**0524");
             EXPECT_EQ(GetReg((folders[0] / "ZMENY.par").string(), "Zmenena"), "**0624");
         }},
        {"24 to 25 changes the year digits",
         [&] { Item("Záměna datumu"); Type("24").Key(vkDown); Type("25").Key(vkF2); },
         [](const auto& now) {
             // Two typed digits stand for the year, the last two places of DDMMYY, so all five
             // entries change whatever their month.
             EXPECT_EQ(Dates(now), (std::vector<std::string>{"010425", "150525", "310525", "150625", "300625"}));
         }},
        {"a year to a month is asked about, and no ends it",
         [&] {
             Item("Záměna datumu");
             Type("24").Key(vkDown);
             // The old period is a whole year and the new one a month. The check runs while the
             // question is on the screen, before N is pressed, and N must leave neither a changed
             // journal nor a safety folder.
             Type("0524").Key(vkF2).Do([&] {
                 EXPECT_TRUE(Ui().ScreenContains("Staré období je širší než nové, opravit"_cp)) << Ui().Dump();
             });
             Ui().Key('N');
         },
         [&](const auto& now) {
             EXPECT_EQ(Bytes(now), Bytes(before));
             EXPECT_TRUE(SafetyFolders().empty());
         }},
        {"marked entries only", [&] { Mark({1, 2}); Item("Záměna datumu"); Type("24").Key(vkDown); Type("23").Key(vkF2); },
         [](const auto& now) {
             // The third entry is of the same year but not marked, so it keeps 310524. The marks
             // are gone once the correction is done.
             EXPECT_EQ(Dates(now), (std::vector<std::string>{"010423", "150523", "310524", "150624", "300624"}));
             EXPECT_EQ(fUc().MarkedCount, 0);
         }},
        {"renumbered by months", [&] { Item("Přečíslování UP"); },
         [](const auto& now) {
             // The month of the date goes into the number and the line starts again at 01 in each
             // month: the two entries of May get SK0501/01 and SK0501/02. The agendas XY, UC and
             // ZZ do not show in the numbers.
             EXPECT_EQ(Numbers(now),
                       (std::vector<std::string>{"SK0401/01", "SK0501/01", "SK0501/02", "SK0601/01", "SK0601/02"}));
         }},
        {"opening balances that cancel out are zeroed", [&] { Item("Úprava PS "); },
         [](const auto& now) { EXPECT_EQ(Amounts(now), (std::vector<double>{50, 0, 0, 70, 30})); }},
        {"the forced agenda leaves the known ones", [&] { Item("Vnucení příznaku agendy"); Type("ab").Key(vkF2); },
         [](const auto& now) {
             // "XY" and "ZZ" are replaced, and the typed "ab" is stored in capitals.
             EXPECT_EQ(Agendas(now), (std::vector<std::string>{"AB", "SK", "UC", "SK", "AB"}));
             EXPECT_EQ(GetReg("par\\dphint.par", "Agenda"), "");  // the default is the batch editor's
         }},
        {"Vorta 811 passes over the empty pairing datum", [&] { Item("Přeúčtování Vorta 811"); },
         [](const auto& now) {
             // The first and fourth entries both start as 811007/811007. The first has the pairing
             // datum "0000000000" and stays; the fourth, with 0000PR0004, becomes 821000/831000.
             EXPECT_EQ(Accounts(now), (std::vector<std::string>{"811007/811007", "131000/701000", "701000/131000",
                                                                "821000/831000", "501000/221200"}));
         }},
        {"221200 of the marked entries", [&] { Item("221200-221700"); Mark({5}); Item("221200-221700"); },
         [](const auto& now) { EXPECT_EQ(Accounts(now)[4], "501000/221700"); }},
        {"texts padded", [&] { Item("Oprava délky textu"); },
         [](const auto& now) {
             // The stored length itself must be 30, so that the blanks count as part of the text.
             for (const tJournalEntry& e : now) EXPECT_EQ(int{e.Text.Len}, 30);
             EXPECT_EQ(now[0].Text.Get(), Padded("Duben", 30));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Folders left by the case before would spoil the checks for exactly one folder or for
        // none.
        for (const fs::path& folder : SafetyFolders()) fs::remove_all(folder);
        WriteJournal(before);
        Log.Log.clear();
        c.Keys();
        Show();
        c.Check(Journal());
    }
}

TEST_F(JournalCorrectionsTest, TheDateCheckListsWhatLiesOutsideTheMonth) {
    WriteJournal(Fixture());
    Item("Kontrola datumu");
    Type("0524").Key(vkF2);
    Show();
    ExpectGolden(Report("UcErrDat.txt"), "accounting/ucerrdat.txt");
    // With marks only the marked entries are looked at, and they are unmarked.
    Mark({1, 2, 3});
    Item("Kontrola datumu");
    Type("0524").Key(vkF2).Do([&] { EXPECT_EQ(fUc().MarkedCount, 0); });
    Show();
    std::string report = Report("UcErrDat.txt");
    // The first entry is marked and of April, so it is listed. The fourth is of June but not
    // marked, so its absence shows that the marks limit the check.
    EXPECT_NE(report.find("     1 SK0101 01 Duben"), std::string::npos);
    EXPECT_EQ(report.find("     4 SK0101"), std::string::npos);
}

TEST_F(JournalCorrectionsTest, ARenumberingThatWouldReachTheNextMonthIsRefused) {
    // 9,801 entries of May end at SK0599/99; one more would take SK0600.
    std::vector<tJournalEntry> entries(9801, Dated("SK", "010524", "131000", "321000", 1, "0000PR0001"));
    entries.push_back(Dated("SK", "010624", "131000", "321000", 1, "0000PR0001"));
    WriteJournal(entries);
    Item("Přečíslování UP");
    Show();
    std::vector<tJournalEntry> now = Journal();
    EXPECT_EQ(now[9800].Up.Get() + now[9800].Line.Get(), "SK059999");
    EXPECT_EQ(now[9801].Up.Get() + now[9801].Line.Get(), "SK060101");

    // One more copy of a May entry makes 9,802.
    entries.insert(entries.begin(), entries.front());
    WriteJournal(entries);
    std::string before = ReadBytes(Data / "uc01.dta");
    Item("Přečíslování UP");
    Show();
    // The whole file is compared, so a renumbering that stopped halfway would be noticed too.
    EXPECT_EQ(ReadBytes(Data / "uc01.dta"), before);
    EXPECT_EQ(Count("warning: "s + "Přečíslování nelze provést, v měsíci 05 je více než 9801 zápisů"_cp), 1u);
}

TEST_F(JournalCorrectionsTest, TheTextModeIsChosenAndKept) {
    WriteJournal(Fixture());
    Item("Nastavení způsobu vkládání textu");
    Pick(3).Do([] { EXPECT_EQ(fUc().TextMode, 3); });
    Show();
    // The mode is looked at twice: in the open editor and, after it is closed, in the parameter
    // file, where it is kept as text.
    EXPECT_EQ(GetReg("par\\dphint.par", "UP DoTextu"), "3");
}

TEST_F(JournalCorrectionsTest, RoundingAndTheYear2000MendRewriteEveryEntry) {
    // The date has a small letter l for the one and a capital O for the zero; the correction has
    // to turn it into 150504.
    tJournalEntry odd = Dated("SK", "l505O4", "131000", "321000", 0, "0000PR0001");
    odd.Amount = 1'234'567;  // 123.4567
    tJournalEntry zero = Dated("SK", "000000", "131000", "321000", 0, "0000PR0001");
    zero.Amount = -1'234'550;  // -123.455
    WriteJournal({odd, zero});
    Item("Oprava rozdílu 0.00");
    Item("Oprava datumu - rok 2000");
    Show();
    std::vector<tJournalEntry> now = Journal();
    // Amounts are kept in ten-thousandths and rounded to hundredths: 123.4567 gives 123.46. The
    // half in -123.455 goes away from zero, to -123.46.
    EXPECT_EQ(int64_t{now[0].Amount}, 1'234'600);
    EXPECT_EQ(int64_t{now[1].Amount}, -1'234'600);
    // A date of zeros becomes six blanks, not a date.
    EXPECT_EQ(Dates(now), (std::vector<std::string>{"150504", "      "}));
}
