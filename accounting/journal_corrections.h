#pragma once
// The corrections of the journal editor's popup: the agenda forced on entries of unknown
// agendas, the way the text field is filled, the date check and exchange, the sort, the
// renumbering, the euro, the roundings, the opening balances and the account remappings.
//
// Every correction that changes entries writes the whole open file anew and puts it in place
// in one step while this workstation alone holds it (accounting/file_rewrite.h): a kill leaves
// the journal as it was or as it became, never half divided or half renumbered. Where only the
// marked entries are changed, their marks are cleared once the new file is in place.
#include "accounting/journal_entry.h"

#include <functional>

class TfUc;
class tReplacementFile;

// Each entry of the window's file in file order (n from 1), read in large blocks: 0 or the
// error number.
int ReadEachEntry(TfUc& window, const std::function<void(int n, tJournalEntry& entry)>& visit);

// The window's file written anew with every entry as change leaves it (only the marked ones
// are given to change when onlyMarked, and unmarked afterwards); the list reads the new file.
// True when the new file is in place.
bool RewriteEntries(TfUc& window, bool onlyMarked, const std::function<void(int n, tJournalEntry& entry)>& change);

// Entry n unmarked and counted off the window's marks.
void UnmarkEntry(TfUc& window, int n);

// A date pattern from "MMRR" or "RR" as typed: blanks dropped, right-aligned in six places
// with "*" in front ("0524" gives "**0524").
std::string DatePattern(const std::string& typed);

// The popup items above, installed on the journal editor.
void InstallJournalCorrections();
