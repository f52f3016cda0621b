#pragma once
// The text menus of the main-form buttons: a pick list shown in a loop, each entry running one
// routine, until the user leaves the list with Esc. gPickIndex is shared by every pick list, so
// an entry whose own pick list is left with Esc ends its menu too, unless the entry keeps its
// place (KeepsPlace).
#include "framework/dialog_results.h"
#include "shell/routine_table.h"

#include <functional>
#include <string>
#include <vector>

struct tMenuEntry {
    tMenuEntry(std::string caption, char mark, tShellAction run, bool checksItemFile = false, bool keepsPlace = false)
        : Caption(std::move(caption)), Mark(mark), Run(std::move(run)), ChecksItemFile(checksItemFile),
          KeepsPlace(keepsPlace) {}

    std::string Caption;          // without its mark
    char Mark = ' ';              // '-' cannot be chosen; 0: the caption's first character is its mark
    tShellAction Run;             // empty: the stand-in
    bool ChecksItemFile = false;  // a missing or empty sk03.dta leaves the menu before the routine
    bool KeepsPlace = false;      // gPickIndex goes back to this entry after the routine
};

struct tTextMenu {
    tTextMenu() = default;
    tTextMenu(std::string title, std::vector<tMenuEntry> entries) : Title(std::move(title)), Entries(std::move(entries)) {}

    std::string Title;  // also the key of the menu's restrictions in par\VYBER.PAR
    std::vector<tMenuEntry> Entries;
    int Column = 35, Row = 12;
    tDialogCallback Help = NoDialogCallback;
    // A missing or empty sk03.dta leaves the menu after any pick, Esc included.
    bool ChecksItemFileAfterPick = false;
    // Runs before each showing: marks and captions that the routines change meanwhile.
    std::function<void(tTextMenu&)> BeforeShow;

    // Entry k (from 1) cannot be chosen, or can again.
    void Mark(int entry, bool unavailable) { Entries.at(static_cast<std::size_t>(entry - 1)).Mark = unavailable ? '-' : ' '; }
};

// A line whose caption is written in UTF-8.
tMenuEntry MenuLine(const char* caption, tShellAction run, char mark = ' ');

void RunTextMenu(tTextMenu& menu);

// Called by a running entry: its menu ends after it, whatever the entry's place rule.
void LeaveTextMenu();

// An entry that runs nothing (separator lines and entries kept for later).
void RunsNothing();

// The routine with its argument; empty while the routine is, so that the stand-in shows.
tShellAction WithArgument(const tShellTextAction& routine, const std::string& argument);

// A mode of the program in force while an entry's routine runs, however it ends.
class tModeOn {
public:
    explicit tModeOn(bool& mode) : Mode(mode) { Mode = true; }
    ~tModeOn() { Mode = false; }
    tModeOn(const tModeOn&) = delete;
    tModeOn& operator=(const tModeOn&) = delete;

private:
    bool& Mode;
};

// The F1 routine of a menu: entry k shows topics[k - 1] of the help file; "" shows nothing.
tDialogCallback MenuHelp(const std::string& helpFile, std::vector<std::string> topics);
