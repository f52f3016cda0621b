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

tMenuEntry Line(const char* caption, tShellAction run, char mark = ' ') {
    return tMenuEntry{Utf8ToCp1250(caption), mark, std::move(run)};
}

constexpr const char* kEntryFile = "SKuc.dta";

// The retail menu's marks follow what waits: sales lines, generated documents, issues to post.
class tRetailMenu {
public:
    tRetailMenu();
    void Run() { RunTextMenu(Menu); }

private:
    tTextMenu Menu;
    void Mark(int entry, bool unavailable) { Menu.Entries[static_cast<std::size_t>(entry - 1)].Mark = unavailable ? '-' : ' '; }
    void MarkPosting() { Mark(4, GetJobParamIn(DataPath(""), "VYDEJKY") != "SK"); }
    void CreateIssues();
    void DeliveryNote(int entry, const char* job);
    void PostIssues();
};

tRetailMenu::tRetailMenu() {
    Menu = {" Propojení s maloobchodem "_cp,
            {
                Line(" Vytvoření výdejek z prodejů ", [this] { CreateIssues(); }),
                Line(" Dodací list z vytvořených výdejek", [this] { DeliveryNote(2, "MPV"); }),
                Line(" Dodací list z příjemek ", [this] { DeliveryNote(3, "MPP"); }),
                Line(" Zápis výdejek z MO do skladu ", [this] { PostIssues(); }),
            }};
    Menu.Help = MenuHelp("sk\\skob", {"Vytvoření výdejek"_cp, "Dodací list z vytvořených výdejek"_cp,
                                      "Dodací list z příjemek"_cp, "Zápis výdejek"_cp});
    Menu.MinItemFileBytes = 1;
    Mark(1, FileLength(DataPath("ob09.wrk")) < 0);
    Mark(2, FileLength(DataPath("skn1h.000")) < 0);
    MarkPosting();
}

void tRetailMenu::CreateIssues() {
    if (!ChainAvailable(Menu.Entries[0].Caption, {bool(ShellRoutines().CreateIssuesFromSales)})) return;
    {
        tModeOn retail(gRetailMode);
        ShellRoutines().CreateIssuesFromSales();
    }
    Mark(1, true);
    Mark(2, false);
    MarkPosting();
}

void tRetailMenu::DeliveryNote(int entry, const char* job) {
    if (!ChainAvailable(Menu.Entries[static_cast<std::size_t>(entry - 1)].Caption,
                        {bool(ShellRoutines().LaunchDeliveryNotes)}))
        return;
    tModeOn retail(gRetailMode);
    gDeliveryJob = job;
    ShellRoutines().LaunchDeliveryNotes();
}

void tRetailMenu::PostIssues() {
    if (!ChainAvailable(Menu.Entries[3].Caption, {bool(ShellRoutines().AddGeneratedIssuesToStock)})) return;
    {
        tModeOn retail(gRetailMode);
        ShellRoutines().AddGeneratedIssuesToStock();
    }
    for (int entry : {1, 2, 4}) Mark(entry, true);
}

void CreateAccountingEntries() {
    tFileLock store(DataPath("SKxxx.DTA"), "W");
    ShellRoutines().CreateAccountingEntries();
}

}  // namespace

void MenuSKCN() {
    const tShellRoutines& r = ShellRoutines();
    tTextMenu menu{" Ceníky"_cp,
                   {
                       Line(" Aktualizace ceníků ", r.DatedPriceLists),
                       Line(" Duplikace ceníku", WithArgument(r.MaintainPriceLists, "1")),
                       Line(" Změna prodejních cen vybraných položek ", WithArgument(r.MaintainPriceLists, "2")),
                       Line(" Změna prodejních cen zadané položky ve všech skladech ",
                            WithArgument(r.MaintainPriceLists, "3")),
                       Line(" Opis ceníku", r.PrintPriceList),
                       Line(" Import ceníků z Excelu (.csv) Brovalt", r.ImportCsvPriceLists),
                       Line(" Import ceníků z Excelu (.csv) Tavnier", r.ImportTavnierPriceList),
                       Line(" Změna skladových cen vybraných položek", WithArgument(r.MaintainPriceLists, "4")),
                   }};
    menu.Help = MenuHelp("\\sk\\skcn", {"Aktualizace", "Duplikace", "Duplikace", "Duplikace", "Opis"});
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}

void MenuUCSKL() {
    const tShellRoutines& r = ShellRoutines();
    // The marks are set once: who holds the accounting files is told before the menu shows.
    char attach = ' ', edit = ' ';
    if (!LockHolder(DataPath("uc01.dta")).empty()) {
        attach = '-';
        Messages().ShowMessage("Někdo opravuje účetnictví (UC01.DTA)"_cp);
    }
    if (!LockHolder(DataPath("skuc.dta")).empty()) {
        attach = edit = '-';
        Messages().ShowMessage("Někdo opravuje účetnictví ze skladu (SKUC.DTA)"_cp);
    }
    tTextMenu menu{" Účetnictví ze skladů"_cp,
                   {
                       Line("Vytvoření účetních předpisů ", r.CreateAccountingEntries ? CreateAccountingEntries : nullptr,
                            edit),
                       Line("Připojení účetních předpisů ", WithArgument(r.AttachEntries, kEntryFile), attach),
                       Line(" Opis nepřipojených účetních předpisů ", WithArgument(r.PrintEntries, kEntryFile), 0),
                       Line("Opravy nepřipojených účetních předpisů ", WithArgument(r.EditUnattachedEntries, kEntryFile),
                            edit),
                   }};
    menu.Help = MenuHelp("\\sk\\sk", std::vector<std::string>(4, "Účetnictví"_cp));
    menu.MinItemFileBytes = 1;
    RunTextMenu(menu);
}

void MenuSKMOPR() {
    tRetailMenu menu;
    menu.Run();
}
