// The document overviews of PREHLPV on the report fixture: the overviews by cost centre, the
// archive listing and the journal.
#include "report_fixture.h"

#include "documents/document_records.h"
#include "framework/shell_state.h"
#include "runtime/master_job.h"
#include "runtime/settings.h"
#include "shell/routine_table.h"
#include "stockreports/document_line.h"
#include "tests/record_bytes.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace {

// One run of an overview. Cases may share Code but not Golden, because the test's name is made
// from Golden.
struct tOverviewCase {
    const char* Golden;
    const char* Code;
    int Line;                                  // of PREHLPV
    std::function<void(tHeadless&)> Answers;   // after the criteria window and the bounds
    bool AveragePrices = false;
};

class OverviewReportsTest : public tReportTest {
protected:
    // Call this first: it writes the data folder anew and sets the globals, and a test makes its
    // own changes on top. The two closing numbers match the 007 that the fixture writes into
    // sk02.dta.
    void UseOpenPeriod(bool averagePrices = false) {
        UseFolder({averagePrices, ""});
        gCurrentClosingNo = gSelectedClosingNo = "007";
        gClosingRangeFrom = "";
    }
    // The report from its menu line: the criteria as they are, the bounds as offered.
    std::string RunOverview(const tOverviewCase& c) {
        // The calls before LeaveAndRun() queue the script; nothing has run yet, so the report text
        // can be read only after it.
        UseOpenPeriod(c.AveragePrices);
        TakeLine("PREHLPV", c.Line);
        Ui().Key(vkEscape).Key(vkEnter);
        c.Answers(Ui());
        Ui().Key(vkEscape);  // the viewer
        LeaveAndRun();
        return ReportText(c.Code);
    }
};

class OverviewGoldens : public OverviewReportsTest, public ::testing::WithParamInterface<tOverviewCase> {};

TEST_P(OverviewGoldens, PrintsItsGolden) {
    const tOverviewCase& c = GetParam();
    std::string text = RunOverview(c);
    ExpectGolden(text, c.Golden);
    fs::path csv = Start / "XLS" / (std::string(c.Code) + ".CSV");
    ExpectGolden(fs::exists(csv) ? ReadBytes(csv) : "", std::string(c.Golden) + ".csv");
    EXPECT_FALSE(fs::exists(Start / "sk01.wrk"));
}

// Says yes to the conversion and types the unit over what the field holds, in lower case although
// the fixture's group record stores it as KG.
auto KgConversion = [](tHeadless& ui) { ui.Key('A').Key('A', ssCtrl).Text("kg").Key(vkEnter); };

// The keys follow the questions each choice asks. The first choice of SK16 asks about paging and
// then about the conversion, SK16PV about the conversion alone. The third choice, two Downs
// further, asks nothing.
INSTANTIATE_TEST_SUITE_P(Overviews, OverviewGoldens, ::testing::ValuesIn(std::vector<tOverviewCase>{
        {"sk16_receipts_kg.txt", "SK16", 6, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); KgConversion(ui); }},
        {"sk16_issues_centres.txt", "SK16", 5, [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); }},
        {"sk16_issues_average.txt", "SK16", 5, [](tHeadless& ui) { ui.Key(vkEnter).Key('A').Key('N'); }, true},
        {"sk16pv.txt", "SK16PV", 7, [](tHeadless& ui) { ui.Key(vkEnter).Key('N'); }},
        {"sk16pv_centres.txt", "SK16PV", 7, [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); }},
        {"sk16pv_average_kg.txt", "SK16PV", 7, [](tHeadless& ui) { ui.Key(vkEnter); KgConversion(ui); }, true},
}),
                         [](const ::testing::TestParamInfo<tOverviewCase>& info) {
                             // gtest takes letters, digits and underscores in a test name, so the
                             // extension is cut off: sk16pv.txt gives sk16pv.
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

// Amounts of billions are summed as exact decimals: the issues of 00020 worth 12,345,678,901.25
// and 0.01 make 12,345,678,901.26 in its totals and 12,345,679,031.26 with those of 00010.
TEST_F(OverviewReportsTest, SumsOfBillionsPrintTheirExactCents) {
    UseOpenPeriod();
    std::vector<tDocRow> rows = Records<tDocRow>(ReadBytes(Data / "sk01r.dta"));
    for (tDocRow& row : rows) {
        // Header 3 is VY0002, the issue to 00020 with these two items. Its header keeps the amount
        // 3.34, so the expected sums can come from the rows alone. The issues to 00010 add 10.00
        // and 120.00, the 130.00 between the two expected figures.
        if (row.HeaderSeq == 3) row.Amount = row.ItemNo.Get() == "000000120" ? 12345678901.25 : 0.01;
    }
    WriteBytes(Data / "sk01r.dta", Bytes(rows));
    TakeLine("PREHLPV", 5);
    Ui().Key(vkEscape).Key(vkEnter).Key(vkDown).Key(vkDown).Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    int totals = 0;
    std::string centre;
    std::istringstream lines(ReportText("SK16"));
    for (std::string line; std::getline(lines, line);) {
        // The code page has one byte a letter, so the label takes 11 bytes and the next five are
        // the centre's number. It is kept for the total lines below it.
        if (line.starts_with("Středisko: "_cp)) centre = line.substr(11, 5);
        if (line.starts_with("Celkem s") && centre == "00020") {
            ++totals;
            EXPECT_NE(line.find(" 12345678901.26 "), std::string::npos) << line;
        }
        if (line.starts_with("Celkem výdej:"_cp)) {
            ++totals;
            EXPECT_NE(line.find(" 12345679031.26 "), std::string::npos) << line;
        }
    }
    // Without this count a report that lacks the total lines would pass, as the checks above run
    // on lines that were found.
    EXPECT_EQ(totals, 3);
}

// Receipts, item totals in KG: the sums for the other program, which gets "SK" and is waited for
// on a yes; a program that is not there is told.
TEST_F(OverviewReportsTest, ReceiptSumsGoToTheOtherProgramOnlyOnAYes) {
    UseOpenPeriod();
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    ResetFolderCaches();
    fs::path program = Root / "PROG" / "uz" / "uz", arguments = Root / "arguments.txt";
    fs::create_directories(program.parent_path());
    // The script writes its own path and its arguments, one a line, after a pause. A launcher that
    // did not wait would reach the round's check before arguments.txt exists.
    WriteBytes(program, "#!/bin/sh\nsleep 0.2\nprintf '%s\\n' \"$0\" \"$@\" > '" + arguments.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
    struct Round {
        char Answer;
        std::function<void()> After;
    };
    // The order counts: the N round shows that nothing was started, the first A round removes the
    // program once it has run, and the second A round then meets the missing program.
    for (const Round& round : std::vector<Round>{
             {'N', [&] { EXPECT_FALSE(fs::exists(arguments)); }},
             {'A', [&] {
                  EXPECT_EQ(ReadBytes(arguments), program.string() + "\nSK\n");
                  fs::remove(arguments);
                  fs::remove(program);
              }},
             {'A', [&] { EXPECT_TRUE(Said("Nelze spustit D:\\PROG\\uz\\uz"_cp)) << ::testing::PrintToString(Log.Log); }},
         }) {
        TakeLine("PREHLPV", 6);
        Ui().Key(vkEscape).Key(vkEnter).Key(vkDown).Key(vkEnter).Key('N');
        KgConversion(Ui());
        Ui().Key(round.Answer).Key(vkEscape).Key(vkEscape);
        Ui().Do(round.After);
    }
    Run();
    ExpectGolden(ReadBytes(Data / "skexc01.wrk"), "skexc01.wrk");
}

TEST_F(OverviewReportsTest, APastClosingAndARangeReachTheReportWithTheirNumbers) {
    UseOpenPeriod();
    // Set from inside the running script, before the menu line is taken, in place of the 007 from
    // above. The range 004 to 006 spans the absent archive 005.
    Ui().Wait(100).Do([] {
        gSelectedClosingNo = "006";
        gClosingRangeFrom = "004";
    });
    TakeLine("PREHLPV", 5);
    Ui().Key(vkEscape).Key(vkDown).Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text(" ").Key(vkEnter);
    Ui().Key(vkDown).Key(vkDown).Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    std::string text = ReportText("SK16");
    EXPECT_NE(text.find("Číslo uzávěrky: 004-006"_cp), std::string::npos);
    // Archive 004 holds one receipt on 00001 and archive 006 one issue to 00010, so this centre
    // shows that the document of 006 got in.
    EXPECT_NE(text.find("00010"), std::string::npos);
}

TEST_F(OverviewReportsTest, NothingSelectedRunsNoReport) {
    UseOpenPeriod();
    TakeLine("PREHLPV", 6);
    Ui().Key(vkEscape).Key(vkDown).Key('A', ssCtrl).Text("-5").Key(vkEnter);
    LeaveAndRun();
    EXPECT_TRUE(Said("Podle zadaných kritérií nenalezeny žádné doklady"_cp));
    EXPECT_FALSE(fs::exists(Start / "SK16.TXT"));
}

// ---- The archive listing ----

TEST_F(OverviewReportsTest, TheClosingsListingHoldsEveryDocumentButTheExcludedAndIsNotShown) {
    UseOpenPeriod();
    Ui().Do([] { ShellRoutines().PrintDocumentArchiveListing(""); });
    LeaveAndRun();
    std::string text = ReportText("SK15");
    ExpectGolden(text, "sk15.txt");
    EXPECT_EQ(text.find("PR0002"), std::string::npos);
    EXPECT_EQ(text.find("VY0003"), std::string::npos);
    EXPECT_FALSE(Said("Prázdná"_cp));
}

struct tListingCase {
    const char* Golden;
    std::function<void(tHeadless&)> Keys;  // in the register and the dialog
};

class ListingGoldens : public OverviewReportsTest, public ::testing::WithParamInterface<tListingCase> {};

TEST_P(ListingGoldens, PrintsItsGolden) {
    UseOpenPeriod();
    TakeLine("PREHLPV", 2);
    GetParam().Keys(Ui());
    Ui().Key(vkEscape);  // the viewer
    LeaveAndRun();
    ExpectGolden(ReportText("SK15A"), GetParam().Golden);
}

// The register opens on the last of the seven documents.
void WholeFile(tHeadless& ui) {
    // Six steps fit the seven documents of OpenPeriodDocuments(); a document added there changes
    // the count. Ctrl+Z starts the block, Ctrl+K ends it.
    for (int i = 0; i < 6; ++i) ui.Key(vkUp);
    ui.Key('Z', ssCtrl);
    for (int i = 0; i < 6; ++i) ui.Key(vkDown);
    ui.Key('K', ssCtrl).Key(vkEscape);
}

// Leaves the next field in focus and returns the ui, so calls nest and the innermost is typed
// first: Field(Field(ui, "1"), "2") puts 1 into the first field and 2 into the second.
tHeadless& Field(tHeadless& ui, const std::string& text) { return ui.Key('A', ssCtrl).Text(text).Key(vkDown); }

// sk15a_one starts and ends its block on one document, three above the last, and gets no dialog.
// The others take the whole file and fill in the dialog, whose third and fourth fields are the
// date bounds. With 9 in the first field no document is chosen, yet the report is still read and
// compared.
INSTANTIATE_TEST_SUITE_P(Listings, ListingGoldens, ::testing::ValuesIn(std::vector<tListingCase>{
        {"sk15a_one.txt", [](tHeadless& ui) { ui.Key(vkUp).Key(vkUp).Key(vkUp).Key('Z', ssCtrl).Key('K', ssCtrl).Key(vkEscape); }},
        {"sk15a_receipts.txt", [](tHeadless& ui) {
             WholeFile(ui);
             Field(Field(Field(Field(ui, "1"), "1"), "010125"), "310125").Key(vkEnter);
         }},
        {"sk15a_list.txt", [](tHeadless& ui) {
             WholeFile(ui);
             ui.Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown);
             Field(ui, "S").Key(vkEnter);
         }},
        {"sk15a_none.txt", [](tHeadless& ui) {
             WholeFile(ui);
             Field(ui, "9").Key(vkEnter);
         }},
}),
                         [](const ::testing::TestParamInfo<tListingCase>& info) {
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(OverviewReportsTest, ABadDateInTheListingsDialogIsAskedAgain) {
    UseOpenPeriod();
    TakeLine("PREHLPV", 2);
    WholeFile(Ui());
    // 31 February has the form of a date but is none. The dialog then starts again at its first
    // field, so the second try needs the three Downs once more.
    Ui().Key(vkDown).Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text("310225").Key(vkEnter);
    Ui().Key(vkDown).Key(vkDown).Key(vkDown).Key('A', ssCtrl).Text("31.01.25").Key(vkEnter).Key(vkEscape);
    LeaveAndRun();
    EXPECT_TRUE(Said("Chybný datum"_cp));
    EXPECT_NE(ReportText("SK15A").find("   Do: 31.01.25"), std::string::npos);
}

TEST_F(OverviewReportsTest, NothingMarkedInTheRegisterGivesNoListing) {
    UseOpenPeriod();
    TakeLine("PREHLPV", 2);
    Ui().Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(fs::exists(Start / "SK15A.TXT"));
}

// ---- The journal ----

struct tJournalCase {
    const char* Golden;
    std::function<void(tHeadless&)> Keys;  // in the register and the dialogs
    bool AveragePrices = false;
    // The closing to print from: 007 is the open period, 006 the archive with a single document.
    std::string Closing = "007";
};

class JournalGoldens : public OverviewReportsTest, public ::testing::WithParamInterface<tJournalCase> {};

TEST_P(JournalGoldens, PrintsItsGolden) {
    const tJournalCase& c = GetParam();
    UseOpenPeriod(c.AveragePrices);
    // Preset, so that the check after the run can tell that the journal has rewritten the
    // parameter.
    SetJobParamIn(DataPath(""), "RM10", "X");
    Ui().Wait(100).Do([&] { gSelectedClosingNo = c.Closing; });
    TakeLine("PREHLPV", 1);
    c.Keys(Ui());
    Ui().Key(vkEscape);  // the viewer
    LeaveAndRun();
    ExpectGolden(ReportText("SK19"), c.Golden);
    EXPECT_EQ(GetJobParamIn(DataPath(""), "RM10"), "");
}

// Insert marks single documents, here the last one, PR0003, and three above it the revaluation
// PC0001; the kind 1 then keeps PR0003. Archive 006 has one document, so its block starts and ends
// where the register opens and no question follows.
INSTANTIATE_TEST_SUITE_P(Journals, JournalGoldens, ::testing::ValuesIn(std::vector<tJournalCase>{
        // The fixed-price receipt alone: no questions.
        {"sk19_one.txt", [](tHeadless& ui) {
             for (int i = 0; i < 6; ++i) ui.Key(vkUp);
             ui.Key('Z', ssCtrl).Key('K', ssCtrl).Key(vkEscape);
         }},
        // Two marked documents and the kind "1": the pattern chooses the receipts.
        {"sk19_receipts.txt", [](tHeadless& ui) {
             ui.Key(vkInsert).Key(vkUp).Key(vkUp).Key(vkUp).Key(vkInsert).Key(vkEscape);
             ui.Do([&ui] { EXPECT_TRUE(ui.ScreenContains(" Středisko            XXXXX nebo 00000"_cp)) << ui.Dump(); });
             Field(Field(ui, "").Key(vkDown), "1").Key(vkEnter);
             ui.Key('N');
         }},
        // Every document at average prices, a page each.
        {"sk19_average.txt", [](tHeadless& ui) { WholeFile(ui); ui.Key(vkEnter).Key('A'); }, true},
        {"sk19_archive.txt", [](tHeadless& ui) { ui.Key('Z', ssCtrl).Key('K', ssCtrl).Key(vkEscape); }, false, "006"},
}),
                         [](const ::testing::TestParamInfo<tJournalCase>& info) {
                             std::string name = info.param.Golden;
                             return name.substr(0, name.find('.'));
                         });

// A header whose rows run past the rows file is told in the one text of such a header, once.
TEST_F(OverviewReportsTest, TheJournalTellsADamagedHeaderWhereItLies) {
    UseOpenPeriod();
    std::string headers = ReadBytes(Data / "sk01h.dta");
    tDocHeader second;
    std::memcpy(static_cast<void*>(&second), headers.data() + sizeof second, sizeof second);
    // The second header starts at row 5 of the 13 in the rows file, so with 400 rows it would end
    // at 405.
    second.RowCount = 400;
    std::memcpy(headers.data() + sizeof second, &second, sizeof second);
    WriteBytes(Data / "sk01h.dta", headers);
    TakeLine("PREHLPV", 1);
    WholeFile(Ui());
    Ui().Key(vkEnter).Key('A');
    Ui().Key(vkEscape);
    LeaveAndRun();
    std::vector<std::string> told;
    for (const std::string& entry : Log.Log)
        if (entry.find("řádk"_cp) != std::string::npos) told.push_back(entry);
    EXPECT_EQ(told, std::vector<std::string>{"warning: " + "Soubor sk01h.dta, věta 2: řádky mimo soubor řádků"_cp});
    // The damaged header does not stop the journal; the report is still written.
    EXPECT_TRUE(fs::exists(Start / "SK19.TXT"));
}

// The heading names the date bounds the selection had; one it did not have is left out, so
// that no label stands over blanks or over "00.00.00".
TEST_F(OverviewReportsTest, TheHeadingNamesOnlyTheBoundsOfTheSelection) {
    struct Case {
        std::string from, to;  // the stored bounds the selection offers
        std::string dates;     // the heading's dates as they follow the 57 blanks
    };
    // The queued steps hold references to these cases, so the vector has to live until Run()
    // returns. The 11 blanks take the place of OD:01.01.00 and keep the DO label in its column.
    const std::vector<Case> cases = {
        {"", "", std::string(11, ' ') + " DO:31.12.29"},
        {"      ", "311225", std::string(11, ' ') + " DO:31.12.25"},
        {"010100", "311229", "OD:01.01.00 DO:31.12.29"},
    };
    UseOpenPeriod();
    for (const Case& c : cases) {
        // The bounds are stored by the script, just before the line is taken. Stored directly in
        // the loop, those of the last case would replace the others before anything ran.
        Ui().Do([&c] {
            SetJobParam("SKDOD" + gUserCode, c.from);
            SetJobParam("SKDDO" + gUserCode, c.to);
        });
        TakeLine("PREHLPV", 5);
        // Every document, no paging, no conversion; the viewer, the menu.
        Ui().Key(vkEscape).Key(vkEnter).Key(vkEnter).Key('N').Key('N').Key(vkEscape).Key(vkEscape);
        Ui().Do([this, &c] {
            std::string text = ReportText("SK16");
            EXPECT_NE(text.find(std::string(57, ' ') + c.dates + "   Číslo uzávěrky: 007"_cp), std::string::npos)
                << c.from << "/" << c.to << "\n" << text.substr(0, 600);
            EXPECT_EQ(text.find("00.00.00"), std::string::npos);
        });
    }
    Run();
}

TEST_F(OverviewReportsTest, AJournalWithoutMarksOrABlockEndGivesNothing) {
    UseOpenPeriod();
    TakeLine("PREHLPV", 1);
    // Ctrl+Z without Ctrl+K leaves the block without an end, and no document is marked with
    // Insert.
    Ui().Key('Z', ssCtrl).Key(vkEscape);
    LeaveAndRun();
    EXPECT_FALSE(fs::exists(Start / "SK19.TXT"));
}

}  // namespace
