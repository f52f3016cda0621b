#pragma once
// TfGlobKop, the copy engine's window ("Kopie dat ORVENA"): StartCopy copies a set into the
// next copy folder of its copy root, StartRestore lists the copies of the root and restores
// the one chosen. Every run is synchronous; master.job COPYOK of the data folder tells the
// starter how it ended: empty = done, "S" = the user left or declined, "V" = a copy folder was
// deleted, "A" (the starter's) = broken off, or a copy made without some of its files.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <string>

class TfGlobKop : public tForm {
public:
    TfGlobKop();
    tLabel LabelID{this, "LabelID"};  // heading of the run
    tLabel Label3{this, "Label3"};    // status line of the restore
    tLabel Label2{this, "Label2"};    // the file being copied
    tListBox ListBox1{this, "ListBox1"};
    std::string SetCode = "ORVENA";
    char Drive = 'C';

    // Lists the copies of the root, the last made selected; true when one was chosen (Enter).
    bool ChooseCopy(const std::string& copyRoot, std::string& number);

private:
    std::string Root;
    void ListCopies();
    void DeleteSelectedCopy();
};
TfGlobKop& fGlobKop();

// How a copy's start went: it ran (made, or ended as it said), or it did not begin as the lock
// server gives no locks now (it does not answer, or it takes back its workstations' locks after
// its start): the protocol says which, and the copy is to be made once the server gives them.
enum class tCopyStart { Ran, ServerAway };
// A copy of the set to the drive's copy root. The drive '' takes master.job DISK2GO ("C" when
// empty). A folder or the drives A and B ask for volumes.
tCopyStart StartCopy(const std::string& code, const std::string& direction, const std::string& drive, bool compress,
                     const std::string& folder);
// Whether a copy may begin now as far as the lock server is concerned: its turn is had (and let
// go at once) or held by another workstation; false while the server gives no locks.
bool CopyTurnAnswered();
// The restore of a copy of the set from the drive's copy root, or from another year's.
void StartRestore(const std::string& code, const std::string& drive);

// Another workstation copies the data folder at this moment: it holds the turn that every copy
// takes for its run. A lock server that does not answer is waited for, as a lock is; with
// waitForServer false it is not (a timer's look, which nobody waits on) and names nobody.
bool CopyRunsElsewhere(bool waitForServer = true);
