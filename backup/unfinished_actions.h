#pragma once
// Before a copy or a restore: no action of the suite left unfinished (the keys of lab.tab set in
// the data folder's master.job) and no other user working in the data folder.
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"

#include <string>
#include <vector>

class TfNedok : public tForm {
public:
    TfNedok();
    tListBox ListBox1{this, "ListBox1"};
};
TfNedok& fNedok();

// The master.job keys of lab.tab (characters 1-8 of each line) and the lines themselves.
struct tActionLine {
    std::string Key, Line;
};
std::vector<tActionLine> ActionList();

// mode "K" before a copy, "O" before a restore, '' for the plain list. The window shows the
// actions and users found; true when the run may go on.
bool CheckUnfinishedActions(TfNedok& window, const std::string& mode);
