#pragma once
// TfKonsig "QUARN": the file exchange of the consignment store that one installation keeps for
// the supplier QUARN and the partner RUDEX, on text files in four exchange folders.
//   - Receive: the supplier's delivery-note files; the RUDEX lines enter the store (a receipt
//     document each, and the store file of the received file's name), the QUARN lines are
//     dropped, the others go to invoicing ("\d2\sorfa.txt").
//   - Issue: the delivery notes the partner's issue list names leave the store (an issue
//     document each) for the invoicing folder; the store file keeps the rest.
//   - Invoicing: the report "Rudex" of the invoicing folder's lines, which are then consumed.
// Each received file and each store file is one exchange run (documents/exchange_run.h): the own
// documents, items and warehouse state and the outside files it rebuilds or consumes change
// together or not at all, and a crash is finished by the next start or document entry. A
// listed file is used only when its name is the plain name of a regular file; the run names the
// others and leaves them alone.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <set>
#include <string>
#include <vector>

// One exchange folder of "par\sklad.par": the folder text (blanks removed, ending in "\"; ""
// while it is not set) with its button and the list of its files.
struct tKonsigFolder {
    const char* Key;
    const char* PickerTitle;
    tButton* Button;
    tListBox* List;
    std::string Folder;
    std::vector<std::string> Names;  // as listed, sorted; bad names included
};

class TfKonsig : public tForm {
public:
    TfKonsig();

    tLabel lPrij{this, "lPrij"}, lKons{this, "lKons"}, lVydej{this, "lVydej"}, lFakt{this, "lFakt"};
    tButton bPrij{this, "bPrij"}, bKons{this, "bKons"}, bVydej{this, "bVydej"}, bFakt{this, "bFakt"};
    tListBox lbPrij{this, "lbPrij"}, lbKons{this, "lbKons"}, lbVydej{this, "lbVydej"}, lbFakt{this, "lbFakt"};
    tButton bPrijRun{this, "bPrijRun"}, bPrijmRun{this, "bPrijmRun"}, bVydejRun{this, "bVydejRun"},
        bFaktRun{this, "bFaktRun"};
    tKonsigFolder Prijate, Konsig, Vydej, Fakturaci;

    void FormActivate();
    void bPrijClick() { PickExchangeFolder(Prijate); }
    void bKonsClick() { PickExchangeFolder(Konsig); }
    void bVydejClick() { PickExchangeFolder(Vydej); }
    void bFaktClick() { PickExchangeFolder(Fakturaci); }
    void bPrijRunClick();
    void bVydejRunClick();
    void bFaktRunClick();
    void ZjistiPrij() { ListFolder(Prijate); }
    void ZjistiKons() { ListFolder(Konsig); }
    void ZjistiVydej() { ListFolder(Vydej); }
    void ZjistiFakt() { ListFolder(Fakturaci); }

    // One exchange run, the user asked for the first number before it: the receipts of a
    // received file's RUDEX lines, its lines added to the store file and to "\d2\sorfa.txt",
    // the file consumed; or the issues of a store file's issued lines, those lines added to the
    // invoicing file, the store file keeping the rest, and consumedList (the partner's issue
    // list, '' to keep it) consumed with it. False when the run was refused or cancelled;
    // nothing then changed.
    bool CreateConsignmentReceipts(const std::string& fileName);
    bool CreateConsignmentIssues(const std::string& fileName, const std::string& consumedList);
    // Whether the issue list read by the issue run names the delivery note.
    bool IsDeliveryNoteIssued(const std::string& number) const;

private:
    bool Activated = false;
    std::set<std::string> IssuedNotes;
    std::string ReceivedCopies, StoreCopies;  // the dated folders of the run

    void PickExchangeFolder(tKonsigFolder& folder);
    void ListFolder(tKonsigFolder& folder);
    void ListAll();
    void ViewListedFile(tKonsigFolder& folder);
    void ReadIssueList(const std::string& copy);
};

TfKonsig& fKonsig();
// The main form's consignment button: the window shown modally.
void ShowConsignmentStore();

// $VISUAL, else $EDITOR, split on blanks into a program and its arguments (no shell), with the
// host path as one more argument, run on this program's terminal until it ends. False when
// neither is set or the program could not start.
bool StartTextEditor(const std::string& hostPath);
