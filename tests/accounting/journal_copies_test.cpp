// The journal editor's popup items that write other files: ucfonda.dta by pairing datum and by
// cash groups, the copy of a date interval, the print of marked entries, the report of
// unbalanced pairing data, the copy of the spreadsheet export and the column widths.
#include "tests/accounting/journal_popup_fixture.h"

#include "platform/host_path.h"
#include "runtime/params.h"
#include "runtime/settings.h"

namespace {

// Gives one string per entry: both accounts, then the amount in whole crowns. The picture fills
// five places, so after the separating blank 210 gets two more, and the expected strings must keep
// them, as in "311100/343100   210".
std::vector<std::string> Sides(const std::vector<tJournalEntry>& entries) {
    std::vector<std::string> sides;
    for (const tJournalEntry& e : entries)
        sides.push_back(e.DebitAccount.Get() + "/" + e.CreditAccount.Get() + " " +
                        FormatPic("#####", Currency::FromRaw(e.Amount).ToDouble()));
    return sides;
}

// Agenda and date are the same for every entry made here, so a test's entries differ only in
// accounts, amount, pairing datum and text. The text comes in as UTF-8 and is stored in CP1250.
tJournalEntry Side(const std::string& debit, const std::string& credit, double crowns, const std::string& pairing,
                   const std::string& text = "") {
    return Dated("SK", "150524", debit, credit, crowns, pairing, Utf8ToCp1250(text));
}

class JournalCopiesTest : public JournalPopupTest {
protected:
    std::vector<tJournalEntry> Fonda() { return Records<tJournalEntry>(FileBytes("ucfonda.dta")); }
    // vyberdatum with the file and May 2024 as the interval.
    tHeadless& CopyMay(const std::string& file) {
        // The first F2 confirms the file's name, Down goes from the start of the interval to its
        // end, and the second F2 confirms both dates. The returned chain lets a caller answer the
        // question about an existing file.
        Item("vyberdatum");
        Type(file).Key(vkF2);
        Type("01.05.24").Key(vkDown);
        return Type("31.05.24").Key(vkF2);
    }
};

}  // namespace

TEST_F(JournalCopiesTest, GroupsOfAPairingDatumLoseTheirInvoiceEntry) {
    // In a group of several entries one carries the sum and the others its parts: 1210 = 1000 +
    // 210, and 1490 = 149 times 10. The sum's account fills the "000000" side of the parts, and
    // the sum itself is not written.
    std::vector<tJournalEntry> entries = {Side("311100", "000000", 1210, "0000FA0001"),
                                          Side("000000", "604100", 1000, "0000FA0001"),
                                          Side("000000", "343100", 210, "0000FA0001"),
                                          Side("311100", "000000", 500, "0000FA0002"),  // alone: as it is
                                          Side("000000", "321000", 1490, "0000FA0003")};
    for (int k = 0; k < 149; ++k) entries.push_back(Side("501000", "000000", 10, "0000FA0003"));
    WriteJournal(entries);
    Item("RavelFonda-Tuplan");
    Show();
    std::vector<std::string> expected = {"311100/604100  1000", "311100/343100   210", "311100/000000   500"};
    expected.insert(expected.end(), 149, "501000/321000    10");
    EXPECT_EQ(Sides(Fonda()), expected);
    // The copy has 152 entries because two groups lost one each, while the journal must keep all
    // 154.
    EXPECT_EQ(Journal().size(), entries.size());
}

TEST_F(JournalCopiesTest, CashEntriesGroupByTheirEmptySideUntilTheModeIsReset) {
    WriteJournal({
        Side("211000", "000000", 300, "A"),  // a cash receipt: grouped by MD "000000"
        Side("000000", "602000", 200, "B"),
        Side("000000", "343000", 100, "C"),
        Side("501000", "000000", 50, "D"),   // another MD closes it, back to pairing data
        Side("000000", "211000", 50, "D"),   // a cash payment: grouped by Dal "000000"
        Side("512000", "000000", 50, "E"),
        Side("518000", "321000", 70, "F"),   // closes it; its group's key is its Dal account
        Side("518000", "321000", 30, "F"),   // keyed by pairing datum, so it starts another
    });
    Item("Ravelfonda-211");
    Show();
    // The data A, B and C differ, yet 200 and 100 both take 211000 from the receipt of 300. The
    // two entries of D share a datum but stay apart: 501000 is written as it is, and the cash
    // payment goes with 512000 from E.
    EXPECT_EQ(Sides(Fonda()), (std::vector<std::string>{"211000/602000   200", "211000/343000   100",
                                                        "501000/000000    50", "512000/211000    50",
                                                        "518000/321000    70", "518000/321000    30"}));
}

TEST_F(JournalCopiesTest, AnIntervalIsCopiedWithBothEndsAndNeverOverAJournal) {
    std::vector<tJournalEntry> entries;
    // The dates are DDMMYY and lie on both ends of May, in its middle and one day outside on
    // either side, so an end taken as exclusive or a day too many would show.
    for (const char* date : {"300424", "010524", "150524", "310524", "010624"})
        entries.push_back(Dated("SK", date, "131000", "321000", 1, "0000PR0001"));
    WriteJournal(entries);
    WriteBytes(Data / "SKuc.dta", Bytes(entries));
    WriteBytes(Start / "jiny.001", "jiny");
    std::string journal = ReadBytes(Data / "uc01.dta"), batch = ReadBytes(Data / "SKuc.dta");
    CopyMay("maj.001");
    // The same protected files are named by full path, in other letter case and relative to the
    // start folder, so comparing the typed text alone would not be enough to refuse them.
    for (const char* kept : {"D:\\DATA\\uc01.dta", "d:\\data\\SKUC.DTA", "..\\DATA\\UC01.DTA"}) CopyMay(kept);
    // The file is there already, so the copy asks first; N must leave its four bytes alone.
    CopyMay("jiny.001").Key('N');
    Show();
    EXPECT_EQ(Dates(Records<tJournalEntry>(ReadBytes(Start / "maj.001"))),
              (std::vector<std::string>{"010524", "150524", "310524"}));
    EXPECT_EQ(Count("warning: Soubor D:\\DATA\\uc01.dta "s + "nelze přepsat"_cp), 1u);
    EXPECT_EQ(Count("warning: Soubor d:\\data\\SKUC.DTA "s + "nelze přepsat"_cp), 1u);
    EXPECT_EQ(Count("warning: Soubor ..\\DATA\\UC01.DTA "s + "nelze přepsat"_cp), 1u);
    EXPECT_EQ(ReadBytes(Start / "jiny.001"), "jiny");
    EXPECT_EQ(ReadBytes(Data / "uc01.dta"), journal);
    EXPECT_EQ(ReadBytes(Data / "SKuc.dta"), batch);
    // The interval is stored as YYMMDD, unlike the entries' DDMMYY: 01.05.24 becomes "240501".
    EXPECT_EQ(GetReg("uc.par", "Interval_Od"), "240501");

    // Consent replaces the old content instead of appending to it: only the three entries of May
    // are left.
    CopyMay("jiny.001").Key('A');
    Show();
    EXPECT_EQ(Records<tJournalEntry>(ReadBytes(Start / "jiny.001")).size(), 3u);
}

TEST_F(JournalCopiesTest, ThePrintOfMarkedEntriesAndTheUnbalancedPairingData) {
    WriteJournal({Side("131000", "321000", 100, "0000PR0001", "vyrovnaný"),
                  Side("131000", "000000", 100, "0000PR0002", "jen MD"),
                  Side("000000", "321000", 90, "0000PR0002", "jen Dal"),
                  Side("000000", "604000", 50, "0000PR0003", "jednostranný")});
    Item("Kontrola MD-Dal");
    // These are the two sides of 0000PR0002, 100 against 90. The one-sided 0000PR0003 stays
    // unmarked and so must be missing from the work file.
    Mark({2, 3});
    Item("Opis").Key(vkF2);
    Show();
    ExpectGolden(Report("MD-Dal.txt"), "accounting/md_dal.txt");
    EXPECT_EQ(Sides(Records<tJournalEntry>(ReadBytes(Start / "OPrava.wrk"))),
              (std::vector<std::string>{"131000/000000   100", "000000/321000    90"}));
    // The print is found by a part of its name. Without a match the string stays empty, which the
    // first check below catches; the second would pass on an empty string.
    std::string printed;
    for (const auto& entry : fs::directory_iterator(Start))
        if (entry.path().filename().string().find("22.") != std::string::npos) printed = ReadBytes(entry.path());
    EXPECT_NE(printed.find("jen Dal"), std::string::npos);
    EXPECT_EQ(printed.find(Utf8ToCp1250("vyrovnaný")), std::string::npos);
}

TEST_F(JournalCopiesTest, TheSpreadsheetExportIsCopiedForVorta) {
    // The folder "adresar" stands where the second copy wants to create its file, which makes that
    // copy fail.
    fs::create_directories(Root / "vorta" / "wrk" / "adresar");
    SetDriveRoot('X', (Root / "vorta").string());
    WriteJournal({Side("131000", "321000", 100, "0000PR0001", "Vorta")});
    auto choose = [this](const std::string& name) { Ui().Click("eSoub").Key('A', ssCtrl).Text(name).Key(vkEnter); };
    Item("Export UC Vorta");
    choose("uc.csv");
    Item("Export UC Vorta");
    choose("adresar");  // a folder of that name
    Show();
    EXPECT_EQ(ReadBytes(Root / "vorta" / "wrk" / "uc.csv"), ReadBytes(Start / "XLS" / "UC01.CSV"));
    // Guards the comparison above, which would also hold for two empty files.
    EXPECT_NE(ReadBytes(Start / "XLS" / "UC01.CSV").find("Vorta"), std::string::npos);
    EXPECT_EQ(Count("message: Hotovo"), 1u);
    // Only the start of the message is compared, since rfind from position 0 matches nowhere else;
    // what follows "err " is left open.
    EXPECT_TRUE(std::any_of(Log.Log.begin(), Log.Log.end(), [](const std::string& line) {
        return line.rfind("message: Uz: 01 pise soubor: x:\\wrk\\adresar err ", 0) == 0;
    })) << ::testing::PrintToString(Log.Log);
}

TEST_F(JournalCopiesTest, ColumnsAreFittedToTheirFields) {
    gDpiScale = 1.25;
    WriteJournal({Side("131000", "321000", 100, "0000PR0001")});
    Item("Uprav šířky").Do([] {
        TfUc& uc = fUc();
        int total = 0;
        for (int column = 1; column <= uc.ColumnCount; ++column) total += uc.sgRol.ColWidth(column);
        // The cast cuts the fraction off: with a CharWidth of 7, 1.25 * 31 * 7 = 271.25 gives 271.
        // The expected value has to be cut the same way.
        EXPECT_EQ(uc.sgRol.ColWidth(3), static_cast<int>(1.25 * 31 * uc.CharWidth));   // text of 30
        EXPECT_EQ(uc.sgRol.ColWidth(11), static_cast<int>(1.25 * 10 * uc.CharWidth));  // date of 8, one more
        EXPECT_EQ(uc.sgRol.Width, total + 50);
    });
    Show();
}

// Esc at the file's name or at the interval copies nothing: no default name is taken for the
// one left, no interval stored before for the one left.
TEST_F(JournalCopiesTest, LeavingTheNameOrTheIntervalCopiesNothing) {
    WriteJournal({Dated("SK", "150524", "131000", "321000", 1, "0000PR0001")});
    // The stored interval covers the only entry, so falling back to it after Esc would find
    // something to copy.
    SetReg("uc.par", "Interval_Od", "240501");
    SetReg("uc.par", "Interval_Do", "240531");
    Item("vyberdatum");
    Ui().Key(vkEscape);
    Item("vyberdatum");
    Type("maj.001").Key(vkF2).Key(vkEscape);
    Show();
    EXPECT_FALSE(fs::exists(Start / "ucall.001"));
    EXPECT_FALSE(fs::exists(Start / "maj.001"));
}
