/*
 * Holds a file of entries for one run: the constructor takes the write lock and then tries to make
 * it exclusive, and the destructor unlocks.
 */
#include "accounting/entry_file_lock.h"

#include "accounting/journal_entry.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/text_format.h"

// The texts the main form shows about the same holders.
void ShowEntryFileBusy(const std::string& name) {
    std::string upper = UpperCz(name);
    if (upper == UpperCz(kMainJournalFile)) Messages().ShowWarning("Někdo opravuje účetnictví (UC01.DTA)"_cp);
    else Messages().ShowWarning("Někdo opravuje účetnictví ze skladu ("_cp + upper + ")");
}

tEntryFileLock::tEntryFileLock(std::string name) : Path(DataPath(name)) {
    LockFile(Path, "W");
    IsHeld = LockExclusive(Path);
    // Leftovers go only under the exclusive lock, when no other workstation can be in the middle
    // of a rewrite.
    if (IsHeld) RemoveReplacementLeftovers(Path);
    else ShowEntryFileBusy(name);
}

tEntryFileLock::~tEntryFileLock() { UnlockFile(Path); }
