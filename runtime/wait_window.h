#pragma once
// The red waiting window shown while another workstation holds a file or the share table.
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

#include <string>
#include <vector>

// Set when the user answered yes to the question of a right click in the waiting window; holds
// only for the wait in which it was chosen (every showing of the window clears it first).
extern bool gIgnoreFileLocks;
// Set while a lock that must not be skipped is awaited (tUnskippableLock): a wait that would
// let the user go on without the protection then offers nothing on a right click.
extern bool gLockEscapeBarred;
// Set when the wait was left: Esc in the waiting window, or its time over where nobody can
// answer (a run without a terminal). Like gIgnoreFileLocks it holds for that wait only.
extern bool gWaitLeft;
// Set by the front end of a run where nobody can answer (without a terminal): it gives each wait
// up after its time (gWaitLeft), so no wait there may start again, nor wait for a person.
extern bool gNobodyAnswers;
// Nobody can answer a wait: a run without a terminal, or a program whose main form has closed,
// where a window no longer waits and every wait is left at once.
bool NobodyAnswers();
// The wait just shown was given up where nobody can answer it: the work that waited ends.
inline bool WaitGivenUp() { return gWaitLeft && NobodyAnswers(); }
// Before a wait that only a person can end (a damaged file mended, a full disk freed, a
// workstation started again): where nobody can answer, the run ends here with the text
// (tNeedsUser) instead of waiting for ever.
void EndWhereNobodyAnswers(const std::string& text);
// The user chose to ignore the protection and the lock being awaited allows it.
inline bool FileLocksIgnored() { return gIgnoreFileLocks && !gLockEscapeBarred; }

// What yes does to the question that a right click in the waiting window asks: the question
// says so, since the user answers it for the work under way.
enum class tWaitEscape {
    None,              // nothing to choose: the click only ends this showing, the wait goes on
    IgnoreProtection,  // the caller goes on without the lock it waited for (gIgnoreFileLocks)
    Leave,             // the run that waits ends there, nothing done (tWaitLeft)
};

class TfErr : public tForm {
public:
    TfErr();

    tLabel Label1{this, "Label1"};
    tTimer Timer1{5000, false};  // closes the window
    tWaitEscape Escape = tWaitEscape::None;  // of the wait shown

    void Timer1Timer();
    // A right click ends this showing, with the question of Escape first.
    void FormMouseDown(tMouseButton button);
    // Esc leaves the wait (gWaitLeft).
    void FormKeyDown(uint16_t& key);
    void FormActivate();
    // The text on as many lines as the window's width on this screen needs: a wait names a
    // folder and who must act, and a line cut at the window's edge hides just that.
    void ShowText(const std::string& text);

private:
    std::vector<tLabel*> MoreLines;  // Label1 holds the first line
};

TfErr& fErr();

// Shows the text in the waiting window for the time (milliseconds of the Clock). Without a
// screen (batch work, tests of the data layer) the wait goes through the message calls. A wait
// that comes while the window already shows one (a timer's work inside a wait) shows in it
// as it stands: no window is shown modally twice.
void ShowTimedMessage(const std::string& text, int milliseconds, tWaitEscape escape = tWaitEscape::None);
// A wait for a lock that another workstation holds, shown as ShowTimedMessage shows it. The run
// that waits ends there (tWaitLeft) when the user left the wait: Esc, or a right click and yes
// to stopping the wait, which a lock held by another workstation never lets the user skip.
void ShowLockWait(const std::string& text, int milliseconds);
