// Two workstations on one batch, each a process with its own start folder on the one data
// folder: a run that needs the batch waits in the waiting window for the one holding it and then
// works on what that one left, so that every entry ends up where it belongs, once.
#include "tests/accounting/accounting_fixture.h"

#include "framework/framework_dialogs.h"
#include "platform/ui/application.h"
#include "tests/runtime/workstations.h"

namespace {

constexpr int kRealMs = 60000;

class AccountingWorkstationsTest : public AccountingTest {
protected:
    void SetUp() override {
        AccountingTest::SetUp();
        WriteBytes(Data / "sk01h.dta", Headers({{"201", "VY0001", "Výdej"_cp, 250, 0}}));
    }
    template <class Body>
    pid_t Workstation(const std::string& user, Body body) {
        return StartWorkstation(user, [this, user, body] {
            MoveToOwnStartFolder(Start, user);
            SetClock(&Ui().Clock);
            return body();
        });
    }
    // The creation from the menu of workstation 01. It stops in the numbering window until the
    // other workstation holds what it will wait for (the menu would not offer the line while
    // another holds the batch), and tells when it waits for the batch, until that one has gone.
    pid_t Creation(const tSignal& numbering, const tSignal& othersHold, const tSignal& waiting, const tSignal& otherGone) {
        return Workstation("01", [&] {
            Ui().Clock.OnAdvance = [this, &waiting, &otherGone](int64_t) {
                if (!WaitText.empty() || Application().ActiveForm() != &fErr()) return;
                WaitText = Cp1250ToUtf8(fErr().Label1.Caption);
                waiting.Raise();
                otherGone.Wait(kRealMs);
            };
            Line(1).Key('A').Do([&] {
                numbering.Raise();
                othersHold.Wait(kRealMs);
            });
            Ui().Key(vkF2).Wait(5000).Key(vkEscape);
            return Run() == kExitNormal && WaitText.starts_with("Soubor SKUC.DTA     W užívá 02");
        });
    }
    static std::vector<std::string> Numbers(const std::string& bytes) {
        std::vector<std::string> numbers;
        for (const tJournalEntry& e : Records<tJournalEntry>(bytes)) numbers.push_back(e.Up.Get() + e.Line.Get());
        return numbers;
    }

    std::string WaitText;  // UTF-8
};

}  // namespace

TEST_F(AccountingWorkstationsTest, ACreationWaitsForTheBatchAndAppendsAfterTheOthersEntry) {
    tSignal numbering, held, waiting, gone;
    pid_t creation = Creation(numbering, held, waiting, gone);
    ASSERT_TRUE(numbering.Wait(kRealMs));
    pid_t other = Workstation("02", [&] {
        LockFile(DataPath("SKuc.dta"), "W");
        held.Raise();
        bool waited = waiting.Wait(kRealMs);
        WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0050", "01", "131000", "321000", 5)}));
        UnlockFile(DataPath("SKuc.dta"));
        return waited;
    });
    EXPECT_EQ(ExitStatusOf(other, kRealMs), 0);
    EXPECT_EQ(Pending(), "U ");
    gone.Raise();
    EXPECT_EQ(ExitStatusOf(creation, kRealMs), 0);
    EXPECT_EQ(Numbers(FileBytes("skuc.dta")), (std::vector<std::string>{"SK005001", "SK010101"}));
    EXPECT_EQ(Pending(), "  ");
}

TEST_F(AccountingWorkstationsTest, AnAttachOfMarkedUpsAndACreationEachSeeTheOthersBatch) {
    WriteBytes(Data / "skuc.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0050", "01", "131000", "321000", 5),
                                                                  Entry("SK0051", "01", "131000", "321000", 6)}));
    WriteBytes(Data / "uc01.dta", "");
    tSignal numbering, locked, waiting, gone;
    pid_t creation = Creation(numbering, locked, waiting, gone);
    ASSERT_TRUE(numbering.Wait(kRealMs));
    pid_t attach = Workstation("02", [&] {
        bool waited = false;
        SetFileSwitchHook([&](tSwitchPoint at, int step) {
            if (at != tSwitchPoint::RunStep || step != kAttachLocked) return;
            locked.Raise();
            waited = waiting.Wait(kRealMs);
        });
        Line(2).Click("Entry2").Key(vkEnter).Key(vkInsert).Key(vkEscape).Key(vkEscape);
        return Run() == kExitNormal && waited;
    });
    EXPECT_EQ(ExitStatusOf(attach, kRealMs), 0);
    gone.Raise();
    EXPECT_EQ(ExitStatusOf(creation, kRealMs), 0);
    EXPECT_EQ(Numbers(FileBytes("uc01.dta")), std::vector<std::string>{"SK005001"});
    EXPECT_EQ(Numbers(FileBytes("skuc.dta")), (std::vector<std::string>{"SK005101", "SK010101"}));
    EXPECT_EQ(Job("UC01"), "");
}
