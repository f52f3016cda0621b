#pragma once
// What document entry does before it shows the register: it completes this user's posting that
// a crash interrupted, tells the user when another workstation's posting crashed, and clears
// the pending quantities that nobody owns any more.
#include <string>

enum class tPostingMarker {
    None,        // no posting of this user to complete, no other workstation's crash
    OwnCrash,    // this user's posting or discard was interrupted
    OtherCrash,  // another workstation's posting crashed ("A" + its user code)
};
// Decided under the lock "ZAPIS P-V": a posting that is running holds it, so the caller waits
// (the usual waiting window) until it ends, and a posting marker still there afterwards is a
// crash. holder receives the user code of the marker.
tPostingMarker PostingMarkerState(std::string* holder = nullptr);

enum class tEntryRecovery {
    Nothing,     // the entry goes on
    Completed,   // this user's interrupted posting was completed, or its discard abandoned
    OtherCrash,  // another workstation's posting crashed: the messages were shown; no register
    Stopped,     // the completion stopped again (told); marker, journal and work files stay and
                 // the entry ends without the register, whose new document would overwrite them
};
// The first step of document entry, under the lock "ZAPIS P-V" (the caller holds SKxxx.DTA).
tEntryRecovery RecoverAtEntry();

// When no user has a header work file (skh00.dta .. skh99.dta with a length > 0), nobody is
// entering or has parked a document: every item's pending quantities go back to 0 and
// skmon.dta is deleted. Decided and done under "ZAPIS P-V" and "skmon.dta", so no posting and
// no row being registered runs meanwhile. Then entry 6 of the data-entry menu is marked
// unavailable and VYDEJKY cleared. For an entry after which this user has no parked document.
void ClearOrphanedPending();
