/*
 * Clicks main form buttons that act directly and checks the warnings, protocol, locks and files
 * they leave. Where a button would run a larger subsystem, a test puts a small lambda into the
 * table ShellRoutines() returns, so only the steps around it are exercised. Files, lambdas and the
 * click script are prepared first; Run then plays the script through the program, and the checks
 * follow. The posting guard is the exception: it is called directly, once for each marker.
 */
#include "tests/shell/shell_fixture.h"

#include "framework/report_output.h"
#include "reports/report_viewer.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "runtime/master_job.h"

namespace {

// Each record is a length byte and 24 characters, 25 bytes in all, so user 02 starts at offset 50:
// a 6, the six bytes of the name, then 18 blanks. A name over 24 bytes would make the padding
// count wrap round.
void WriteNames(const fs::path& start) {
    // 100 counted names of 24, record n for user n.
    std::string names;
    for (int n = 0; n < 100; ++n) {
        std::string name = n == 2 ? "Dvořák"_cp : n == 3 ? "Svoboda"_cp : "";
        names += static_cast<char>(name.size()) + name + std::string(24 - name.size(), ' ');
    }
    WriteBytes(start / "JMENA.tab", names);
}

}  // namespace

TEST_F(ShellTest, PostingGuardRefusesWhileACrashedPostingIsOpen) {
    WriteNames(Start);
    struct Case {
        const char* marker;
        bool passes;
        std::vector<std::string> shown;
    };
    // The letter decides whether a posting is open and the digits whose it is: N02 passes, A02
    // names the other user to wait for, and A01 tells the user to finish the posting.
    std::vector<Case> cases = {
        {"", true, {}},
        {"N02", true, {}},
        {"A02", false, {"Zápis dokladu uživatelem 02 " + Cp1250ToUtf8(UserName("02")) + " skončil havárií",
                        "Až dokončí zápis budete moci opakovat"}},
        {"A01", false, {"Minulý zápis P-V skončil havárií -> spuťte Příjem-výdej a dokončete zápis"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        SetJobParamIn(DataPath(""), "PV-ZAPIS", c.marker);
        // Without this a case would also collect the warnings of the cases before it.
        Log.Log.clear();
        EXPECT_EQ(PostingGuardPasses(), c.passes);
        std::vector<std::string> warnings;
        // Log entries are in code page 1250 behind a nine-character prefix, so the prefix is cut
        // off and the rest converted to match the UTF-8 literals.
        for (const std::string& e : Log.Log)
            if (e.rfind("warning: ", 0) == 0) warnings.push_back(Cp1250ToUtf8(e.substr(9)));
        EXPECT_EQ(warnings, c.shown);
    }
}

TEST_F(ShellTest, GeneratedDocumentButtonsRefuseAndAlwaysLeaveTheStoreUnlocked) {
    WriteNames(Start);
    tShellRoutines& r = ShellRoutines();
    int generated = 0;
    // These report success but write no lines, so each chain gets as far as finding that it has
    // nothing to generate.
    r.CollectPreliminaryLines = r.ImportIssueLinesFromText = r.ImportReceiptLinesFromText = [] { return true; };
    r.CollectProductionReceiptLines = [](int) { return true; };
    r.GenerateReceiptIssueDocuments = r.GenerateIssueDocuments = [&] { return ++generated > 0; };
    r.PrintGeneratedDocuments = [] {};
    WriteBytes(Data / "skpv.dta", "x");
    WriteState("001", "A");  // average prices: the issue buttons lock the store
    WriteBytes(Data / "SKH03.DTA", "h");
    TFORM1& form = Form1();
    // The first click meets SKH03.DTA, user 03's stored document. It is removed before the
    // remaining clicks, which can then reach their own refusals; the second PVPREDB now reports an
    // empty preliminary document.
    Ui().Click("PVPREDB").Do([&] { fs::remove(Data / "SKH03.DTA"); form.PRIJDF.Enabled = true; })
        .Click("VYDBH").Click("PRIJDF").Click("PVPREDB");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("warning: " + "Uživatel 03 "_cp + UserName("03") + " má dočasně uložený doklad -> nelze provést"_cp));
    EXPECT_TRUE(Logged("warning: " + "Nulová plasma -> nelze vytvořit výdejky"_cp));
    EXPECT_TRUE(Logged("warning: " + "Nulové DF -> nelze vytvořit příjemky"_cp));
    EXPECT_TRUE(Logged("warning: " + "Prázný předběžný PV -> nelze vytvořit PV"_cp));
    EXPECT_EQ(generated, 0);
    EXPECT_EQ(LockHolder(DataPath("SKxxx.DTA")), "");
    // Looks for the user's number anywhere in the share table, so a lock left on another file
    // would be found too.
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("01"), std::string::npos);
}

TEST_F(ShellTest, ChoosingTheWorkingClosingIsProtocolled) {
    WriteState("001", " ");
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    // Changes the number between the two protocol lines: START must still show 001 and STOP
    // already 003.
    ShellRoutines().ChooseWorkingClosing = [] { gSelectedClosingNo = "003"; };
    Ui().Click("BVYBUZ");
    EXPECT_EQ(Run(), kExitNormal);
    std::string protocol = Cp1250ToUtf8(ReadBytes(Data / "PROTOKOL.PRT"));
    EXPECT_NE(protocol.find("START Výběr uzávěrky z  Uzávěrky: 001"), std::string::npos);
    EXPECT_NE(protocol.find("STOP  Výběr uzávěrky na Uzávěrku: 003"), std::string::npos);
}

// With lines in =rm09.wrk each chain generates its documents, receipts into an emptied waiting
// set, and prints them, all under the store lock (at average prices every chain takes it).
TEST_F(ShellTest, GeneratedDocumentChainsGenerateAndPrintUnderTheStoreLock) {
    WriteState("001", "A");
    WriteBytes(Data / "skpv.dta", "x");
    tShellRoutines& r = ShellRoutines();
    std::vector<std::string> calls;
    auto writeLines = [this] { WriteBytes(Start / "rm09.wrk", std::string(107, ' ')); };
    // Notes the state at the moment a generator is called, since the lock is gone once the chain
    // has ended.
    auto step = [&](const std::string& name) {
        bool storeHeld = ReadBytes(Data / "FOT.tab").find("SKXXX.DTA") != std::string::npos;
        calls.push_back(name + (fs::exists(Data / "skn1h.000") ? ", old set" : ", set emptied") +
                        (storeHeld ? ", store held" : ""));
    };
    r.CollectPreliminaryLines = r.ImportReceiptLinesFromText = [&] {
        writeLines();
        return true;
    };
    r.ImportIssueLinesFromText = [] { return true; };
    r.CollectProductionReceiptLines = [&](int mode) {
        EXPECT_EQ(mode, 0);
        writeLines();
        return true;
    };
    // The comma operator runs step, which returns nothing, and then yields true as the generator's
    // success.
    r.GenerateReceiptIssueDocuments = [&] { return step("receipts and issues"), true; };
    r.GenerateIssueDocuments = [&] { return step("issues"), true; };
    r.PrintGeneratedDocuments = [&] { calls.push_back("print"); };
    auto oldSet = [this] {
        WriteBytes(Data / "skn1h.000", "h");
        WriteBytes(Data / "skn1r.000", "r");
    };
    TFORM1& form = Form1();
    // The old set is written again before each click: the first chain empties it, and without a
    // new one the second could not show that issues leave it alone.
    Ui().Do(oldSet).Click("PVPREDB").Do(oldSet).Click("VYDBH").Do([&] {
        oldSet();
        form.PRIJDF.Enabled = true;
    }).Click("PRIJDF");
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_EQ(calls, (std::vector<std::string>{"receipts and issues, set emptied, store held", "print",
                                               "issues, old set, store held", "print",
                                               "receipts and issues, set emptied, store held", "print"}));
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("SKXXX.DTA"), std::string::npos);
}

// A report listed from another folder (one that _sestavy.kde names) is shown from there, and
// the list comes back after it. The button restrictions hold again once the list is left.
TEST_F(ShellTest, StoredReportsShowAReportOfAnotherFolderAndTheRestrictionsHoldAfter) {
    InstallReportViewer();
    fs::create_directories(Root / "TISK");
    // The path is relative to the start folder, so it leads to the TISK folder beside it.
    WriteBytes(Start / "_sestavy.kde", "..\\TISK\\\r\n");
    WriteBytes(Root / "TISK" / "SK41.txt", "Sestava z jine slozky" + std::string(19, ' ') + "\r\n");
    SetReg("par\\VYBER.PAR", "*  Přehledy ze skladových položek"_cp, "-");
    TFORM1& form = Form1();
    Ui().Click("TISKY")
        .Key(vkEnter)
        .Do([&] {
            EXPECT_TRUE(Ui().ScreenContains("Sestava z jine slozky"));
            // Enabled by hand while the report is open, so that finding it disabled at the end
            // proves the restriction was applied again.
            form.PREHLSKP.Enabled = true;
        })
        .Key(vkEscape)
        .Do([&] { EXPECT_EQ(Ui().ActiveFormName(), "fSpool"); })
        .Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_FALSE(form.PREHLSKP.Enabled);
    // The viewer is global and would otherwise stay installed for later tests.
    SetReportViewer(nullptr);
}
