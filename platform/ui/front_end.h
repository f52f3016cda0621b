#pragma once
// What the windows need from whatever shows them: the next input event, the screen size, the
// picture of the screen and a beep. The terminal and the headless front end implement it.
#include "platform/ui/screen.h"
#include "platform/ui/ui_basics.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The front end can bring no more input: the terminal was closed, or a test script ended while
// a loop needed input. It ends the run; the window loops never catch it.
class tFrontEndClosed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct tInputEvent {
    enum tKind { Key, MouseDown, MouseUp, MouseMove, DoubleClick, Resize, MouseWheel };
    tKind Kind = Key;
    uint16_t KeyCode = 0;  // virtual key; 0 = only the character
    char Char = 0;         // code page 1250 character for KeyPress; 0 = none
    tShiftState Shift = 0;
    tMouseButton Button = tMouseButton::Left;
    int X = 0, Y = 0;      // screen cell of a mouse event
    int WheelRows = 0;     // MouseWheel: rows to scroll, positive downwards
};

class tFrontEnd {
public:
    virtual ~tFrontEnd() = default;
    virtual int Columns() const = 0;
    virtual int Rows() const = 0;
    // The next event, or nothing when the clock reached deadlineMs (TheClock().MonotonicMs()) first.
    // mustWait says that a loop cannot go on without input; a front end without more input then
    // fails instead of waiting for ever. A deadline of -1 means no timer is due.
    virtual std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) = 0;
    virtual void Present(const tScreen& screen) = 0;  // only when WantsFrames()
    virtual bool WantsFrames() const = 0;
    virtual bool ShowsPictures() const = 0;  // images in colour half blocks, else a placeholder
    virtual void Beep() = 0;
    virtual void Note(const std::string& entry) { (void)entry; }  // the log of messages and dialogs
    // An interactive outside program takes the terminal between these two; the screen is drawn
    // anew afterwards. Nothing to do where there is no terminal.
    virtual void HandOverTerminal() {}
    virtual void TakeTerminalBack() {}
};
