#pragma once
// The text menus of the main-form buttons: a pick list shown in a loop, each entry running one
// routine, until the user leaves the list with Esc. gPickIndex is shared by every pick list, so
// an entry whose own pick list is left with Esc ends its menu too, unless the menu keeps its
// place (KeepPickIndex).
#include "framework/dialog_results.h"
#include "shell/routine_table.h"

#include <cstdint>
#include <string>
#include <vector>

struct tMenuEntry {
    std::string Caption;  // without its mark
    char Mark = ' ';      // '-' cannot be chosen
    tShellAction Run;     // empty: the stand-in
};

struct tTextMenu {
    std::string Title;  // also the key of the menu's restrictions in par\VYBER.PAR
    std::vector<tMenuEntry> Entries;
    int Column = 35, Row = 12;
    tDialogCallback Help = NoDialogCallback;
    // The menu is left after the pick when sk03.dta has fewer bytes; -1: no check.
    int64_t MinItemFileBytes = -1;
    bool KeepPickIndex = false;
};

void RunTextMenu(const tTextMenu& menu);
