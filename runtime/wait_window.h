#pragma once
// The red waiting window shown while another workstation holds a file or the share table.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <string>

// Set when the user chose, in the waiting window, to ignore the file protection; holds only for
// the wait in which it was chosen (every showing of the window clears it first).
extern bool gIgnoreFileLocks;
// Set while a lock that must not be skipped is awaited (tUnskippableLock): the choice to ignore
// the protection then only closes the window, and the wait goes on.
extern bool gLockEscapeBarred;
// Set when the wait was left: Esc in the waiting window, or its time over where nobody can
// answer (a run without a terminal). Like gIgnoreFileLocks it holds for that wait only.
extern bool gWaitLeft;
// The user chose to ignore the protection and the lock being awaited allows it.
inline bool FileLocksIgnored() { return gIgnoreFileLocks && !gLockEscapeBarred; }

class TfErr : public tForm {
public:
    TfErr();

    tLabel Label1{this, "Label1"};
    tTimer Timer1{5000, false};  // closes the window

    void Timer1Timer();
    // A right click ends the wait: the user may choose to go on without the protection.
    void FormMouseDown(tMouseButton button);
    // Esc leaves the wait (gWaitLeft).
    void FormKeyDown(uint16_t& key);
    void FormActivate();
};

TfErr& fErr();

// Shows the text in the waiting window for the time (milliseconds of the Clock). Without a
// screen (batch work, tests of the data layer) the wait goes through the message calls.
void ShowTimedMessage(const std::string& text, int milliseconds);
// A wait for a lock that another workstation holds, shown as ShowTimedMessage shows it. The run
// that waits ends there (tWaitLeft) when the user left the wait: Esc, or a right click and yes
// to ignoring the protection, which a lock held by another workstation never allows.
void ShowLockWait(const std::string& text, int milliseconds);
