// The marks of the menus and the rules of their loop, on fakes of the routines they call.
#include "tests/runtime/workstations.h"
#include "tests/shell/shell_fixture.h"

#include "framework/pick_list.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "shell/menus.h"

namespace {

// "-" at the given lines of a menu of n lines, blanks elsewhere.
std::string Marked(int lines, std::initializer_list<int> marked) {
    // Lines count from 1 and string positions from 0, hence the minus one below; a line outside 1
    // to n would write outside the string. Marked(4, {1, 2, 4}) gives "-- -".
    std::string marks(static_cast<std::size_t>(lines), ' ');
    for (int line : marked) marks[static_cast<std::size_t>(line - 1)] = '-';
    return marks;
}

// A test first queues keys, clicks and checks, then calls the menu, which plays them while it
// runs. Lambdas in the script capture locals by reference, so those locals must live until the
// menu returns.
class MenuRulesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        // An item file with content lets the menus pass their item check; the item-file test below
        // overwrites it with an empty one.
        WriteBytes(Data / "sk03.dta", std::string(216, ' '));
    }

    // The marks of the list shown now, "-" where a line cannot be taken.
    static std::string ShownMarks() {
        TfVyber& list = fVyber();
        std::string marks;
        // Entries is read from index 1 to EntryCount, so position i - 1 of the result is line i,
        // the same layout Marked builds.
        for (int i = 1; i <= list.EntryCount; ++i) marks += list.Entries[static_cast<std::size_t>(i)]->Enabled ? ' ' : '-';
        return marks;
    }
    // Runs the menu after the script given so far; at its next showing the marks are read and
    // the menu left.
    std::string MarksAfter(const std::function<void()>& menu) {
        std::string marks;
        // The marks must be read before Esc closes the list. Steps queued earlier by the caller
        // run first, so what is read is the showing they lead to.
        Ui().Do([&] { marks = ShownMarks(); }).Key(vkEscape);
        menu();
        EXPECT_TRUE(Ui().ScriptDone());
        return marks;
    }
    // Takes a line of the list shown then (a double click would leave its last release pending).
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
    void SetDataJob(const std::string& key, const std::string& value) { SetJobParamIn(DataPath(""), key, value); }
    // Counts whole log entries that match exactly, prefix such as "message: " included.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(Log.Log.begin(), Log.Log.end(), entry)); }
};

}  // namespace

TEST_F(MenuRulesTest, MarksFollowFilesModesAndTheWaitingWork) {
    // The setup runs just before the menu opens, on top of a state the loop has reset; marks is
    // the expected picture of the whole menu.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        void (*menu)();
        std::string marks;
    };
    std::vector<Case> cases = {
        {"one byte of generated documents", [&] { WriteBytes(Data / "skn1h.000", "x"); }, MenuSKDATA,
         Marked(21, {6, 17})},
        {"two bytes free the posting", [&] { WriteBytes(Data / "skn1h.000", "xx"); }, MenuSKDATA, Marked(21, {17})},
        {"read-only user who may enter data",
         [&] {
             SetDataJob("CTENI", "A");
             SetDataJob("SKUC", "A");
         },
         MenuSKDATA, Marked(21, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})},
        {"planning, read-only",
         [&] {
             SetDataJob("CTENI", "A");
             SetDataJob("VYDEJKY", "RM");
         },
         MenuROZP, Marked(21, {1, 2, 3, 4, 14, 15, 16, 21})},
        {"planning for BROVA without norms and switch",
         [&] {
             gCustBrova = true;
             SetDataJob("VYDEJKY", "RM");
         },
         MenuROZP, Marked(21, {1, 21})},
        {"BROVA with norms and switch",
         [&] {
             gCustBrova = true;
             for (const char* key : {"NORMY", "PREPINAC"}) SetDataJob(key, "A");
             SetDataJob("VYDEJKY", "RM");
         },
         MenuROZP, Marked(21, {})},
        {"no evaluation waiting", [&] { SetDataJob("VYDEJKY", "SK"); }, MenuROZP, Marked(21, {10})},
        {"material sheets, read-only", [&] { SetDataJob("CTENI", "A"); }, MenuML, Marked(7, {1, 3})},
        {"retail: nothing waits", [] {}, MenuSKMOPR, Marked(4, {1, 2, 4})},
        {"retail: sales, documents and issues wait",
         [&] {
             WriteBytes(Data / "ob09.wrk", "");
             WriteBytes(Data / "skn1h.000", "");
             SetDataJob("VYDEJKY", "SK");
         },
         MenuSKMOPR, Marked(4, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the job file, its table in memory, the data files and
        // the customer switch are all put back; otherwise a mode such as CTENI would leak into the
        // next case.
        fs::remove(Data / "master.job");
        gJobTable.fill(0);
        gJobCacheMode = -1;
        for (const char* file : {"skn1h.000", "ob09.wrk"}) fs::remove(Data / file);
        gCustBrova = false;
        c.setUp();
        // Reset once more because the setup may have gone through the job parameters; each menu
        // thus opens with the same cache mode.
        gJobCacheMode = -1;
        EXPECT_EQ(MarksAfter(c.menu), c.marks);
    }
}

TEST_F(MenuRulesTest, RetailMarksChangeAsItsEntriesRun) {
    WriteBytes(Data / "ob09.wrk", "");
    std::vector<std::string> calls;
    ShellRoutines().CreateIssuesFromSales = [&] {
        // The mode is noted at the moment of the call, which shows that it is on while the entry
        // runs; the check after the menu shows it off again.
        calls.push_back(std::string("create ") + (gRetailMode ? "retail" : "-"));
        WriteBytes(Data / "skn1h.000", "");
        SetJobParamIn(DataPath(""), "VYDEJKY", "SK");
    };
    ShellRoutines().AddGeneratedIssuesToStock = [&] {
        calls.push_back(std::string("post ") + (gRetailMode ? "retail" : "-"));
        SetJobParamIn(DataPath(""), "VYDEJKY", "");
    };
    std::string afterCreate, afterPost;
    Take(1).Do([&] { afterCreate = ShownMarks(); });
    Take(4).Do([&] { afterPost = ShownMarks(); }).Key(vkEscape);
    MenuSKMOPR();
    EXPECT_EQ(afterCreate, Marked(4, {1}));
    EXPECT_EQ(afterPost, Marked(4, {1, 2, 4}));
    EXPECT_EQ(calls, (std::vector<std::string>{"create retail", "post retail"}));
    EXPECT_FALSE(gRetailMode);
    // The next opening reads the files again.
    EXPECT_EQ(MarksAfter(MenuSKMOPR), Marked(4, {4}));
}

TEST_F(MenuRulesTest, AccountingMarksAndWarnsOnceWhileAnotherUserHoldsTheEntries) {
    tSignal locked, release;
    pid_t other = StartWorkstation("02", [&] {
        LockFile(DataPath("SKUC.DTA"), "W");
        locked.Raise();
        release.Wait(20000);
        UnlockFile(DataPath("SKUC.DTA"));
    });
    // The menu must not open before the other process holds the lock, or the marks would depend on
    // which of the two was faster.
    ASSERT_TRUE(locked.Wait(10000));
    std::vector<std::string> runs;
    ShellRoutines().PrintEntries = [&](const std::string& file) { runs.push_back(file); };
    Take(3).Do([&] { EXPECT_EQ(ShownMarks(), Marked(4, {1, 2, 4})); });
    std::string marks = MarksAfter(MenuUCSKL);
    // The other workstation waits for this signal before it unlocks and ends, so it must come
    // before Finished.
    release.Raise();
    EXPECT_TRUE(Finished(other));
    EXPECT_EQ(marks, Marked(4, {1, 2, 4}));
    EXPECT_EQ(runs, std::vector<std::string>{"SKuc.dta"});
    EXPECT_EQ(Count("message: " + "Někdo opravuje účetnictví ze skladu (SKUC.DTA)"_cp), 1);
    EXPECT_EQ(Count("message: " + "Někdo opravuje účetnictví (UC01.DTA)"_cp), 0);
}

TEST_F(MenuRulesTest, TheItemFileCheckLeavesTheMenuWhereTheTableSaysSo) {
    WriteBytes(Data / "sk03.dta", "");
    std::vector<std::string> calls;
    tShellRoutines& r = ShellRoutines();
    r.ExcludeDocumentsFromClosing = [&] { calls.push_back("exclude"); };
    r.UpdateStockItems = [&] { calls.push_back("items"); };
    r.OpenWasteCodeList = [&] { calls.push_back("waste codes"); };
    r.OpenMunicipalities = [&] { calls.push_back("municipalities"); };
    r.OpenCountries = [&] { calls.push_back("countries"); };
    r.CheckWasteData = [&](const std::string&) { calls.push_back("check"); };

    // Data entry: 2 runs and the menu stays; 3 leaves it without running.
    Take(2);
    // No Esc follows: the script ends here, so the menu returns by itself, and "exclude" is
    // missing from the calls.
    Take(3);
    MenuSKDATA();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(calls, std::vector<std::string>{"items"});

    // Waste: 3 to 6 run without items (4 without its program says so), 2 leaves.
    calls.clear();
    for (int line : {3, 4, 5, 6, 2}) Take(line);
    MenuSROT();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(calls, (std::vector<std::string>{"waste codes", "municipalities", "countries"}));
    EXPECT_EQ(Count("warning: Nelze spustit " + ProgPath("\\2\\tesmow")), 1);

    // The overviews leave after any pick, Esc included.
    calls.clear();
    r.BrowseStockItems = [&] { calls.push_back("browse"); };
    Take(1);
    MenuPREHLSKP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_TRUE(calls.empty());
}

TEST_F(MenuRulesTest, AnEntrysOwnListLeftWithEscEndsTheMenuUnlessTheMenuKeepsItsPlace) {
    int lists = 0;
    // Stands in for an entry that opens a list of its own over the menu; the counter proves that
    // both menus reached it.
    auto ownList = [&] {
        ++lists;
        PickFromList(40, 14, NoDialogCallback, "Vlastní"_cp, {" jedna", " dvě"_cp});
    };
    ShellRoutines().RunDocumentEntry = ownList;
    Take(1).Key(vkEscape);  // the data-entry menu ends with the entry's list
    MenuSKDATA();
    EXPECT_TRUE(Ui().ScriptDone());

    ShellRoutines().OpenNormRegister = ownList;
    ShellRoutines().SortNorms = [] {};
    // The first Esc closes the entry's list, the second the planning menu that is on top again.
    // Data entry above needed a single Esc.
    Take(1).Key(vkEscape).ExpectTop("fVyber").Key(vkEscape);  // planning comes back
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(lists, 2);

    // Esc in the QRD submenu brings the overview menu back.
    std::string title;
    Take(19).ExpectTop("fVyber").Do([&] { title = fVyber().Caption; }).Key(vkEscape);
    // The caption with the closing number tells the overview menu from its submenu, whose caption
    // lacks it; both are the same form, fVyber.
    Ui().Do([&] { EXPECT_EQ(fVyber().Caption, " Přehledy ze skladových položek  Uzávěrka: "_cp + gSelectedClosingNo); })
        .Key(vkEscape);
    MenuPREHLSKP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(title, " Přehledy ze skladových položek "_cp);
}
