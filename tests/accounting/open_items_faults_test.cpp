// The ledger's whole-file changes against another workstation holding the file and against a
// kill around the moment the new file takes the old one's place.
#include "tests/accounting/open_items_fixture.h"

#include "accounting/file_rewrite.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

namespace {

class OpenItemsFaultsTest : public OpenItemsTest {
protected:
    // Amounts are 25, 50, 75 and so on, which a rate of 25 turns into the whole numbers 1, 2, 3.
    std::vector<OpenItem> Items(int count) {
        std::vector<OpenItem> items;
        for (int k = 1; k <= count; ++k) items.push_back(LedgerItem("SA0001", IntToStrW(k, 2), 25.0 * k));
        return items;
    }
};

}  // namespace

// The other process holds a lock on the ledger file itself, without opening a window. It lets go
// only after done, which is raised once the ledger window here has closed.
TEST_F(OpenItemsFaultsTest, WhileAnotherWorkstationHoldsTheLedgerNothingIsRewritten) {
    WriteLedger(Items(3));
    std::string before = FileBytes("saldo.dta");
    tSignal holding, done;
    pid_t other = StartWorkstation("02", [&] {
        MoveToOwnStartFolder(Start, "02");
        LockFile(DataPath("saldo.dta"), "");
        holding.Raise();
        done.Wait(60000);
        UnlockFile(DataPath("saldo.dta"));
        return true;
    });
    ASSERT_TRUE(holding.Wait(60000));
    gEuroRate = 25;
    // The commands are called directly from within the open window rather than through its keys;
    // the Esc queued behind them then ends ShowOpenItemsLedger.
    Ui().Do([&] {
        for (int column = 1; column <= 13; ++column) fSA().SortByColumn(column);
        fSA().RoundAmounts();
        fSA().ConvertToEuro();
    });
    Ui().Key(vkEscape);
    ShowOpenItemsLedger("saldo.dta");
    done.Raise();
    EXPECT_EQ(ExitStatusOf(other), 0);
    EXPECT_EQ(FileBytes("saldo.dta"), before);
    // One refusal for each command: 13 sorts, the rounding and the euro conversion.
    EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "message: "s + "Se souborem se pracuje"_cp), 15);
}

TEST_F(OpenItemsFaultsTest, AKilledEuroConversionLeavesEveryItemOldOrDividedOnce) {
    LedgerSetting("saldo.dta");  // the ledger the new start knows
    gEuroRate = 25;
    std::vector<OpenItem> items = Items(200);
    WriteLedger(items);
    // Taken after the ledger is written, so that restoring it also undoes the conversion that the
    // committed step leaves behind.
    std::map<std::string, std::string> fixture = FolderFiles(Data);
    for (int step : {kRewriteStaged, kRewriteCommitted}) {
        SCOPED_TRACE(step);
        RestoreFolder(Data, fixture);
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                      SetClock(&Ui().Clock);
                      SetFileSwitchHook([step](tSwitchPoint at, int index) {
                          if (at == tSwitchPoint::RunStep && index == step) ::_exit(kCrashedExit);
                      });
                      // The conversion waits in the script until the ledger window runs, by which
                      // time the hook above is in place.
                      Ui().Do([] { fSA().ConvertToEuro(); });
                      ShowOpenItemsLedger("saldo.dta");
                      return false;
                  })),
                  kCrashedExit);
        // A complete ordinary start and exit follows the kill, and only then are the folder and
        // the ledger examined. The amounts checked are therefore those a user would find after
        // starting again.
        EXPECT_EQ(ExitStatusOf(StartWorkstation("01", [&] {
                      SetClock(&Ui().Clock);
                      return Run() == kExitNormal;
                  })),
                  0);
        EXPECT_EQ(ReplacementTemporaries(Root), std::vector<std::string>{}) << "after a new start";
        std::vector<OpenItem> now = Ledger();
        ASSERT_EQ(now.size(), items.size());
        for (std::size_t k = 0; k < items.size(); ++k) {
            // Before the switch the divisor is 1, after it 25. Whole multiples of 25 divide
            // exactly in a double, so plain equality holds, and a second division would show: 25
            // would be 0.04 instead of 1.
            double expected = Currency::FromRaw(items[k].Amount).ToDouble() / (step == kRewriteStaged ? 1 : 25);
            ASSERT_EQ(Currency::FromRaw(now[k].Amount).ToDouble(), expected) << k;
        }
    }
}
