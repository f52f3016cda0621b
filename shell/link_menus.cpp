// The menus of the price lists (SKCN), of the accounting entries made from stock documents
// (UCSKL) and of the link to the retail sales program (SKMOPR).
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "shell/menus.h"
#include "shell/text_menu.h"

namespace {

// Handed to the attaching, printing and editing routines alike, so that the three work on the same
// file.
constexpr const char* kEntryFile = "SKuc.dta";

// The retail menu's marks follow what waits: sales lines, generated documents, issues to post.
class tRetailMenu {
public:
    tRetailMenu();
    // The actions stored in Menu capture this, so a copied menu would still run and mark the
    // object it was copied from.
    tRetailMenu(const tRetailMenu&) = delete;
    tRetailMenu& operator=(const tRetailMenu&) = delete;
    void Run() { RunTextMenu(Menu); }

private:
    tTextMenu Menu;
    // Entry 4 is marked unless the data folder's job parameter VYDEJKY reads SK. The parameter is
    // read at each call, so CreateIssues calls this again after new issues may have changed it.
    void MarkPosting() { Menu.Mark(4, GetJobParamIn(DataPath(""), "VYDEJKY") != "SK"); }
    void CreateIssues();
    void DeliveryNote(int entry, const char* job);
    void PostIssues();
};

tRetailMenu::tRetailMenu() {
    Menu = {" Propojení s maloobchodem "_cp,
            {
                MenuLine(" Vytvoření výdejek z prodejů "_utf8, [this] { CreateIssues(); }),
                MenuLine(" Dodací list z vytvořených výdejek"_utf8, [this] { DeliveryNote(2, "MPV"); }),
                MenuLine(" Dodací list z příjemek "_utf8, [this] { DeliveryNote(3, "MPP"); }),
                MenuLine(" Zápis výdejek z MO do skladu "_utf8, [this] { PostIssues(); }),
            }};
    Menu.Help = MenuHelp("sk\\skob", {"Vytvoření výdejek"_cp, "Dodací list z vytvořených výdejek"_cp,
                                      "Dodací list z příjemek"_cp, "Zápis výdejek"_cp});
    Menu.ChecksItemFileAfterPick = true;
    // Only a negative length marks the entry: a file that exists but is empty has length 0 and
    // leaves it unmarked. The same holds for entry 2 below.
    Menu.Mark(1, FileLength(DataPath("ob09.wrk")) < 0);
    Menu.Mark(2, FileLength(DataPath("skn1h.000")) < 0);
    MarkPosting();
}

// When the routine has returned, entry 1 is marked and entry 2, the delivery note from the issues,
// is freed. If the chain is not available, nothing runs and the marks stay as they were.
void tRetailMenu::CreateIssues() {
    if (!ChainAvailable(Menu.Entries[0].Caption, {bool(ShellRoutines().CreateIssuesFromSales)})) return;
    {
        // The inner block limits the retail mode to the routine; it is over before the marks are
        // set.
        tModeOn retail(gRetailMode);
        ShellRoutines().CreateIssuesFromSales();
    }
    Menu.Mark(1, true);
    Menu.Mark(2, false);
    MarkPosting();
}

// Serves entries 2 and 3, which differ only in the job. The entry number counts from 1, as in
// Mark, so entry 3 takes its caption from Entries[2].
void tRetailMenu::DeliveryNote(int entry, const char* job) {
    if (!ChainAvailable(Menu.Entries[static_cast<std::size_t>(entry - 1)].Caption,
                        {bool(ShellRoutines().LaunchDeliveryNotes)}))
        return;
    tModeOn retail(gRetailMode);
    // The launched routine takes no argument, so the job must be in this global before the call.
    // It is not reset afterwards.
    gDeliveryJob = job;
    ShellRoutines().LaunchDeliveryNotes();
}

void tRetailMenu::PostIssues() {
    if (!ChainAvailable(Menu.Entries[3].Caption, {bool(ShellRoutines().AddGeneratedIssuesToStock)})) return;
    {
        tModeOn retail(gRetailMode);
        ShellRoutines().AddGeneratedIssuesToStock();
    }
    // Entry 3 is left out: its delivery note is made from receipts and does not depend on the
    // issues just posted.
    for (int entry : {1, 2, 4}) Menu.Mark(entry, true);
}

// Holds the store lock for as long as the entries are being made; the local object gives it up on
// return. The table entry is not tested here because MenuUCSKL offers this function only when the
// entry is filled.
void CreateAccountingEntries() {
    tFileLock store(DataPath("SKxxx.DTA"), "W");
    ShellRoutines().CreateAccountingEntries();
}

}  // namespace

// Four entries share MaintainPriceLists, and the bound argument, "1" to "4", tells it which job to
// do. The numbers follow the routine and not the menu's order: "4" belongs to the last line.
void MenuSKCN() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Ceníky"_cp,
                   {
                       MenuLine(" Aktualizace ceníků "_utf8, r.DatedPriceLists),
                       MenuLine(" Duplikace ceníku"_utf8, WithArgument(r.MaintainPriceLists, "1")),
                       MenuLine(" Změna prodejních cen vybraných položek "_utf8, WithArgument(r.MaintainPriceLists, "2")),
                       MenuLine(" Změna prodejních cen zadané položky ve všech skladech "_utf8,
                            WithArgument(r.MaintainPriceLists, "3")),
                       MenuLine(" Opis ceníku"_utf8, r.PrintPriceList),
                       MenuLine(" Import ceníků z Excelu (.csv) Brovalt"_utf8, r.ImportCsvPriceLists),
                       MenuLine(" Import ceníků z Excelu (.csv) Tavnier"_utf8, r.ImportTavnierPriceList),
                       MenuLine(" Změna skladových cen vybraných položek"_utf8, WithArgument(r.MaintainPriceLists, "4")),
                   }};
    menu.Help = MenuHelp("\\sk\\skcn", {"Aktualizace", "Duplikace", "Duplikace", "Duplikace", "Opis"});
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}

void MenuUCSKL() {
    const tShellRoutines& r = ShellRoutines();
    // The marks are set once: who holds the accounting files is told before the menu shows.
    char attach = ' ', edit = ' ';
    // A holder of UC01.DTA blocks only the attaching. A holder of SKUC.DTA, tested next, marks
    // creating, attaching and editing, while the listing keeps its mark 0 in either case.
    if (!LockHolder(DataPath("uc01.dta")).empty()) {
        attach = '-';
        Messages().ShowMessage("Někdo opravuje účetnictví (UC01.DTA)"_cp);
    }
    if (!LockHolder(DataPath("skuc.dta")).empty()) {
        attach = edit = '-';
        Messages().ShowMessage("Někdo opravuje účetnictví ze skladu (SKUC.DTA)"_cp);
    }
    // The first entry passes nullptr when its routine is missing, so that MenuLine gets an empty
    // action as it does for the others. The wrapper itself is never empty and would hide the gap.
    tTextMenu menu{" Účetnictví ze skladů"_cp,
                   {
                       MenuLine("Vytvoření účetních předpisů "_utf8, r.CreateAccountingEntries ? CreateAccountingEntries : nullptr,
                            edit),
                       MenuLine("Připojení účetních předpisů "_utf8, WithArgument(r.AttachEntries, kEntryFile), attach),
                       MenuLine(" Opis nepřipojených účetních předpisů "_utf8, WithArgument(r.PrintEntries, kEntryFile), 0),
                       MenuLine("Opravy nepřipojených účetních předpisů "_utf8, WithArgument(r.EditUnattachedEntries, kEntryFile),
                            edit),
                   }};
    menu.Help = MenuHelp("\\sk\\sk", std::vector<std::string>(4, "Účetnictví"_cp));
    menu.ChecksItemFileAfterPick = true;
    RunTextMenu(menu);
}

// The menu object is built anew at each opening, so its marks start from the files as they are
// then.
void MenuSKMOPR() {
    tRetailMenu menu;
    menu.Run();
}
