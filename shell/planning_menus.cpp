// The production-planning menu of ROZP and the material-sheet menu of ML. Both set gPickIndex
// back to the entry after most entries, so that Esc inside a register does not close the menu.
// The registers are opened under the planning lock, and the evaluation chains are run here.
#include "closing/period_files.h"
#include "framework/pick_list.h"
#include "framework/question_window.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "shell/menus.h"
#include "shell/outside_programs.h"
#include "shell/text_menu.h"

#include <optional>

namespace {

// Both the question who holds the planning files and the locks themselves use this one name, so
// PlanningFree and the tFileLock objects below speak of the same lock.
constexpr const char* kPlanningLock = "RMxxx.DTA";
constexpr const char* kPlanningMenusStoreLock = "SKxxx.DTA";
// Counted from 1, as Mark counts, while Menu.Entries counts from 0. A line inserted above it in
// the table shifts this number, the numbers in the constructor's marks and the Entries[20] of the
// season switch.
constexpr int kPostEntry = 10;  // the entry that posts an evaluation's documents

// The job parameters of the data folder, such as VYDEJKY, PL20 and SKLETNOR. They are read with an
// explicit folder, unlike NORMY or ZAK1, which go through GetJobParam; the two must not be
// swapped.
std::string DataJob(const std::string& key) { return GetJobParamIn(DataPath(""), key); }
void SetDataJob(const std::string& key, const std::string& value) { SetJobParamIn(DataPath(""), key, value); }
// The chains pass their results on in work files, and a file of length 0 counts as no result. This
// is how a step learns that the one before it gave nothing.
bool HasBytes(const char* file) { return FileLength(DataPath(file)) >= 1; }

// False after telling the user who holds the planning files.
bool PlanningFree(const std::string& refusal) {
    // This only asks and takes no lock; the caller takes it afterwards with a tFileLock. An empty
    // holder means that the files are free.
    std::string holder = LockHolder(DataPath(kPlanningLock));
    if (holder.empty()) return true;
    // refusal arrives in UTF-8 with its leading blank and is converted here, while the rest of the
    // message is already in the code page. Passing a converted text would convert it twice.
    ShowWarning("V rozpisech právě aktualizuje uživatel "_cp + holder + Utf8ToCp1250(refusal));
    return false;
}

bool StoreFree() {
    std::string holder = LockHolder(DataPath(kPlanningMenusStoreLock));
    if (holder.empty()) return true;
    ShowWarning("Ve skladech pracuje "_cp + holder + " -> nelze provést"_cp);
    return false;
}

// Called before a new evaluation or selection. The length of =plrpr.wrk later tells whether
// receipts were selected, so a file left by an earlier run would pass for a new selection.
void DeleteEvaluationFiles() {
    for (const char* file : {"=rmukpr.wrk", "=plhpr.wrk", "=plrpr.wrk"}) DeleteFiles(DataPath(file));
}

void DeleteWaitingSet() {
    DeleteFiles(DataPath("skn1h.000"));
    DeleteFiles(DataPath("skn1r.000"));
}

// The switch caption of the season in force.
std::string SeasonCaption() {
    // An empty SKLETNOR means the winter norms and any other value the summer ones; SwitchSeason
    // writes A for summer.
    return DataJob("SKLETNOR").empty() ? " Přepínač zimní-letní normy - nyní platí ZIMNÍ"_cp
                                       : " Přepínač zimní-letní normy - nyní platí LETNÍ"_cp;
}

// Entry k of both menus shows topic k.
tDialogCallback PlanningHelp() {
    return MenuHelp("\\sk\\rm", {"Aktualizace norem", "Aktualizace plánů"_cp, "Složené plány"_cp,
                                     "Aktualizace požadavků"_cp, "Opis norem", "Opis plánů"_cp,
                                     "Opis složených plánů"_cp, "Rozpis podle", "Vyhodnocení"_cp,
                                     "Zápis výdeje"_cp, "Přehled použití"_cp, "Přehled použití"_cp, "Dodací"_cp});
}

// Holds the open menu together with the chains its lines start, so that a chain can change marks
// and captions while the menu is running. The lines capture this, which is why the object may not
// be copied: a copy's lines would go on working on the first object.
class tPlanningMenu {
public:
    tPlanningMenu();
    tPlanningMenu(const tPlanningMenu&) = delete;
    tPlanningMenu& operator=(const tPlanningMenu&) = delete;
    void Run() { RunTextMenu(Menu); }

private:
    tTextMenu Menu;

    void Register(int entry, const char* refusal);
    std::optional<bool> AskProjection();
    bool BreakDownPlan(const std::string& mode);
    void EvaluatePlan();
    void EvaluateFromReceipts();
    void PostEvaluation();
    void WhereUsed(const tShellAction& print);
    void DeliveryNote();
    void PlansFromRequests();
    void RequestsFromOrders();
    void PlanAgainstOrders();
    void ProductionAgainstPlan();
    void SwitchSeason();
};

tPlanningMenu::tPlanningMenu() {
    const tShellRoutines& r = ShellRoutines();
    // Mark 0: the caption's leading blank is its mark. keep: gPickIndex back to the entry.
    auto line = [](const char* caption, char mark, tShellAction run, bool keep) {
        return tMenuEntry{Utf8ToCp1250(caption), mark, std::move(run), false, keep};
    };
    // Turns a method without parameters into a menu action bound to this object. The action is
    // valid only as long as the object lives, which MenuROZP ensures by keeping it until Run
    // returns.
    auto chain = [this](void (tPlanningMenu::*step)()) { return [this, step] { (this->*step)(); }; };
    Menu = {" Rozpisy ",
            {
                line("Aktualizace norem spotřeby"_utf8, ' ', [this] { Register(1, " nelze aktualizovat normy"); }, true),
                line("Aktualizace plánů výroby"_utf8, ' ', [this] { Register(2, " nelze aktualizovat plány"_utf8); }, true),
                line("Aktualizce složených plánů"_utf8, ' ', [this] { Register(3, " nelze aktualizovat složené plány"_utf8); },
                     true),
                line("Aktualizace požadavků na výrobu"_utf8, ' ', r.OpenRequestRegister, true),
                line(" Opis norem spotřeby na výrobky (SKML!)"_utf8, 0, WithArgument(r.PrintNormsReport, ""), true),
                line(" Opis plánů výroby"_utf8, 0, WithArgument(r.PrintPlansReport, ""), true),
                line("Opis složených plánů výroby"_utf8, ' ', WithArgument(r.PrintCompositePlansReport, ""), true),
                line(" Rozpis podle zadaného plánu"_utf8, 0, WithArgument(r.PrintNormsReport, "ROZP000000"), true),
                line(" VYHODNOCENÍ PLÁNU VÝROBY"_utf8, 0, chain(&tPlanningMenu::EvaluatePlan), false),
                line("ZÁPIS VÝDEJE Z VYHODNOCENÍ PLÁNU DO SKLADU"_utf8, ' ', chain(&tPlanningMenu::PostEvaluation), false),
                line(" Přehled použití položek ve výrobcích [1]"_utf8, 0,
                     [this] { WhereUsed(ShellRoutines().PrintWhereUsedReport); }, true),
                line(" Přehled použití položek ve výrobcích [2]"_utf8, 0,
                     [this] { WhereUsed(ShellRoutines().PrintWhereUsedNamesReport); }, true),
                line(" Dodací list z posledního vyhodnocení plánu"_utf8, 0, chain(&tPlanningMenu::DeliveryNote), true),
                line("Aktualizace pracovního kalendáře"_utf8, ' ', r.WorkingDayCalendar, true),
                line("Vytvoření plánů z požadavků na výrobu"_utf8, ' ', chain(&tPlanningMenu::PlansFromRequests), true),
                line("Promítnutí objednávek na výrobky do požadavků na výrobu"_utf8, ' ',
                     chain(&tPlanningMenu::RequestsFromOrders), true),
                line("Porovnání plánu s objednávkami materiálu"_utf8, ' ', chain(&tPlanningMenu::PlanAgainstOrders), true),
                line(" Porovnání aktuálních norem s archivem"_utf8, 0, r.CompareNormsWithArchive, true),
                line(" VYHODNOCENÍ PLÁNU VÝROBY Z PŘÍJEMEK"_utf8, 0, chain(&tPlanningMenu::EvaluateFromReceipts), false),
                line(" Porovnání produkce s plánem"_utf8, 0, chain(&tPlanningMenu::ProductionAgainstPlan), false),
                line("", ' ', chain(&tPlanningMenu::SwitchSeason), false),
            }};
    // The last line is built without a caption because its text depends on the season.
    // SeasonCaption returns text already in the code page, so it is assigned directly and does not
    // go through line, which would convert it again.
    Menu.Entries[20].Caption = SeasonCaption();
    Menu.Column = 15;
    Menu.Row = 6;
    Menu.ChecksItemFileAfterPick = true;
    Menu.Help = PlanningHelp();
    bool readOnly = ReadOnlyUser();
    // True withholds the entry. With gCustBrova set, the norms also need a non-empty NORMY: a user
    // with write access but without it loses entry 1 and still keeps entries 2 to 4. PREPINAC does
    // the same for the season switch, entry 21.
    Menu.Mark(1, readOnly || (gCustBrova && GetJobParam("NORMY").empty()));
    for (int entry : {2, 3, 4, 14, 15, 16}) Menu.Mark(entry, readOnly);
    // Posting is offered at once when VYDEJKY still says RM from an earlier evaluation, so
    // documents made in one opening of the menu can be posted in a later one.
    Menu.Mark(kPostEntry, DataJob("VYDEJKY") != "RM");
    Menu.Mark(21, readOnly || (gCustBrova && GetJobParam("PREPINAC").empty()));
}

// The norms (entry 1), plans (2) or composite plans (3) opened for editing under the planning
// lock, and sorted after.
void tPlanningMenu::Register(int entry, const char* refusal) {
    const tShellRoutines& r = ShellRoutines();
    // Any number other than 1 and 2 falls through to the composite plans, so a further register
    // needs its own case here and in the sort below.
    const tShellAction& open = entry == 1 ? r.OpenNormRegister : entry == 2 ? r.OpenPlanRegister : r.OpenCompositePlanRegister;
    const tShellAction& sort = entry == 1 ? r.SortNorms : entry == 2 ? r.AppendAndSortPlans : r.SortCompositePlans;
    bool plans = entry == 3;  // the composite plans append to the plans when PL20 says so
    // Checked before the lock is taken, so nothing is opened that could not be sorted afterwards.
    // AppendAndSortPlans is demanded only for entry 3; for 1 and 2 the third condition is true by
    // itself.
    if (!ChainAvailable(Menu.Entries[static_cast<std::size_t>(entry - 1)].Caption,
                        {bool(open), bool(sort), !plans || bool(r.AppendAndSortPlans)}))
        return;
    if (!PlanningFree(refusal)) return;
    // Held until the method returns, so that nobody else gets the files under this lock between
    // the editing, the sorting and the appending of the composite plans.
    tFileLock planning(DataPath(kPlanningLock), "W");
    open();
    sort();
    if (plans && !DataJob("PL20").empty()) r.AppendAndSortPlans();
}

// The first question of the evaluations: whether its documents go into stock. Nothing when the
// store is busy or a posting crashed; the menu is then left.
std::optional<bool> tPlanningMenu::AskProjection() {
    // The result has three states: false for an evaluation without posting, true when posting may
    // follow, and nothing when the chain must stop. Callers test the optional first and its value
    // later; taking one for the other would treat a plain no as a stop.
    bool projected = AskYesNo(10, 10, "Bude se plán po vyhodnocení promítat do skladu ?"_cp);
    if (!projected) return false;
    bool free = StoreFree();
    // An interrupted posting is recovered before PostingGuardPasses is asked, so the guard judges
    // the state after the recovery. With a busy store neither is done. A missing recovery routine
    // is passed over, and the guard then decides alone.
    if (free && ShellRoutines().RecoverInterruptedPosting) ShellRoutines().RecoverInterruptedPosting();
    if (!free || !PostingGuardPasses(true)) {
        LeaveTextMenu();
        return std::nullopt;
    }
    return true;
}

// The plan broken down into materials and compared with a copy of the item file taken while
// nobody writes it. False, and the menu left, when the plan broke down into nothing.
bool tPlanningMenu::BreakDownPlan(const std::string& mode) {
    const tShellRoutines& r = ShellRoutines();
    {
        // The inner block ends the read lock as soon as the copy is made, so the breakdown and the
        // report that follow do not keep others from the item file.
        tFileLock items(DataPath("sk03.dta"), "R");
        // AppendFile adds to the end of its target, so the old copy has to go first; otherwise the
        // items of the last run would stand before the new ones.
        DeleteFiles(DataPath("=sk03ro.wrk"));
        AppendFile(DataPath("sk03.dta"), DataPath("=sk03ro.wrk"));
    }
    // Deleted before the plan is broken down, because its length is tested afterwards to decide
    // whether the stock copy gets additions. A file from an earlier run would add its own
    // quantities.
    DeleteFiles(DataPath("=rm03od.wrk"));
    r.ExplodePlan(mode);
    if (!HasBytes("=rm03.wrk")) {
        LeaveTextMenu();
        return false;
    }
    if (HasBytes("=rm03od.wrk")) r.AddBreakdownToStockCopy();
    r.SortBreakdownByItem();
    r.PrintPlanVsStockReport();
    return true;
}

// Breaks the plan down, makes the issue documents and then, as the answers go, a delivery note and
// receipts. VYDEJKY carries the state between the steps: this menu only reads or clears it, and RM
// means that issues are waiting to be posted. Each step that fails or yields nothing ends the
// chain and leaves the menu.
void tPlanningMenu::EvaluatePlan() {
    const tShellRoutines& r = ShellRoutines();
    // Every routine the chain might need is asked for at the start, even those behind later
    // questions, so that it does not break off halfway with files already deleted.
    if (!ChainAvailable(" VYHODNOCENÍ PLÁNU VÝROBY"_cp,
                        {bool(r.ExplodePlan), bool(r.AddBreakdownToStockCopy), bool(r.SortBreakdownByItem),
                         bool(r.PrintPlanVsStockReport), bool(r.CreateIssuesFromPlanEvaluation),
                         bool(r.LaunchDeliveryNotes), bool(r.CollectPlanReceiptLines),
                         bool(r.CollectProductionReceiptLines), bool(r.GenerateReceiptIssueDocuments),
                         bool(r.PrintGeneratedDocuments)}))
        return;
    std::optional<bool> projected = AskProjection();
    if (!projected) return;
    DeleteEvaluationFiles();
    if (!BreakDownPlan("")) return;
    DeleteWaitingSet();
    // Posting is withheld before new issues are made and is given back only on the last line. An
    // early return in between therefore leaves the entry withheld.
    Menu.Mark(kPostEntry, true);
    if (!r.CreateIssuesFromPlanEvaluation()) return LeaveTextMenu();
    // Without projection the issues serve only the delivery note, so they are removed after it and
    // not before. Clearing VYDEJKY also settles the rest: the answer no makes both tests for RM
    // below fail, no receipts are offered and entry 10 stays withheld.
    if (!*projected) {
        SetDataJob("VYDEJKY", "");
        if (AskYesNo(10, 10, "Přejete si udělat dodací list z vyhodnocení plánu"_cp)) DeliveryNote();
        DeleteWaitingSet();
    }
    if (DataJob("VYDEJKY") == "RM" && AskYesNo(10, 10, "Přejete si udělat příjemky z vyhodnocení plánu"_cp)) {
        // The store is locked only with average prices. The optional lets the lock be taken under
        // a condition and still last to the end of this block, through the collecting, generating
        // and printing, and be released on each early return.
        std::optional<tFileLock> store;
        if (gAveragePrices) store.emplace(DataPath(kPlanningMenusStoreLock), "W");
        // The second collection runs only if the first succeeded. Both must come before the test
        // of =rm09.wrk, whose emptiness is taken to mean a plan of zero quantities.
        if (!r.CollectPlanReceiptLines() || !r.CollectProductionReceiptLines(0)) return LeaveTextMenu();
        if (!HasBytes("=rm09.wrk")) {
            ShowWarning("Nulový plán -> nelze vytvořit příjemky"_cp);
            return LeaveTextMenu();
        }
        if (!r.GenerateReceiptIssueDocuments()) return LeaveTextMenu();
        r.PrintGeneratedDocuments();
    }
    if (DataJob("VYDEJKY") == "RM") Menu.Mark(kPostEntry, false);
}

// The same evaluation as EvaluatePlan, but the plan comes from selected receipts, which
// BreakDownPlan is told by PR. It offers neither a delivery note nor receipts; VYDEJKY and entry
// 10 follow the same rules.
void tPlanningMenu::EvaluateFromReceipts() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(" VYHODNOCENÍ PLÁNU VÝROBY Z PŘÍJEMEK"_cp,
                        {bool(r.SelectReceiptsForEvaluation), bool(r.ExplodePlan), bool(r.AddBreakdownToStockCopy),
                         bool(r.SortBreakdownByItem), bool(r.PrintPlanVsStockReport),
                         bool(r.CreateIssuesFromPlanEvaluation)}))
        return;
    std::optional<bool> projected = AskProjection();
    if (!projected) return;
    DeleteEvaluationFiles();
    r.SelectReceiptsForEvaluation("");
    // The file was deleted just above, so bytes in it can only come from this selection. An empty
    // one means there is nothing to evaluate.
    if (!HasBytes("=plrpr.wrk")) return LeaveTextMenu();
    if (!BreakDownPlan("PR")) return;
    Menu.Mark(kPostEntry, true);
    if (!r.CreateIssuesFromPlanEvaluation()) return LeaveTextMenu();
    if (!*projected) SetDataJob("VYDEJKY", "");
    if (DataJob("VYDEJKY") == "RM") Menu.Mark(kPostEntry, false);
}

void tPlanningMenu::PostEvaluation() {
    if (!ChainAvailable("ZÁPIS VÝDEJE Z VYHODNOCENÍ PLÁNU DO SKLADU"_cp, {bool(ShellRoutines().PostGeneratedDocuments)}))
        return;
    if (!StoreFree()) return LeaveTextMenu();
    // The posting goes with the current closing, whatever closing was selected for the overviews.
    // The selection is not put back afterwards.
    gSelectedClosingNo = gCurrentClosingNo;
    {
        // Both locks are held for the whole posting, since it works from the planning files into
        // the store. The block releases them before the menu is touched, the planning lock first,
        // as locals are destroyed in reverse order.
        tFileLock store(DataPath(kPlanningMenusStoreLock), "W");
        tFileLock planning(DataPath(kPlanningLock), "W");
        ShellRoutines().PostGeneratedDocuments("ROZP");
    }
    // Withheld once the posting has run, so that picking the entry again does not post the same
    // documents a second time.
    Menu.Mark(kPostEntry, true);
}

// Entries 11 and 12 share this chain and differ only in the report passed as print. The user
// selects items, the norm rows are sorted by item, and the report then matches the two; an empty
// selection leaves the menu without sorting.
void tPlanningMenu::WhereUsed(const tShellAction& print) {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(" Přehled použití položek ve výrobcích"_cp,
                        {bool(r.SelectItemsForListings), bool(r.SortNormRowsByItem), bool(print)}))
        return;
    r.SelectItemsForListings();
    if (!HasBytes("=sk03v.wrk")) return LeaveTextMenu();
    r.SortNormRowsByItem();
    print();
}

void tPlanningMenu::DeliveryNote() {
    if (!ChainAvailable(" Dodací list z posledního vyhodnocení plánu"_cp, {bool(ShellRoutines().LaunchDeliveryNotes)}))
        return;
    // The mode lasts as long as this local, so it has to be declared before the launch and stay in
    // the same scope. gDeliveryJob, by contrast, keeps its value after the return. EvaluatePlan
    // calls this method too, while its waiting set still exists.
    tModeOn planEvaluation(gPlanEvalMode);
    gDeliveryJob = "ROZ";
    ShellRoutines().LaunchDeliveryNotes();
}

void tPlanningMenu::PlansFromRequests() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable("Vytvoření plánů z požadavků na výrobu"_cp,
                        {bool(r.CreatePlansFromRequests), bool(r.AppendAndSortPlans), bool(r.MarkRequestsPlanned)}))
        return;
    if (!PlanningFree(" nelze vytvořit plány"_utf8)) return LeaveTextMenu();
    tFileLock planning(DataPath(kPlanningLock), "W");
    r.CreatePlansFromRequests();
    // No plan came out of the requests, so nothing is appended or marked as planned. The earlier
    // evaluation stays valid, and the menu stays open.
    if (!HasBytes("=plhl.wrk")) return;
    // New plans make the last evaluation out of date: clearing VYDEJKY and withholding entry 10
    // keeps its issues from being posted. The requests are marked as planned only after the plans
    // have been appended.
    SetDataJob("VYDEJKY", "");
    Menu.Mark(kPostEntry, true);
    r.AppendAndSortPlans();
    r.MarkRequestsPlanned();
}

// The sales program exports the orders to =dlh.rrr. An export left by an earlier run must not be
// read again, so only a run that ended well counts.
bool OrdersExported() {
    // The length is looked at only after the program ended with status 0. A good run that exported
    // no orders also gives false, and the callers then return without a message of their own.
    return RunSuiteProgram(ProgPath("\\dl\\dl"), {"PNAV"}, false) && HasBytes("=dlh.rrr");
}

void tPlanningMenu::RequestsFromOrders() {
    const tShellRoutines& r = ShellRoutines();
    // Both variants are asked for, although only one will run, because the choice between them is
    // made only after the sales program has been run.
    if (!ChainAvailable("Promítnutí objednávek na výrobky do požadavků na výrobu"_cp,
                        {bool(r.RequestsFromOrders), bool(r.RequestsFromOrdersNewFirst)}))
        return;
    if (!OrdersExported()) return;
    tFileLock planning(DataPath(kPlanningLock), "R");
    // ZAK1 is compared by its first three characters, without regard to case: a ZAK1 of abc-1
    // gives ABC and matches a setting of abc. A setting longer than three characters can never
    // match. The test for an empty setting matters because an empty ZAK1 would otherwise equal it.
    std::string prefix = UpperCz(InstallationSetting("NewestOrdersFirmPrefix", "VKT"));
    // An empty setting names no firm.
    if (!prefix.empty() && UpperCz(GetJobParam("ZAK1")).substr(0, 3) == prefix) r.RequestsFromOrdersNewFirst();
    else r.RequestsFromOrders();
}

void tPlanningMenu::PlanAgainstOrders() {
    // Asked before the export, so that the sales program is not started for a report that cannot
    // be printed.
    if (!ChainAvailable("Porovnání plánu s objednávkami materiálu"_cp, {bool(ShellRoutines().PrintPlanVsOrdersReport)}))
        return;
    if (OrdersExported()) ShellRoutines().PrintPlanVsOrdersReport();
}

// The report is printed whatever the selection gave. The test of =plrpr.wrk comes last and decides
// only whether the menu stays open; the old file was deleted first, so it speaks of this run.
void tPlanningMenu::ProductionAgainstPlan() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(" Porovnání produkce s plánem"_cp,
                        {bool(r.SelectReceiptsForEvaluation), bool(r.PrintProductionVsPlanReport)}))
        return;
    DeleteEvaluationFiles();
    r.SelectReceiptsForEvaluation("P");
    r.PrintProductionVsPlanReport();
    if (!HasBytes("=plrpr.wrk")) LeaveTextMenu();
}

// summer is the season being switched to, not the one in force. With SKLETNOR empty it is true: A
// is stored, the main form shows the summer label, and the caption changes to match. The caption
// must be set last, since SeasonCaption reads the stored value back.
void tPlanningMenu::SwitchSeason() {
    bool summer = DataJob("SKLETNOR").empty();
    SetDataJob("SKLETNOR", summer ? "A" : "");
    MainFormControls().SetNormsLabel(summer ? "Letní normy"_cp : "Zimní normy"_cp);
    Menu.Entries[20].Caption = SeasonCaption();
}

// Norms made from the material sheets replace the norms: the planning lock as for the registers.
void NormsFromSheets() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable("Vytvoření norem spotřeby z ML"_cp, {bool(r.NormsFromMaterialSheets), bool(r.SortNorms)})) return;
    // A busy planning file closes the menu here, while Register only returns to it. The making and
    // the sorting then share one lock, so the norms are not open to others unsorted.
    if (!PlanningFree(" nelze aktualizovat normy")) return LeaveTextMenu();
    tFileLock planning(DataPath(kPlanningLock), "W");
    r.NormsFromMaterialSheets();
    r.SortNorms();
}

// Calls the register without testing it. MenuML puts this function into its table only when
// OpenSheetRegister is filled in and passes nullptr otherwise, so another caller would have to
// test first.
void MaterialSheets() {
    ShellRoutines().OpenSheetRegister();
    DeleteFiles(DataPath("ML01h.idx"));
}

// The turnover summary writes the export's request file only when it ran through; one left in
// its dialogs or refused leaves none, and the export then keeps the last zasoby.txt. The key is
// cleared after the summary, which takes it only once it runs: a refused summary would leave it
// for the next one.
void StockForCosting() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(" Export zásob pro VELM"_cp, {bool(r.RunTurnoverSummaryInterval), bool(r.ExportStockForCosting)}))
        return;
    DeleteFiles(DataPath(kCostingRequestFile));
    // The closing reports start the same interval summary from their third entry. The key is what
    // sets this run apart, so it must surround this one call only.
    SetJobParam("SKVELM", "A");
    r.RunTurnoverSummaryInterval();
    SetJobParam("SKVELM", "");
    r.ExportStockForCosting();
}

}  // namespace

// A new object for each opening, so the marks and the season caption are worked out again from the
// current job parameters.
void MenuROZP() {
    tPlanningMenu menu;
    menu.Run();
}

void MenuML() {
    const tShellRoutines& r = ShellRoutines();
    auto line = [](const char* caption, char mark, tShellAction run, bool keep) {
        return tMenuEntry{Utf8ToCp1250(caption), mark, std::move(run), false, keep};
    };
    // The minus withholds the two entries that change sheets or norms from a read-only user. The
    // reports and exports carry mark 0 and stay open to everybody.
    char editing = ReadOnlyUser() ? '-' : ' ';
    tTextMenu menu{" Materiálové listy "_cp,
                   {
                       line("Aktualizace materiálových listů"_utf8, editing, r.OpenSheetRegister ? MaterialSheets : nullptr, true),
                       line(" Opis materiálových listů"_utf8, 0, WithArgument(r.PrintMaterialSheetsReport, "0"), true),
                       line("Vytvoření norem spotřeby z ML"_utf8, editing, NormsFromSheets, false),
                       line(" Export materiálových listů pro VELM"_utf8, 0, r.ExportSheetsForCosting, true),
                       line(" Export zásob pro VELM"_utf8, 0, StockForCosting, true),
                       line(" Export zásob pro VELM II."_utf8, 0, RunsNothing, false),
                       line(" Budoucnost zásob výrobků"_utf8, 0, r.StockCoverOutlook, false),
                   }};
    menu.Column = 15;
    menu.Row = 6;
    menu.ChecksItemFileAfterPick = true;
    menu.Help = PlanningHelp();
    RunTextMenu(menu);
}
