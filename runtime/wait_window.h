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
    void FormActivate();
};

TfErr& fErr();

// Shows the text in the waiting window for the time (milliseconds of the Clock). Without a
// screen (batch work, tests of the data layer) the wait goes through the message calls.
void ShowTimedMessage(const std::string& text, int milliseconds);
