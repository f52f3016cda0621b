// The month-end closing beside another workstation, each a process with its own start folder on
// the one data folder: whoever meets the other's lock waits in the waiting window naming the
// holder, and goes on once the holder has gone. The waits are held in real time: the waiting
// workstation's first wait blocks until the test has seen the holder leave, so the script never
// runs ahead of the other process.
#include "tests/shell/stock_closing_fixture.h"

#include "documents/document_register.h"
#include "shell/generated_document_routines.h"
#include "shell/stock_report_routines.h"
#include "tests/runtime/workstations.h"

#include <iostream>

namespace {

constexpr int kRealMs = 60000;

class StockClosingWorkstationsTest : public StockClosingTest {
protected:
    // Runs body as workstation user in a start folder of its own; the script's events run on
    // the front end's clock.
    template <class Body>
    pid_t Workstation(const std::string& user, Body body) {
        return StartWorkstation(user, [this, user, body] {
            MoveToOwnStartFolder(Start, user);
            SetClock(&Ui().Clock);
            return body();
        });
    }
    // The first time this workstation waits for a lock, the wait window's text is kept, the test
    // is told, and the wait blocks until the test says the holder has gone.
    void HoldFirstLockWait(const tSignal& waiting, const tSignal& holderGone) {
        Ui().Clock.OnAdvance = [this, &waiting, &holderGone](int64_t) {
            if (!WaitText.empty() || Application().ActiveForm() != &fErr()) return;
            WaitText = Cp1250ToUtf8(fErr().Label1.Caption);
            waiting.Raise();
            holderGone.Wait(kRealMs);
        };
    }
    // The closing's keys with room for a wait after the menu line and after "Ano"; the menu is
    // left.
    void CloseWithWaits() {
        Ui().Click("SKDATA");
        for (int k = 1; k < 4; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter).Wait(5000).Key('A').Wait(5000);
        Ui().Key(vkDown).Key(vkEnter).Key('N').Key(vkEscape);
    }
    // The register of document entry (SKDATA 1), with room for a wait before it opens.
    void OpenRegister() { Ui().Click("SKDATA").Key(vkEnter).Wait(5000); }
    // Esc from the register and from the menu.
    void LeaveRegister() { Ui().Key(vkEscape).Key(vkEscape); }
    // A condition checked inside a workstation: false is told on stderr.
    static bool Check(bool condition, const std::string& what) {
        if (!condition) std::cerr << "workstation " << gUserCode << ": " << what << "\n";
        return condition;
    }
    bool InRegister() { return Application().ActiveForm() == &fPVHS(); }
    // The wait window named the file and its holder ("Soubor SKXXX.DTA    R užívá 02 ...").
    bool WaitedFor(const std::string& file, const std::string& holder) {
        return Check(WaitText.starts_with("Soubor " + file + " ") && WaitText.find(holder) != std::string::npos,
                     "waited: " + WaitText);
    }

    std::string WaitText;  // UTF-8
};

// B in the register holds the warehouses shared: A's closing waits, naming B, and closes once B
// has left.
TEST_F(StockClosingWorkstationsTest, TheClosingWaitsForTheRegisterOfAnotherWorkstation) {
    InstallGeneratedDocumentRoutines();
    tSignal bInRegister, aWaiting, bGone;
    pid_t b = Workstation("02", [&] {
        OpenRegister();
        bool inRegister = false;
        Ui().Do([&] {
            inRegister = InRegister();
            bInRegister.Raise();
            aWaiting.Wait(kRealMs);
        });
        LeaveRegister();
        return Run() == kExitNormal && Check(inRegister, "not in the register");
    });
    ASSERT_TRUE(bInRegister.Wait(kRealMs));
    pid_t a = Workstation("03", [&] {
        HoldFirstLockWait(aWaiting, bGone);
        CloseWithWaits();
        return Run() == kExitNormal && WaitedFor("SKXXX.DTA", " R užívá 02 ");
    });
    EXPECT_EQ(ExitStatusOf(b, kRealMs), 0);
    bGone.Raise();
    EXPECT_EQ(ExitStatusOf(a, kRealMs), 0);
    EXPECT_EQ(Job("SKCUZ"), "005");
    EXPECT_EQ(Job("SKUZ"), "");
    EXPECT_TRUE(NoLockLeft());
}

// While A's closing stands after SKUZ was set, B's turnover summary is refused and B's document
// entry waits for A, then opens the next period.
TEST_F(StockClosingWorkstationsTest, WhileAClosingRunsAnotherWorkstationWaitsOrIsRefused) {
    InstallGeneratedDocumentRoutines();
    InstallStockReportRoutines();
    tSignal aMarked, go, bWaiting, aGone;
    pid_t a = Workstation("03", [&] {
        SetFileSwitchHook([&](tSwitchPoint at, int step) {
            if (at != tSwitchPoint::RunStep || step != kClosingMarked) return;
            aMarked.Raise();
            go.Wait(kRealMs);
        });
        CloseWithWaits();
        return Run() == kExitNormal;
    });
    ASSERT_TRUE(aMarked.Wait(kRealMs));
    pid_t b = Workstation("02", [&] {
        HoldFirstLockWait(bWaiting, aGone);
        Ui().Click("UZSEST").Key(vkEnter).Key(vkEscape);
        OpenRegister();
        bool nextPeriod = false;
        Ui().Do([&] { nextPeriod = InRegister() && fPVHS().RecordCount == 2; });
        LeaveRegister();
        return Run() == kExitNormal &&
               Check(Logged("warning: "s + "Opakovaní skladové uzávěrky po přerušení"_cp), "no refusal") &&
               WaitedFor("SKXXX.DTA", " W užívá 03 ") &&
               Check(nextPeriod, "the register does not show the next period");
    });
    EXPECT_TRUE(bWaiting.Wait(kRealMs));
    go.Raise();
    EXPECT_EQ(ExitStatusOf(a, kRealMs), 0);
    aGone.Raise();
    EXPECT_EQ(ExitStatusOf(b, kRealMs), 0);
    EXPECT_EQ(Job("SKCUZ"), "005");
    EXPECT_TRUE(NoLockLeft());
}

// A killed after its first rename while B waits in document entry: B, once the lock is free,
// completes A's closing and then works in period 005.
TEST_F(StockClosingWorkstationsTest, AWaitingWorkstationCompletesAClosingCutOffInItsCommit) {
    InstallGeneratedDocumentRoutines();
    tSignal bReady, aRenamed, bWaiting, aGone;
    pid_t b = Workstation("02", [&] {
        HoldFirstLockWait(bWaiting, aGone);
        Ui().Do([&] {
            bReady.Raise();
            aRenamed.Wait(kRealMs);
        });
        OpenRegister();
        bool nextPeriod = false;
        Ui().Do([&] { nextPeriod = InRegister() && gCurrentClosingNo == "005" && fPVHS().RecordCount == 2; });
        LeaveRegister();
        return Run() == kExitNormal && WaitedFor("SKXXX.DTA", " W užívá 03 ") &&
               Check(nextPeriod, "the register does not show period 005");
    });
    ASSERT_TRUE(bReady.Wait(kRealMs));
    pid_t a = Workstation("03", [&] {
        SetFileSwitchHook([&](tSwitchPoint at, int index) {
            if (at != tSwitchPoint::Renamed || index != 0) return;
            aRenamed.Raise();
            bWaiting.Wait(kRealMs);
            ::_exit(kCrashedExit);
        });
        CloseWithWaits();
        return Run() == kExitNormal;
    });
    EXPECT_EQ(ExitStatusOf(a, kRealMs), kCrashedExit);
    aGone.Raise();
    EXPECT_EQ(ExitStatusOf(b, kRealMs), 0);
    EXPECT_EQ(Job("SKCUZ"), "005");
    EXPECT_EQ(Job("SKUZ"), "");
    EXPECT_EQ(Records<tWarehouseState>(ReadBytes(Data / "sk02.dta")).at(0).ClosingNo.Get(), "005");
    EXPECT_NE(Protocol().find("Dokončení uzávěrky 004 po havárii"_cp), std::string::npos);
    EXPECT_FALSE(SwitchLeftovers(kClosingSwitch));
    EXPECT_TRUE(NoLockLeft());
}

}  // namespace

namespace {

// Another workstation parks a document after the first check and before "Ano": the check again
// under the locks refuses, and nothing is written.
TEST_F(StockClosingTest, ADocumentParkedBeforeTheAnswerRefusesUnderTheLocks) {
    std::map<std::string, std::string> before = DataFiles();
    SetFileSwitchHook([this](tSwitchPoint at, int step) {
        if (at == tSwitchPoint::RunStep && step == kClosingGuarded) WriteBytes(Data / "skh02.dta", "x");
    });
    CloseFromMenu(false);
    Ui().Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("warning: "s + "Uživatel 02 "_cp + UserName("02") + " má dočasně uložený doklad -> nelze provést"_cp));
    before["skh02.dta"] = "x";
    EXPECT_EQ(DataFiles(), before);
    EXPECT_TRUE(NoLockLeft());
}

}  // namespace
