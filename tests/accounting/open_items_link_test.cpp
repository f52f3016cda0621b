// The journal editor's link to the open-items ledger: only where the installation names a
// ledger file, and only for what the user does to entries.
#include "tests/accounting/open_items_fixture.h"

#include "tests/runtime/workstations.h"

#include <set>

namespace {

class OpenItemsLinkTest : public OpenItemsTest {
protected:
    // The data folder's files but the share table and the session file, which any window's
    // locks bring.
    std::set<std::string> Listing() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Data))
            if (std::string name = entry.path().filename().string(); name.rfind("FOT.", 0) != 0) names.insert(name);
        return names;
    }
    // The editor over uc01.dta runs the script so far, which Esc then leaves.
    void Show() {
        Ui().Key(vkEscape);
        fUc().OpenJournal("SK000101", "uc01.dta");
        fUc().ShowModal();
        fUc().CloseList();
    }
    // F4 and an entry MD 604000/00001, Dal 311000, of the amount typed.
    void NewEntry(const std::string& amount) {
        Ui().Key(vkF4);
        ToField(5);
        Type("604000").Key(vkTab);
        Type("00001").Key(vkTab).Key(vkTab);
        Type("311000").Key(vkTab).Key(vkTab).Key(vkTab);
        Type(amount).Key(vkF2);
    }
    // Space on the current entry and the amount typed anew; an empty amount saves it unchanged.
    void EditAmount(const std::string& amount) {
        Ui().Key(vkSpace);
        if (!amount.empty()) {
            ToField(11);
            Type(amount);
        }
        Ui().Key(vkF2);
    }
    std::vector<double> LedgerAmounts() {
        std::vector<double> amounts;
        for (const OpenItem& item : Ledger()) amounts.push_back(Currency::FromRaw(item.Amount).ToDouble());
        return amounts;
    }
};

}  // namespace

TEST_F(OpenItemsLinkTest, WithoutTheSettingTheEditorLeavesNoTraceOfALedger) {
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "604000", "311000", 5)}));
    LedgerSetting("");
    std::set<std::string> before = Listing();
    NewEntry("100");
    EditAmount("150");
    Ui().Key(vkF8);
    Ui().Key(vkF10).Do([&] { EXPECT_FALSE(fUc().PopupMenu1.Find("SaldoUc")->Visible); }).Key(vkEscape);
    Show();
    EXPECT_EQ(Records<tJournalEntry>(ReadBytes(Data / "uc01.dta")).size(), 2u);
    EXPECT_EQ(Listing(), before);
    EXPECT_FALSE(OpenItemAccounts().Loaded) << "not even the chart was read for the ledger";
}

TEST_F(OpenItemsLinkTest, NewEditedAndDeletedEntriesAppendTheirItems) {
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 5)}));
    LedgerSetting("saldo.dta");
    NewEntry("100");
    EditAmount("150");
    EditAmount("");  // nothing changed: nothing appended
    Ui().Key(vkF8);
    // Doubling an entry (Alt+F4) writes the journal anew without the user typing an entry.
    Ui().Key(vkF4, ssAlt);
    Show();
    EXPECT_EQ(LedgerAmounts(), (std::vector<double>{100, -100, 150, -150}));
    std::vector<OpenItem> items = Ledger();
    for (const OpenItem& item : items) {
        EXPECT_EQ(item.Up.Get() + item.Line.Get(), "SK000101");
        EXPECT_EQ(item.Account.Get(), "604000");
        EXPECT_EQ(item.CounterAccount.Get(), "311000");
        EXPECT_EQ(item.Side, 1);
        EXPECT_EQ(item.Period.Get(), "2407");
    }
    EXPECT_EQ(FileBytes("saldo.dta").size(), 4 * sizeof(OpenItem));
}

TEST_F(OpenItemsLinkTest, ThePopupsLastItemShowsTheLedger) {
    WriteBytes(Data / "uc01.dta", Bytes(std::vector<tJournalEntry>{Entry("SK0101", "01", "131000", "321000", 5)}));
    LedgerSetting("saldo.dta");
    NewEntry("100");
    Ui().Key(vkF10).Key(vkUp).Key(vkEnter).Do([&] {
        EXPECT_EQ(Application().ActiveForm(), &fSA());
        EXPECT_EQ(fSA().RecordCount, 1);
    });
    Ui().Key(vkEscape);
    Show();
    EXPECT_EQ(fSA().DataFile.IsOpen(), false);
}

TEST_F(OpenItemsLinkTest, TwoWorkstationsAddingAtOnceKeepEveryItem) {
    LedgerSetting("saldo.dta");
    constexpr int kEach = 40;
    tSignal ready, go;
    auto adder = [&](const std::string& user, const std::string& up) {
        return StartWorkstation(user, [&, user, up] {
            MoveToOwnStartFolder(Start, user);
            // While the other appends, the wait window stands until it is done: real time passes
            // there.
            SetClock(&Ui().Clock);
            for (int k = 0; k < 20000; ++k) Ui().Do([] { ::usleep(500); }).Wait(20);
            ready.Raise();
            go.Wait(60000);
            for (int k = 1; k <= kEach; ++k) OpenItemsLink().Added(Entry(up, IntToStrW(k, 2), "604000", "311000", k));
            return true;
        });
    };
    pid_t first = adder("02", "SK0002");
    pid_t second = adder("03", "SK0003");
    ASSERT_TRUE(ready.Wait(60000));
    ASSERT_TRUE(ready.Wait(60000));
    go.Raise();
    go.Raise();
    EXPECT_EQ(ExitStatusOf(first), 0);
    EXPECT_EQ(ExitStatusOf(second), 0);
    std::map<std::string, int> perUp;
    for (const OpenItem& item : Ledger()) ++perUp[item.Up.Get()];
    EXPECT_EQ(perUp, (std::map<std::string, int>{{"SK0002", kEach}, {"SK0003", kEach}}));
}
