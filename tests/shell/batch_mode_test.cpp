#include "tests/shell/shell_fixture.h"

#include "runtime/host_file.h"
#include "runtime/params.h"
#include "shell/batch_mode.h"
#include "tests/framework/record_form_fixture.h"
#include "tests/shell/recording_relay.h"

#include <fcntl.h>

#include <functional>

namespace {

// Fakes of the waste chain that note their calls.
// failing: the step that returns false.
void FakeWasteChain(std::vector<std::string>& calls, const std::string& failing = "") {
    tShellRoutines& r = ShellRoutines();
    auto step = [&calls, failing](const std::string& call, const std::string& name) {
        calls.push_back(call);
        return name != failing;
    };
    r.SortMunicipalities = [=] { return step("SortMunicipalities", "SortMunicipalities"); };
    r.PrepareClosingSnapshot = [=](const std::string& f) {
        return step("PrepareClosingSnapshot " + f, "PrepareClosingSnapshot");
    };
    r.PrepareWasteMovements = [=](const std::string& closing, const std::string& mode) {
        return step("PrepareWasteMovements " + closing + "|" + mode, "PrepareWasteMovements");
    };
    r.SummarizeWasteMovements = [=] { return step("SummarizeWasteMovements", "SummarizeWasteMovements"); };
    r.ResortWasteSummary = [=] { return step("ResortWasteSummary", "ResortWasteSummary"); };
    r.PrintWasteReport = [=](const std::string& c) { return step("PrintWasteReport " + c, "PrintWasteReport"); };
}

// This user's process number in the data folder's UZIVATEL.tab, as the suite's other program
// writes it.
void WritePin(const fs::path& data, uint16_t pin) {
    std::string table(200, '\0');
    table[2] = static_cast<char>(pin & 0xFF);
    table[3] = static_cast<char>(pin >> 8);
    WriteBytes(data / "UZIVATEL.tab", table);
}

}  // namespace

TEST_F(ShellTest, TheStartUpTimerRunsTheWasteBatchAfterTheFirstActivation) {
    WriteState("007", " ");
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    struct Case {
        const char* parameter;
        int status;
        bool runs;
        const char* failing = "";
    };
    for (Case c : std::vector<Case>{{"odpady", kExitNormal, true}, {"ODPADYX", kExitNormal, true},
                                    {"ODPAD", kExitBadParameter, false},
                                    {"ODPADY", kExitStepFailed, true, "ResortWasteSummary"}}) {
        SCOPED_TRACE(std::string(c.parameter) + c.failing);
        std::vector<std::string> calls;
        FakeWasteChain(calls, c.failing);
        WriteBytes(Start / "sk03v.wrk", "v");
        WriteBytes(Start / "obcei.wrk", "o");
        ResetShellState();
        Form.reset();
        TFORM1& form = Form1();
        form.FirstParameter = c.parameter;
        Ui().Wait(1500);  // the form closes before the script's Esc
        Application().Run(form);
        EXPECT_EQ(form.ExitStatus, c.status);
        std::vector<std::string> expected;
        if (c.runs)
            expected = {"SortMunicipalities", "PrepareClosingSnapshot sk03.dta", "PrepareWasteMovements |",
                        "SummarizeWasteMovements", "ResortWasteSummary", "PrintWasteReport 007   "};
        if (*c.failing) expected.pop_back();  // the report after the failed resort does not run
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(fs::exists(Start / "sk03v.wrk"), !c.runs);
        EXPECT_EQ(fs::exists(Start / "obcei.wrk"), !c.runs);
        Headless.reset();
    }
}

TEST_F(ShellTest, WasteBatchWithoutItemsOrStepsDoesNothing) {
    std::vector<std::string> calls;
    WriteBytes(Start / "sk03v.wrk", "v");
    // No item file: an attended program stays open, an unattended one ends with 5.
    EXPECT_EQ(RunWasteBatch("ODPADY"), tBatchResult::StayOpen);
    TFORM1& form = Form1();
    form.FirstParameter = "ODPADY";
    form.Unattended = true;
    Ui().Wait(1500);
    Application().Run(form);
    EXPECT_EQ(form.ExitStatus, kExitNoItems);

    // A chain with a missing step touches nothing and fails.
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    FakeWasteChain(calls);
    ShellRoutines().ResortWasteSummary = nullptr;
    EXPECT_EQ(RunWasteBatch("ODPADY"), tBatchResult::Failed);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(fs::exists(Start / "sk03v.wrk"));
    EXPECT_TRUE(Logged("message: " + "Hlášení o produkci a nakládání s odpady, příprava dat pro DALMOUR není k dispozici"_cp));
}

// Two unattended runs of one workstation at once share its start folder's work files: the
// second refuses at once, touching nothing. A run whose report window met a failed read (the
// other run had cut its file) went on to its end, and still ends with its failure status.
TEST_F(ShellTest, AWasteRunBesideAnotherOrWithAFailedReadEndsWithItsFailureStatus) {
    WriteState("007", " ");
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    struct Case {
        const char* what;
        bool otherRuns, readFails;
        std::size_t steps;
    };
    for (const Case& c : std::vector<Case>{{"another run", true, false, 0}, {"a failed read", false, true, 6}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> calls;
        FakeWasteChain(calls);
        if (c.readFails) {
            ShellRoutines().PrintWasteReport = [this, &calls](const std::string&) {
                calls.push_back("PrintWasteReport");
                std::string records;
                for (int k = 1; k <= 30; ++k) records += RecordBytes(TestRecord(std::to_string(10000 + k), "Řádek"_cp, k));
                WriteBytes(Data / "TEST.DTA", records);
                TfTestForm report;
                report.Open("TEST.DTA", -1, true, 1);
                Ui().Do([this] { fs::resize_file(Data / "TEST.DTA", 3 * sizeof(tTestRecord)); });
                Ui().Key(vkPageDown).Key(vkEnter).Key(vkEscape);  // the message of the read, then out
                report.ShowModal();
                report.CloseList();
                return true;
            };
        }
        tHostFile other;
        ASSERT_EQ(other.Open(DataPath("=odpady.lck"), O_RDWR | O_CREAT, 0644), 0);
        if (c.otherRuns) {
            ASSERT_EQ(other.TryLock(), 0);
        }
        WriteBytes(Start / "sk03v.wrk", "v");
        Log.Log.clear();
        ResetShellState();
        Form.reset();
        TFORM1& form = Form1();
        form.FirstParameter = "ODPADY";
        Ui().Wait(1500);  // the form closes before the script's Esc
        Application().Run(form);
        EXPECT_EQ(form.ExitStatus, kExitStepFailed);
        EXPECT_EQ(calls.size(), c.steps);
        EXPECT_EQ(fs::exists(Start / "sk03v.wrk"), c.otherRuns);
        EXPECT_EQ(Logged("message: " + "Hlášení o odpadech už běží na tomto pracovišti"_cp), c.otherRuns)
            << ::testing::PrintToString(Log.Log);
        Headless.reset();
    }
}

TEST_F(ShellTest, WatchdogEndsTheProgramOnTheThirdChangedPinInARow) {
    auto writePin = [&](uint16_t pin) { WritePin(Data, pin); };
    writePin(1111);
    gUserNo = 1;
    gSessionPin = ReadSessionPin();
    gSessionPinFirst = gSessionPin;
    TFORM1& form = Form1();
    // changed, changed, same, changed, changed: still running
    for (uint16_t pin : {2222, 3333, 1111, 4444, 5555}) Ui().Do([&, pin] { writePin(pin); }).Wait(10000);
    Ui().Do([&] { EXPECT_TRUE(form.Visible); });
    Ui().Do([&] { writePin(6666); }).Wait(10000);  // the third change in a row
    Application().Run(form);
    EXPECT_FALSE(form.Visible);
    EXPECT_EQ(form.ExitStatus, kExitNormal);
    EXPECT_TRUE(Logged("warning: " + "Proces PIN "_cp + gSessionPin + " byl ukončen, proto bude ukončen i program RAVORO"_cp));
}

// A read of UZIVATEL.tab that fails (the table a folder for a while) counts as a changed PIN: the
// watchdog keeps ticking, a good read starts the count again, and three failures in a row end
// the program as three changes do.
TEST_F(ShellTest, AnUnreadableSessionTableIsAMissAndTheWatchdogGoesOn) {
    fs::path table = Data / "UZIVATEL.tab";
    WritePin(Data, 1111);
    gUserNo = 1;
    gSessionPin = ReadSessionPin();
    gSessionPinFirst = gSessionPin;
    TFORM1& form = Form1();
    auto unreadable = [&] {
        fs::remove(table);
        fs::create_directories(table);
    };
    auto readable = [&] {
        fs::remove_all(table);
        WritePin(Data, 1111);
    };
    for (const std::function<void()>& tick : std::vector<std::function<void()>>{unreadable, [] {}, readable, unreadable, [] {}})
        Ui().Do(tick).Wait(10000);
    Ui().Do([&] {
        EXPECT_TRUE(form.Visible);
        EXPECT_TRUE(form.Timer1.Enabled());
    });
    Ui().Wait(10000);  // the third failure in a row
    Application().Run(form);
    EXPECT_FALSE(form.Visible);
    EXPECT_EQ(form.ExitStatus, kExitNormal);
    EXPECT_TRUE(Logged("warning: " + "Proces PIN "_cp + gSessionPin + " byl ukončen, proto bude ukončen i program RAVORO"_cp));
}

TEST_F(ShellTest, AnUnreachableLockServerEndsTheProgramBeforeAnyBatchStep) {
    std::vector<std::string> calls;
    FakeWasteChain(calls);
    WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = 1;  // nothing listens there
    SetReg("par\\VYBER.PAR", "*  Přehledy ze skladových položek"_cp, "-");
    TFORM1& form = Form1();
    form.FirstParameter = "ODPADY";
    Application().Run(form);
    EXPECT_EQ(form.ExitStatus, kExitCannotStart);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(form.PREHLSKP.Enabled);  // no restrictions applied
    EXPECT_TRUE(Logged("warning: " + "Server ORVENA není spuštěn, obraťte se na správce sítě."_cp) ||
                Logged("message: " + "Server ORVENA není spuštěn, obraťte se na správce sítě."_cp));
    gLockServerPort = 5050;
}

// The watchdog ends the program while a record window is shown: the window closes as on Esc
// (its caller closes its file and lock) and the program ends.
TEST_F(ShellTest, WatchdogEndsTheProgramWhileARecordWindowIsShown) {
    WritePin(Data, 1111);
    gUserNo = 1;
    gSessionPin = ReadSessionPin();
    gSessionPinFirst = gSessionPin;
    TfTestForm window;
    ShellRoutines().SKINV = [&] {
        window.Open();
        window.ShowModal();
        window.CloseList();
    };
    TFORM1& form = Form1();
    Ui().Click("SKINV").Do([&] { EXPECT_NE(ReadBytes(Data / "FOT.tab").find("TEST.DTA"), std::string::npos); });
    for (uint16_t pin : {2222, 3333, 4444}) Ui().Do([&, pin] { WritePin(Data, pin); }).Wait(10000);
    Application().Run(form);
    EXPECT_FALSE(form.Visible);
    EXPECT_FALSE(window.Visible);
    EXPECT_EQ(ReadBytes(Data / "FOT.tab").find("TEST.DTA"), std::string::npos);
}

// With a lock server the watchdog rests (the suite's process number may change at will) and the
// main form's timer keeps the connection alive.
TEST_F(ShellTest, WithALockServerTheWatchdogRestsAndTheKeepAliveGoes) {
    tRecordingLockServer server("127.0.0.1", 0);
    ASSERT_TRUE(server.Ok);
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = server.Port;
    WritePin(Data, 1111);
    gUserNo = 1;
    gSessionPin = ReadSessionPin();
    gSessionPinFirst = gSessionPin;
    TFORM1& form = Form1();
    for (uint16_t pin : {2222, 3333, 4444, 5555}) Ui().Do([&, pin] { WritePin(Data, pin); }).Wait(10000);
    Ui().Do([&] { EXPECT_TRUE(form.Visible); });
    EXPECT_EQ(Run(), kExitNormal);
    EXPECT_NE(server.Sent().find("Client<Vata>#$"), std::string::npos) << server.Sent();
    EXPECT_TRUE(Log.Log.empty()) << Log.Log.front();
    gLockServerPort = 5050;
}
