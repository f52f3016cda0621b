/*
 * Runs the main form against a data folder the test has prepared and checks what the start-up and
 * the buttons make of it. State records, job parameters and restrictions are written first, then
 * Ui() queues keys, clicks and checks, and Run() plays them until the form ends. What can be seen
 * only while the form is up is checked inside a queued Do step; captions, globals and the log are
 * checked after Run(). Job parameters and shell state outlive a run, so a test that starts the
 * form again first resets gJobCacheMode, the shell state or Form, as far as the new start depends
 * on them.
 */
#include "tests/shell/shell_fixture.h"

#include "codebooks/chart_of_accounts.h"
#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/params.h"
#include "shell/program.h"
#include "shell/shutdown.h"
#include "tests/runtime/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <utility>

namespace {

// The main form's entry of par\VYBER.PAR, keyed by its first button's caption.
void WriteRestrictions(const std::string& flags) {
    // The flags go by position, one character to a button, so a test that wants the flag at 22 has
    // to pad the 21 before it.
    SetReg("par\\VYBER.PAR", "*  Přehledy ze skladových položek"_cp, flags);
}

}  // namespace

// The "A" of the state record has to arrive in two places, the job parameter SKPRUM and
// gAveragePrices; the closing number 007 becomes both the current and the selected one.
TEST_F(ShellTest, FirstActivationSetsTheFormUpFromTheWarehouseState) {
    WriteState("007", "A");
    WriteRestrictions("-");
    TFORM1& form = Form1();
    Ui().Wait(200).Do([&] {
        EXPECT_EQ(form.Caption, "ORVENA 01");
        EXPECT_EQ(form.Label2.Caption, "Uzávěrka aktuální: 007"_cp);
        EXPECT_TRUE(Ui().ScreenContains("Uzávěrka aktuální: 007"_cp));
        EXPECT_TRUE(Ui().ScreenContains("*  Přehledy ze skladových položek"_cp));
    });
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(GetJobParamIn(DataPath(""), "SKPRUM"), "A");
    EXPECT_TRUE(gAveragePrices);
    EXPECT_EQ(gFirstEntryCaption, " Příjem-Výdej"_cp);
    EXPECT_EQ(gCurrentClosingNo, "007");
    EXPECT_EQ(gSelectedClosingNo, "007");
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
    EXPECT_EQ(gSelOrder, "1");
    EXPECT_FALSE(form.PREHLSKP.Enabled);
}

// A firm's data folder after some years holds thousands of files: the start, every recovery of
// runs cut off included, reads it once more than in a near-empty folder, and looks up none of
// the other files.
TEST_F(ShellTest, TheStartDoesNotGrowWithTheFilesOfTheDataFolder) {
    WriteState("007", "A");
    WriteRestrictions("-");
    InstallStartUpServices();
    auto start = [&] {
        // Creating files renews the folder's modification time, so it is set back an hour before
        // each measured start. Otherwise the crowded start would differ from the first in the
        // folder's age as well as in its size.
        timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        utimensat(AT_FDCWD, Data.c_str(), hourAgo, 0);  // nobody changed it lately
        return TraceSystemCalls([&] { return Run() == kExitNormal; });
    };
    tSystemCalls nearEmpty = start();
    constexpr int kOthers = 1000;
    for (int i = 0; i < kOthers; ++i) WriteBytes(Data / ("ARCH" + std::to_string(i) + ".001"), "x");
    // One listing of a folder this full may take several system calls, so the allowance for an
    // extra read is measured here and not assumed to be 1. The pattern matches nothing, which
    // leaves the bare cost of the reading.
    tSystemCalls oneRead = TraceSystemCalls([] { return FolderEntries(DataPath(""), "*.zzz").empty(); });
    tSystemCalls crowded = start();
    EXPECT_TRUE(nearEmpty.WorkDone);
    EXPECT_TRUE(crowded.WorkDone);
    EXPECT_LE(crowded.FolderReads, nearEmpty.FolderReads + oneRead.FolderReads);
    // The 50 leave room for small differences between two starts, yet a single lookup for each of
    // the 1000 added files would exceed them twenty times over.
    EXPECT_LT(crowded.Lookups, nearEmpty.Lookups + 50);
}

// The 40 bytes are too few for a state record. The closing caption stays empty, but the item file
// still gets its name sk03.dta and the program ends normally.
TEST_F(ShellTest, AShortStateRecordIsReportedAndTheSetUpGoesOn) {
    WriteBytes(Data / "sk02.dta", std::string(40, 'x'));
    WriteRestrictions("-");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(Form1().Label2.Caption, "");
    EXPECT_TRUE(std::any_of(Log.Log.begin(), Log.Log.end(),
                            [](const std::string& e) { return e.find("cte soubor: sk02.dta err 100") != e.npos; }));
    EXPECT_FALSE(Form1().PREHLSKP.Enabled);
    EXPECT_EQ(gCurrentItemFile, "sk03.dta");
}

// The rows set close neighbours apart: "muvex" shows the limits button while "MU" does not, and
// PVPREDB is disabled in the one row without skpv.dta. PRIJDF stays disabled and bSos hidden in
// all four.
TEST_F(ShellTest, OptionalButtonsFollowTheJobParametersAndTheInstallation) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> job;
        int installNo;
        bool skpv;
        bool limits, brova, consignment, preliminaryEnabled;
        const char* norms;
    };
    std::vector<Case> cases = {
        {{{"ZAK1", "muvex"}}, 0, true, true, false, false, true, "Zimní normy"},
        {{{"ZAK1", "MU"}}, 0, true, false, false, false, true, "Zimní normy"},
        {{{"ZAK1", "Brova s.r.o."}}, 187, false, false, true, true, false, "Zimní normy"},
        {{{"SKLETNOR", "A"}}, 12, true, false, false, false, true, "Letní normy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.norms + std::to_string(c.installNo));
        // Parameters live in master.job and in the table in memory, and both must be emptied. The
        // last row sets only SKLETNOR, so the firm "Brova s.r.o." of the row before it would
        // otherwise still count.
        fs::remove(Data / "master.job");
        fs::remove(Data / "skpv.dta");
        gJobTable.fill(0);
        gJobCacheMode = -1;
        for (const auto& [key, value] : c.job) SetJobParamIn(DataPath(""), key, value);
        if (c.skpv) WriteBytes(Data / "skpv.dta", "");
        gInstallNo = c.installNo;
        ResetShellState();
        Form.reset();
        TFORM1& form = Form1();
        EXPECT_EQ(Run(), kExitNormal);
        EXPECT_EQ(form.ZAKMUV.Visible, c.limits);
        EXPECT_EQ(gCustBrova, c.brova);
        EXPECT_EQ(form.bKonsig.Visible, c.consignment);
        EXPECT_EQ(form.PVPREDB.Enabled, c.preliminaryEnabled);
        EXPECT_EQ(form.Label4.Caption, Utf8ToCp1250(c.norms));
        EXPECT_TRUE(form.Label4.Visible);
        EXPECT_FALSE(form.PRIJDF.Enabled);
        EXPECT_FALSE(form.bSos.Visible);
    }
}

TEST_F(ShellTest, ReadOnlyButtonsStayWithheldWhateverTheRestrictionsSay) {
    SetJobParamIn(DataPath(""), "CTENI", "A");
    // The file is there so that PVPREDB cannot be disabled merely for the lack of it; here the
    // read-only parameter CTENI has to be the cause.
    WriteBytes(Data / "skpv.dta", "x");
    // Blanks, and "x" at 22, show and enable every button they do not forbid.
    WriteRestrictions(std::string(21, ' ') + "x" + std::string(17, ' ') + "-");
    TFORM1& form = Form1();
    // A click on a withheld button must open no menu, which the log shows by the missing "show:
    // fVyber".
    Ui().Click("SKDATA");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_FALSE(Logged("show: fVyber"));
    for (tButton* b : {&form.SKDATA, &form.UCSKL, &form.SKCN, &form.PREUCVY, &form.PVPREDB}) {
        SCOPED_TRACE(b->Name);
        EXPECT_FALSE(b->Enabled);
    }
    EXPECT_TRUE(form.bSos.Visible);  // not withheld: the entry shows it
    EXPECT_TRUE(form.PRIJDF.Enabled);

    // SKUC lets the read-only user enter data.
    SetJobParamIn(DataPath(""), "SKUC", "A");
    // The parameter table is read again only after this; with the old cache the new SKUC would go
    // unnoticed and SKDATA would stay disabled. SKUC releases data entry alone, so UCSKL is still
    // withheld afterwards.
    gJobCacheMode = -1;
    ResetShellState();
    Form.reset();
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Form1().SKDATA.Enabled);
    EXPECT_FALSE(Form1().UCSKL.Enabled);
}

TEST_F(ShellTest, ButtonsWithoutTheirSubsystemSayTheyAreNotAvailable) {
    Ui().Click("SKINV");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("message: " + "Inventura není k dispozici"_cp));
}

TEST_F(ShellTest, RestrictionEditorAndProtocolOnlyForTheirUsers) {
    // Another user: neither window opens, so the script's last Esc ends the program.
    gRestrictionAdmins = "05";
    Ui().ClickCell(70, 20, tMouseButton::Right, ssCtrl).Key('P', ssCtrl);
    EXPECT_EQ(Run(), kExitNormal);

    // The list holds user codes separated by blanks, and the test's own user is 01.
    gRestrictionAdmins = "01 07";
    ResetShellState();
    Form.reset();
    Form1();
    Ui().ClickCell(70, 20, tMouseButton::Right, ssCtrl).ExpectTop("fVolby").Key(vkEscape);
    Ui().Key('P', ssCtrl).ExpectTop("fProtokol").Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
}

TEST_F(ShellTest, EscWithAButtonFocusedEndsTheProgram) {
    TFORM1& form = Form1();
    Ui().Do([&] { form.SKCN.SetFocus(); }).Key(vkEscape);
    Application().Run(form);
    EXPECT_FALSE(form.Visible);
    EXPECT_EQ(form.ExitStatus, kExitNormal);
}

// The code lists stay open, with their shared locks, until the program ends: Esc on the main
// form and a signal's shutdown both close them, so FOT.tab keeps nothing of this user.
TEST_F(ShellTest, TheEndOfTheProgramClosesTheCodeLists) {
    ShellRoutines().CloseCodeLists = CloseCodeLists;
    // The locks are looked up under user code 02, so that those of the test's own user count as
    // another's. The real code is put back before returning, since later locking goes by it.
    auto heldByThisUser = [] {
        std::string saved = std::exchange(gUserCode, "02");
        bool held = !LockHolder(DataPath("CI30.DTA")).empty() || !LockHolder(DataPath("CI10.DTA")).empty();
        gUserCode = saved;
        return held;
    };
    for (bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "signal" : "Esc");
        Form.reset();
        TFORM1& form = Form1();
        OpenCostCentres();
        OpenChartOfAccounts();
        ASSERT_TRUE(heldByThisUser());
        if (signalled) {
            // The exception leaves the message loop from inside a script step, as a shutdown
            // would, so the loop closes nothing itself and the form's Close() has to release the
            // lists.
            Ui().Do([] { throw tShutdown{143}; });
            EXPECT_THROW(Application().Run(form), tShutdown);
            form.Close();
        } else {
            Run();
        }
        EXPECT_FALSE(heldByThisUser());
        EXPECT_EQ(gCodeListState[10], 0);
        EXPECT_EQ(gCodeListState[30], 0);
    }
}

// No error leaves a routine that the main loop runs without a word: a routine of each
// subsystem's menu that stops on the I/O error shows it, naming the file, and the main form is
// back for the next action; so does a recovery of the start.
TEST_F(ShellTest, AnErrorOfAnySubsystemsRoutineIsShownAndTheMainFormComesBack) {
    WriteState("001", " ");
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    // Two makers are needed because some routines take a text argument and others none; both throw
    // the same missing-file error, and the file name tells afterwards which routine was reached.
    auto fails = [](const char* file) { return [file] { throw tIoError(kErrFileMissing, file); }; };
    auto failsWith = [](const char* file) { return [file](const std::string&) { throw tIoError(kErrFileMissing, file); }; };
    tShellRoutines& r = ShellRoutines();
    r.RecoverInterruptedPlanning = fails("START.DTA");
    r.RunDocumentEntry = fails("DOCUMENTS.DTA");
    r.BrowseStockItems = fails("STOCKREPORTS.DTA");
    r.RunTurnoverSummary = fails("CLOSING.DTA");
    r.PrintEntries = failsWith("ACCOUNTING.DTA");
    r.PrintNormsReport = failsWith("PRODUCTION.DTA");
    r.CheckWasteData = failsWith("WASTE.DTA");
    r.OpenMunicipalities = fails("CODEBOOKS.DTA");
    r.PrintPriceList = fails("STOCK.DTA");
    r.SendStockToCentre = failsWith("BACKUP.DTA");
    struct Case {
        const char* Button;
        int Line;
        const char* File;
    };
    const std::vector<Case> cases = {{"SKDATA", 1, "DOCUMENTS.DTA"}, {"PREHLSKP", 1, "STOCKREPORTS.DTA"},
                                     {"UZSEST", 1, "CLOSING.DTA"},   {"UCSKL", 3, "ACCOUNTING.DTA"},
                                     {"ROZP", 5, "PRODUCTION.DTA"},  {"SROT", 2, "WASTE.DTA"},
                                     {"SROT", 5, "CODEBOOKS.DTA"},   {"SKCN", 5, "STOCK.DTA"},
                                     {"SKDOCENT", 1, "BACKUP.DTA"}};
    TallScreen();
    Ui().ErrorsExpected = true;
    std::vector<std::string> shown;
    auto seen = [&](const std::string& what) {
        return [&, what] { shown.push_back(what + " " + Ui().ActiveFormName()); };
    };
    // The recovery fails during the start, so its box is already open when the first script step
    // runs and must be closed before a button can be clicked.
    Ui().Do(seen("start")).Key(vkEnter);  // the error's box
    for (const Case& c : cases) {
        // The active form is noted twice for each case: with the box open it must be fMessage, and
        // after Enter it must be FORM1, which shows that the menu between them has closed too.
        Ui().Click(c.Button).DblClick("Entry" + std::to_string(c.Line)).Do(seen(c.File)).Key(vkEnter);
        Ui().Do(seen(c.Button + std::string(" back on")));
    }
    Run();
    std::vector<std::string> expected = {"start fMessage"};
    for (const Case& c : cases) {
        expected.push_back(c.File + std::string(" fMessage"));
        expected.push_back(c.Button + std::string(" back on FORM1"));
    }
    EXPECT_EQ(shown, expected);
    std::vector<std::string> errors;
    for (const std::string& entry : Ui().Log)
        if (entry.starts_with("error: ")) errors.push_back(entry);
    // One error more than there are cases, because the failed recovery of the start comes first;
    // case k is therefore compared with errors[k + 1].
    ASSERT_EQ(errors.size(), cases.size() + 1);
    EXPECT_EQ(errors[0], "error: Chyba 2 START.DTA");
    for (std::size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(errors[k + 1], "error: Chyba 2 " + std::string(cases[k].File));
}
