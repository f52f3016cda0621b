// The chains the menus run themselves, on recording fakes that write the work files of their
// real routines, with the real locks of the share table.
#include "tests/runtime/other_holder.h"
#include "tests/runtime/workstations.h"
#include "tests/shell/shell_fixture.h"

#include "framework/pick_list.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/text_format.h"
#include "shell/menus.h"

#include <sys/stat.h>

namespace {

// Base of the menu tests. The fakes put into ShellRoutines() add their names to Calls, so a test
// compares the order of a whole chain with one list. The menus run modally: a test queues its
// script first, then calls the menu function, which plays it and returns once the menu is left.
class MenuChainsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        WriteBytes(Data / "sk03.dta", std::string(216, 'i'));
        // With both numbers equal the open period is the selected one; tests of an earlier period
        // change gSelectedClosingNo alone.
        gCurrentClosingNo = gSelectedClosingNo = "007";
    }
    void TearDown() override {
        // Checked before the base class tears down, while the data folder with the share table can
        // still be read. It holds for each test, so a chain that forgets a lock on any path fails
        // here.
        EXPECT_TRUE(OwnLocks().empty()) << "a lock of the user is left";
        ShellTest::TearDown();
    }

    // Only queues the steps; nothing is chosen until the menu function runs. The returned
    // reference lets a test chain the answers to the questions that follow.
    tHeadless& Take(int line) { return Ui().Click("Entry" + std::to_string(line)).Key(vkEnter); }
    // Drops the cached parameters first, so the answer is what stands in the file and not what
    // this process remembers.
    std::string DataJob(const std::string& key) {
        gJobCacheMode = -1;
        return GetJobParamIn(DataPath(""), key);
    }
    void SetDataJob(const std::string& key, const std::string& value) { SetJobParamIn(DataPath(""), key, value); }
    // A menu shows that an entry is done, or has nothing to do, by disabling it. The menu must be
    // open when this is asked, so tests call it from a Do step.
    bool Marked(int line) { return !fVyber().Entries[static_cast<std::size_t>(line)]->Enabled; }

    // The locks this user holds in the data folder's share table, "NAME MODE".
    std::vector<std::string> OwnLocks() {
        std::string table = ReadBytes(Data / "FOT.tab");
        std::vector<std::string> locks;
        // A record has 20 bytes: the name at 1 to 12, the user at 14 to 17 and the mode at 19. For
        // the second record, at = 20, the name therefore starts at 21 and the mode is byte 39. The
        // bound leaves out an incomplete record at the end.
        for (std::size_t at = 0; at + 20 <= table.size(); at += 20)
            if (table.substr(at + 14, 4) == "01  ")
                locks.push_back(TrimRightBlanks(table.substr(at + 1, 12)) + " " + table[at + 19]);
        return locks;
    }
    // A fake that notes its call.
    tShellAction Note(const std::string& name) {
        // The name is captured by value because the fake is kept in ShellRoutines() and called
        // long after the argument is gone.
        return [this, name] { Calls.push_back(name); };
    }
    tShellTextAction NoteText(const std::string& name) {
        return [this, name](const std::string& text) { Calls.push_back(name + " " + text); };
    }
    // A chain step that notes its call and succeeds unless it is the failing one.
    std::function<bool()> Step(const std::string& name) {
        // The call is noted before the result is decided, so a failing step is in Calls too.
        // Failing is read at the time of the call: a test may change it after the fakes are
        // installed, and while it is empty each step succeeds.
        return [this, name] { return Calls.push_back(name), name != Failing; };
    }
    std::function<bool(const std::string&)> StepText(const std::string& name) {
        // Only the name is compared with Failing; the text argument appears in Calls but does not
        // decide the result.
        return [this, name](const std::string& text) { return Calls.push_back(name + " " + text), name != Failing; };
    }
    void FakeWasteChain() {
        tShellRoutines& r = ShellRoutines();
        r.SortMunicipalities = Step("SortMunicipalities");
        r.PrepareClosingSnapshot = StepText("PrepareClosingSnapshot");
        // The brackets make an empty argument visible in the comparison. This step succeeds
        // whatever Failing says, so it cannot be used as the failing one.
        r.PrepareWasteMovements = [&](const std::string& closing, const std::string& mode) {
            Calls.push_back("PrepareWasteMovements [" + closing + "] [" + mode + "]");
            return true;
        };
        r.SummarizeWasteMovements = Step("SummarizeWasteMovements");
        r.ResortWasteSummary = Step("ResortWasteSummary");
        r.PrintWasteReport = StepText("PrintWasteReport");
        r.WriteDetailedWasteData = StepText("WriteDetailedWasteData");
        r.WasteExportWindow = Note("WasteExportWindow");
    }
    bool Warned(const std::string& text) { return Logged("warning: " + text); }

    std::vector<std::string> Calls;
    std::string Failing;
};

}  // namespace

TEST_F(MenuChainsTest, PlanningWorkIsRefusedWhileAnotherUserHoldsThePlans) {
    tShellRoutines& r = ShellRoutines();
    r.OpenNormRegister = Note("OpenNormRegister");
    r.SortNorms = Note("SortNorms");
    r.CreatePlansFromRequests = Note("CreatePlansFromRequests");
    r.AppendAndSortPlans = Note("AppendAndSortPlans");
    r.MarkRequestsPlanned = Note("MarkRequestsPlanned");
    r.NormsFromMaterialSheets = Note("NormsFromMaterialSheets");
    // The lock lasts as long as this object, thus for both menus below.
    tOtherHolder other("RMxxx.DTA", "W");
    ASSERT_TRUE(other.Held);
    std::string holder = LockHolder(DataPath("RMxxx.DTA"));
    ASSERT_FALSE(holder.empty());

    // Norms: refused, the menu stays; plans from requests: refused, the menu is left.
    Take(1).ExpectTop("fVyber");
    // No Esc follows, because the refusal itself has to leave the menu; if it stayed open, the
    // script would end inside it.
    Take(15);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_TRUE(Warned("V rozpisech právě aktualizuje uživatel "_cp + holder + " nelze aktualizovat normy"));
    EXPECT_TRUE(Warned("V rozpisech právě aktualizuje uživatel "_cp + holder + " nelze vytvořit plány"_cp));
    Take(3);
    MenuML();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_TRUE(Calls.empty());
}

TEST_F(MenuChainsTest, PlanRegistersOpenUnderThePlanningLockAndSortAfter) {
    tShellRoutines& r = ShellRoutines();
    // The locks are read inside the fake, the only moment that shows what the menu holds while the
    // register is open. The table keeps names in capitals, hence RMXXX.DTA.
    r.OpenCompositePlanRegister = [&] {
        Calls.push_back("OpenCompositePlanRegister");
        for (const std::string& lock : OwnLocks()) Calls.push_back("  holds " + lock);
    };
    r.SortCompositePlans = Note("SortCompositePlans");
    r.AppendAndSortPlans = Note("AppendAndSortPlans");
    r.OpenSheetRegister = Note("OpenSheetRegister");
    SetDataJob("PL20", "A");
    // An index left from before must be gone once the sheet register has been used, or it would
    // describe the sheets as they were.
    WriteBytes(Data / "ML01h.idx", "i");
    Take(3).Key(vkEscape);
    MenuROZP();
    Take(1).Key(vkEscape);
    MenuML();
    EXPECT_EQ(Calls, (std::vector<std::string>{"OpenCompositePlanRegister", "  holds RMXXX.DTA W", "SortCompositePlans",
                                               "AppendAndSortPlans", "OpenSheetRegister"}));
    EXPECT_FALSE(fs::exists(Data / "ML01h.idx"));
}

TEST_F(MenuChainsTest, PlanEvaluationWithoutProjectionLeavesNoIssuesToPost) {
    tShellRoutines& r = ShellRoutines();
    r.ExplodePlan = [&](const std::string& mode) {
        Calls.push_back("ExplodePlan " + mode);
        // The explosion works on a copy of the item file. The copy must be fresh: below,
        // sk03ro.wrk is first filled with "old", which would fail this comparison.
        EXPECT_EQ(ReadBytes(Start / "sk03ro.wrk"), ReadBytes(Data / "sk03.dta"));
        WriteBytes(Start / "rm03.wrk", "b");
        WriteBytes(Start / "rm03od.wrk", "o");
    };
    r.AddBreakdownToStockCopy = Note("AddBreakdownToStockCopy");
    r.SortBreakdownByItem = Note("SortBreakdownByItem");
    r.PrintPlanVsStockReport = Note("PrintPlanVsStockReport");
    r.CreateIssuesFromPlanEvaluation = [&] {
        Calls.push_back("CreateIssuesFromPlanEvaluation");
        // Issues still waiting from an earlier evaluation have to be deleted before new ones are
        // created, not after.
        EXPECT_FALSE(fs::exists(Data / "skn1h.000"));
        // Sets the parameter that marks issues as waiting, so the test can see whether the menu
        // keeps it or takes it back.
        SetDataJob("VYDEJKY", "RM");
        return true;
    };
    r.LaunchDeliveryNotes = Note("LaunchDeliveryNotes");
    r.CollectPlanReceiptLines = [&] {
        Calls.push_back("CollectPlanReceiptLines");
        return true;
    };
    r.CollectProductionReceiptLines = [&](int) {
        Calls.push_back("CollectProductionReceiptLines");
        return true;
    };
    r.GenerateReceiptIssueDocuments = [&] { return Calls.push_back("GenerateReceiptIssueDocuments"), true; };
    r.PrintGeneratedDocuments = Note("PrintGeneratedDocuments");
    // Leftovers of an earlier evaluation, in the work files, the waiting issues and the parameter;
    // without them the checks for their removal would pass for nothing.
    for (const char* file : {"rmukpr.wrk", "plhpr.wrk", "plrpr.wrk", "sk03ro.wrk"}) WriteBytes(Start / file, "old");
    WriteBytes(Data / "skn1h.000", "waiting");
    SetDataJob("VYDEJKY", "RM");

    bool postingMarked = false;
    // The first question is whether to project the plan into the stock, the second whether to
    // create receipts. With N to both, the issues just created may not be posted: entry 10 is
    // disabled and VYDEJKY is emptied.
    Take(9).ExpectTop("fDotaz").Key('N').ExpectTop("fDotaz").Key('N');
    Ui().ExpectTop("fVyber").Do([&] { postingMarked = Marked(10); }).Key(vkEscape);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_EQ(Calls, (std::vector<std::string>{"ExplodePlan ", "AddBreakdownToStockCopy", "SortBreakdownByItem",
                                               "PrintPlanVsStockReport", "CreateIssuesFromPlanEvaluation"}));
    EXPECT_TRUE(postingMarked);
    EXPECT_EQ(DataJob("VYDEJKY"), "");
    for (const char* file : {"rmukpr.wrk", "plhpr.wrk", "plrpr.wrk"}) EXPECT_FALSE(fs::exists(Start / file)) << file;
    EXPECT_FALSE(fs::exists(Data / "skn1h.000"));

    // Projected into stock, without receipts: the issues wait and can be posted.
    Calls.clear();
    Take(9).ExpectTop("fDotaz").Key('A').ExpectTop("fDotaz").Key('N');
    Ui().ExpectTop("fVyber").Do([&] { postingMarked = Marked(10); }).Key(vkEscape);
    MenuROZP();
    EXPECT_FALSE(postingMarked);
    EXPECT_EQ(DataJob("VYDEJKY"), "RM");
    // The same five steps as before: projecting changes what is kept afterwards, not which
    // routines run, and the receipt routines stay out because the second answer is N.
    EXPECT_EQ(Calls.size(), 5u);
}

TEST_F(MenuChainsTest, PlanEvaluationReceiptsFromAnEmptyPlanAreRefused) {
    tShellRoutines& r = ShellRoutines();
    // The two collecting fakes below report success but write no file, and that is the case the
    // menu has to recognise as a zero plan.
    r.ExplodePlan = [&](const std::string&) { WriteBytes(Start / "rm03.wrk", "b"); };
    for (tShellAction* step : {&r.AddBreakdownToStockCopy, &r.SortBreakdownByItem, &r.PrintPlanVsStockReport,
                               &r.LaunchDeliveryNotes, &r.PrintGeneratedDocuments})
        *step = Note("step");
    // All steps outside the collecting are noted under one name, since only the end of the list
    // matters. Were documents generated after the refusal, another "step" would shift the last
    // three entries.
    r.GenerateReceiptIssueDocuments = [&] { return Calls.push_back("step"), true; };
    r.CreateIssuesFromPlanEvaluation = [&] { return SetDataJob("VYDEJKY", "RM"), true; };
    r.CollectPlanReceiptLines = [&] {
        Calls.push_back("CollectPlanReceiptLines");
        return true;
    };
    r.CollectProductionReceiptLines = [&](int mode) {
        Calls.push_back("CollectProductionReceiptLines " + std::to_string(mode));
        for (const std::string& lock : OwnLocks()) Calls.push_back("  holds " + lock);
        return true;
    };
    gAveragePrices = true;
    Take(9).Key('A').Key('A');  // projected, receipts wanted
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());  // "Nulový plán" left the menu
    EXPECT_TRUE(Warned("Nulový plán -> nelze vytvořit příjemky"_cp));
    // Taking the last three presumes that at least three calls were made. They show the production
    // lines being collected under the store's write lock, and nothing running after them.
    std::vector<std::string> tail(Calls.end() - 3, Calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"CollectPlanReceiptLines", "CollectProductionReceiptLines 0",
                                              "  holds SKXXX.DTA W"}));
}

TEST_F(MenuChainsTest, PostingTheEvaluationHoldsTheStoreAndThePlans) {
    SetDataJob("VYDEJKY", "RM");
    // An earlier period is selected on purpose: the posting must see 007, the current closing, and
    // not the 003 chosen for viewing.
    gSelectedClosingNo = "003";
    ShellRoutines().PostGeneratedDocuments = [&](const std::string& mode) {
        Calls.push_back("PostGeneratedDocuments " + mode + " " + gSelectedClosingNo);
        for (const std::string& lock : OwnLocks()) Calls.push_back("  holds " + lock);
    };
    bool postingMarked = false;
    Take(10).Do([&] { postingMarked = Marked(10); }).Key(vkEscape);
    MenuROZP();
    EXPECT_EQ(Calls, (std::vector<std::string>{"PostGeneratedDocuments ROZP 007", "  holds SKXXX.DTA W",
                                               "  holds RMXXX.DTA W"}));
    EXPECT_TRUE(postingMarked);

    // Another user in the store: refused, the menu is left.
    Calls.clear();
    // The other user only reads, and that is enough to refuse the posting, which needs the store
    // for writing.
    tOtherHolder other("SKxxx.dta", "R");
    ASSERT_TRUE(other.Held);
    Take(10);
    MenuROZP();
    EXPECT_TRUE(Ui().ScriptDone());
    EXPECT_TRUE(Calls.empty());
    EXPECT_TRUE(Warned("Ve skladech pracuje "_cp + LockHolder(DataPath("SKXXX.DTA")) + " -> nelze provést"_cp));
}

TEST_F(MenuChainsTest, SmallEntriesHandTheirSettingsOn) {
    tShellRoutines& r = ShellRoutines();
    // Both globals are read during the call, because the menu sets them just for the launch;
    // gPlanEvalMode must be off again once the menu is left.
    r.LaunchDeliveryNotes = [&] { Calls.push_back("LaunchDeliveryNotes " + gDeliveryJob + (gPlanEvalMode ? " plan" : "")); };
    r.RunTurnoverSummaryInterval = [&] { Calls.push_back("RunTurnoverSummaryInterval " + GetJobParam("SKVELM")); };
    r.ExportStockForCosting = Note("ExportStockForCosting");
    std::vector<std::string> captions;
    auto caption21 = [&] { captions.push_back(fVyber().Entries[21]->Caption); };

    // The season switch twice: summer, then winter again.
    Ui().Do(caption21);
    // The caption and the stored parameter are noted as a pair after each switch: "A" goes with
    // summer and the empty value with winter.
    Take(21).Do(caption21).Do([&] { captions.push_back(DataJob("SKLETNOR")); });
    Take(21).Do(caption21).Do([&] { captions.push_back(DataJob("SKLETNOR")); });
    Take(13).Key(vkEscape);
    MenuROZP();
    EXPECT_EQ(captions, (std::vector<std::string>{"  Přepínač zimní-letní normy - nyní platí ZIMNÍ"_cp,
                                                  "  Přepínač zimní-letní normy - nyní platí LETNÍ"_cp, "A",
                                                  "  Přepínač zimní-letní normy - nyní platí ZIMNÍ"_cp, ""}));
    EXPECT_FALSE(gPlanEvalMode);

    // The summary must find SKVELM set to "A" when it starts, and the export has to come after it,
    // since it takes what the summary leaves.
    Take(5).Key(vkEscape);
    MenuML();
    EXPECT_EQ(Calls, (std::vector<std::string>{"LaunchDeliveryNotes ROZ plan", "RunTurnoverSummaryInterval A",
                                               "ExportStockForCosting"}));
}

TEST_F(MenuChainsTest, TheSeasonSwitchShowsOnTheMainForm) {
    TFORM1& form = Form1();
    Ui().Wait(200).Click("ROZP");
    // The label is read while the menu is still open over the main form, so the switch has to
    // update it at once and not on the return.
    Take(21).Do([&] { EXPECT_EQ(form.Label4.Caption, "Letní normy"_cp); });
    Take(21).Do([&] { EXPECT_EQ(form.Label4.Caption, "Zimní normy"_cp); }).Key(vkEscape);
    EXPECT_EQ(Run(), kExitNormal);
}

TEST_F(MenuChainsTest, WasteEntriesGetTheClosingWorkedOn) {
    struct Case {
        const char* from;
        const char* selected;
        const char* argument;
    };
    ShellRoutines().CheckWasteData = [&](const std::string& closing) { Calls.push_back("[" + closing + "]"); };
    // The argument depends on both numbers. With 007 selected, which is the current closing, it is
    // empty; 005 alone is padded to six characters, "005   "; with a range from 003 the two are
    // joined to "003005".
    for (Case c : std::vector<Case>{{"", "007", "[]"}, {"", "005", "[005   ]"}, {"003", "005", "[003005]"}}) {
        gClosingRangeFrom = c.from;
        gSelectedClosingNo = c.selected;
        Calls.clear();
        Take(2).Key(vkEscape);
        MenuSROT();
        EXPECT_EQ(Calls, std::vector<std::string>{c.argument});
    }
}

TEST_F(MenuChainsTest, WasteReportOfTheOpenPeriodTakesTheSnapshotFirstAndOffersTheExport) {
    FakeWasteChain();
    WriteBytes(Start / "sk03v.wrk", "v");
    // Entry 1 runs the full chain, and A to its question opens the export window. Entry 7 passes
    // mode 7, leaves out the two summary steps and writes the detailed data, and after N no window
    // follows.
    Take(1).ExpectTop("fDotaz").Key('A');
    Take(7).ExpectTop("fDotaz").Key('N').Key(vkEscape);
    MenuSROT();
    // The open period reaches PrepareWasteMovements as an empty text but the report as "007   ".
    // The snapshot is taken anew for each of the two entries, as the items may have changed in
    // between.
    EXPECT_EQ(Calls, (std::vector<std::string>{
                         "SortMunicipalities", "PrepareClosingSnapshot sk03.dta", "PrepareWasteMovements [] []",
                         "SummarizeWasteMovements", "ResortWasteSummary", "PrintWasteReport 007   ",
                         "WasteExportWindow", "SortMunicipalities", "PrepareClosingSnapshot sk03.dta",
                         "PrepareWasteMovements [] [7]", "WriteDetailedWasteData 007   "}));
    EXPECT_FALSE(fs::exists(Start / "sk03v.wrk"));
}

// A step that fails stops the chain: no later step, no export question; the municipality index
// is removed all the same.
TEST_F(MenuChainsTest, AFailedWasteStepEndsTheChainWithoutTheExportQuestion) {
    FakeWasteChain();
    struct Case {
        const char* failing;
        std::vector<std::string> calls;
    };
    for (const Case& c : std::vector<Case>{
             {"PrepareClosingSnapshot", {"SortMunicipalities", "PrepareClosingSnapshot sk03.dta"}},
             {"SummarizeWasteMovements",
              {"SortMunicipalities", "PrepareClosingSnapshot sk03.dta", "PrepareWasteMovements [] []",
               "SummarizeWasteMovements"}},
         }) {
        SCOPED_TRACE(c.failing);
        Failing = c.failing;
        Calls.clear();
        // Written again for each case, because the menu deletes it even when the chain breaks off.
        WriteBytes(Start / "obcei.wrk", "o");
        Take(1).Key(vkEscape);  // the menu again, and no question before it
        MenuSROT();
        EXPECT_EQ(Calls, c.calls);
        EXPECT_FALSE(fs::exists(Start / "obcei.wrk"));
    }
}

TEST_F(MenuChainsTest, CentralOverviewsNeedTheCombinedItemsAndRestoreTheSettings) {
    // This fake writes no combined file, so the menu has to return by itself; no script is queued,
    // and an opened menu would find no key to close it.
    ShellRoutines().CombineCentralStock = [&] { Calls.push_back("CombineCentralStock"); };
    MenuSKCENT();  // nothing combined: no menu
    EXPECT_EQ(Calls, std::vector<std::string>{"CombineCentralStock"});
    EXPECT_FALSE(gCentralMode);
    EXPECT_EQ(gSelectedClosingNo, "007");
    EXPECT_EQ(gListingItemFile, "");

    ShellRoutines().CombineCentralStock = [&] { WriteBytes(Start / "sk04c.wrk", std::string(216, 'c')); };
    ShellRoutines().PrintStockListing = [&] {
        // The settings are recorded during the listing, since all three are set back before the
        // menu function returns.
        Calls.push_back(std::string(gCentralMode ? "central " : "") + "[" + gSelectedClosingNo + "] " + gListingItemFile);
    };
    gSelectedClosingNo = "005";
    Take(3).Key(vkEscape);
    MenuSKCENT();
    EXPECT_EQ(Calls.back(), "central [   ] =sk04c.wrk");
    EXPECT_FALSE(gCentralMode);
    // The closing goes back to the current 007 and not to the 005 selected before the menu was
    // opened.
    EXPECT_EQ(gSelectedClosingNo, "007");
    EXPECT_EQ(gListingItemFile, "sk03.dta");
}

namespace {

// An outside program of the suite: a shell script at the host path of the program path.
void WriteScript(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    WriteBytes(file, "#!/bin/sh\n" + body);
    // Without the execute permission the program could not be started and the test would see the
    // warning for a missing one.
    fs::permissions(file, fs::perms::owner_all);
}

}  // namespace

TEST_F(MenuChainsTest, OrdersBecomeRequestsOnlyAfterTheSalesProgramEndedWell) {
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    // The program folder in prog.adr has just changed, and a remembered one would send the start
    // to another place.
    ResetFolderCaches();
    fs::path sales = Root / "PROG" / "dl" / "dl";
    tShellRoutines& r = ShellRoutines();
    // Adds the locks held at the moment of the call, to show that the requests are built under a
    // read lock on the plans, while the planning entries take a write lock.
    auto noteWithLocks = [&](const std::string& name) {
        return [&, name] {
            Calls.push_back(name);
            for (const std::string& lock : OwnLocks()) Calls.push_back("  holds " + lock);
        };
    };
    r.RequestsFromOrders = noteWithLocks("RequestsFromOrders");
    r.RequestsFromOrdersNewFirst = noteWithLocks("RequestsFromOrdersNewFirst");
    r.PrintPlanVsOrdersReport = Note("PrintPlanVsOrdersReport");
    struct Case {
        const char* what;
        const char* script;  // '' : no program
        const char* firm;
        std::vector<std::string> calls;
        std::string warning;
        std::string settings = "";  // the installation settings file, when one is used
    };
    // The first script checks its argument and ends with 3 if it is not PNAV, so a wrong call
    // would surface as a failure. The scripts write dlh.rrr by a relative name, thus into the
    // folder they are started in.
    std::vector<Case> cases = {
        {"export, ordinary firm", "[ \"$1\" = PNAV ] || exit 3\nprintf x > dlh.rrr\n", "Firma",
         {"RequestsFromOrders", "  holds RMXXX.DTA R", "PrintPlanVsOrdersReport"}, ""},
        {"export, newest orders first", "printf x > dlh.rrr\n", "vkt a.s.",
         {"RequestsFromOrdersNewFirst", "  holds RMXXX.DTA R", "PrintPlanVsOrdersReport"}, ""},
        {"the program failed", "exit 1\n", "Firma", {}, "D:\\PROG\\dl\\dl skončil s chybou 1"},
        {"no program", "", "Firma", {}, "Nelze spustit D:\\PROG\\dl\\dl"},
        {"no firm, and no firm set for the newest orders", "printf x > dlh.rrr\n", "",
         {"RequestsFromOrders", "  holds RMXXX.DTA R", "PrintPlanVsOrdersReport"}, "", "NewestOrdersFirmPrefix=\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Calls.clear();
        Log.Log.clear();
        // The program of the previous case must go, or the case without one would start it.
        fs::remove(sales);
        if (*c.script) WriteScript(sales, c.script);
        WriteBytes(Start / "dlh.rrr", "");
        // Cases that must fail begin with an export already there; it must not be taken for the
        // result of this run. The others begin with an empty file, which the script has to fill.
        if (!*c.script || c.warning.size()) WriteBytes(Start / "dlh.rrr", "an old export");
        SetDataJob("ZAK1", c.firm);
        gJobCacheMode = -1;
        if (!c.settings.empty()) {
            WriteBytes(Root / "ravoro.conf", c.settings);
            ::setenv("RAVORO_SETTINGS", (Root / "ravoro.conf").c_str(), 1);
            ResetGlobalSettings();
            // The reset covers the global settings, so the user code is set again; OwnLocks()
            // looks for 01.
            gUserCode = "01";
        }
        Take(16).ExpectTop("fVyber");
        Take(17).ExpectTop("fVyber").Key(vkEscape);
        MenuROZP();
        EXPECT_EQ(Calls, c.calls);
        if (!c.warning.empty()) {
            // Twice, because both entries start the sales program and each has to report its
            // failure. The menu stays open after the first, as ExpectTop confirms.
            EXPECT_EQ(std::count(Log.Log.begin(), Log.Log.end(), "warning: " + Utf8ToCp1250(c.warning)), 2);
        }
        if (!c.settings.empty()) {
            ::unsetenv("RAVORO_SETTINGS");
            // The variable belongs to the whole process; the settings are read anew once it is
            // gone, so that this case's file does not reach later tests.
            ResetGlobalSettings();
            gUserCode = "01";
        }
    }
}

TEST_F(MenuChainsTest, TheHandlingMethodsEditorGetsEachPathAsOneArgumentAndIsWaitedFor) {
    WriteBytes(Start / "prog.adr", "D:\\MY PROG\\\r\n");
    ResetFolderCaches();
    fs::path arguments = Root / "arguments.txt";
    // The folder name holds a blank, so a path split into words would give more lines than
    // arguments expected. The script sleeps before it writes: if the menu did not wait for it, the
    // file would not be there yet when it is read.
    WriteScript(Root / "MY PROG" / "2" / "tesmow",
                "sleep 0.3\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments.string() + "'\n");
    Take(4).Key(vkEscape);
    MenuSROT();
    // The editor is given host paths, not the D: form of prog.adr, followed by 1 and 2 as
    // arguments of their own.
    EXPECT_EQ(ReadBytes(arguments), (Root / "MY PROG/dlib/zpnak.pol").string() + "\n" + (Data / "zpnak.dta").string() +
                                        "\n1\n2\n");
    EXPECT_TRUE(Log.Log.empty());
}
