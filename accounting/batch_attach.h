#pragma once
// "Připojení účetních předpisů": the entries of a batch moved to the end of the main journal
// uc01.dta, all of them or those of the UPs marked in the list TfSeznamUp, never lost and never
// attached twice.
//
// The run holds uc01.dta and then the batch exclusively, reads the batch only then, and writes
// through one switch: the entries that stay in the batch staged (and for a selection the
// entries to attach), the main journal's key UC01 := "SK" (read back: without it the run
// refuses), then the tail: the entries appended to uc01.dta after its length L as read by the
// run, checked and synced; the rest put in the batch's place; UC01 cleared. The append is done
// when uc01.dta holds the entries at L, is made when uc01.dta is still L long, and otherwise
// the tail stops with UC01 left set, which every attach of the suite refuses on. A failed
// append takes uc01.dta back to L and leaves the batch as it was.
//
// Every run that changes the batch first finishes what a crash left unfinished on it
// (tBatchHold): a creation of entries, whose switch would put back entries attached since, and
// an attach, whose rest would drop entries added since.
#include "accounting/entry_file_lock.h"

#include <optional>
#include <string>

// batch: a data-file name, "SKuc.dta" from the menu.
void AttachEntries(const std::string& batch);

// The steps of the run and of its tail at which a test can stop it (tSwitchPoint::RunStep).
enum tAttachStep {
    kAttachLocked = 200,
    kAttachStaged,
    kAttachMarked,
    kAttachAppended,
    kAttachSynced,
    kAttachRestPlaced,
};

inline constexpr const char* kAttachSwitch = "UP";

// The batch held exclusively for a run that changes it, with nothing left unfinished on it: a
// creation's switch is finished under the store lock first (unless the caller holds that lock
// already: its check ran when it was taken), an attach's under the main journal's lock and the
// batch's, taken in the attach's order. Held() false: the user was told why, nothing is held.
class tBatchHold {
public:
    struct tOptions {
        bool StoreHeld = false;    // the caller holds SKxxx.DTA
        bool WithJournal = false;  // uc01.dta stays held too, before the batch
    };
    tBatchHold(const std::string& batch, tOptions options);
    bool Held() const { return IsHeld; }

private:
    bool Take(const std::string& batch, tOptions options);
    std::optional<tEntryFileLock> Journal, Batch;
    bool IsHeld = false;
};

// At start-up: an attach of the stock batch that a crash cut off is finished, or its
// temporaries removed; nothing is locked when nothing is left.
void RecoverInterruptedAttach();
