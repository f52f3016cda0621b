#pragma once
// The front end for people: the screen of a terminal through ncursesw, keys and mouse (xterm
// modes 1002 and 1006) decoded by tKeyDecoder. Making one takes over the terminal and installs it
// as the application's front end; destroying it gives the terminal back.
//
// The screen is UTF-8 even where the locale is C or was never generated (a UTF-8 character type
// that exists is taken); with none at all frames are ASCII. A terminal without colours shows
// selections reversed; one that cannot place the cursor (TERM=dumb) is refused with status 1.
// SIGTERM, SIGINT and SIGHUP, and the end of the input, are taken at the next wait for input
// (never in ProcessMessages, which does not wait): OnQuit runs, the terminal is given back and
// the program ends with 128 + the signal, or 0 at the end of input that is no terminal (a
// terminal that hung up counts as SIGHUP). A crash gives the terminal back before the signal
// ends the program as it would have (see terminal_crash.h).
// Ctrl+L repaints the whole screen and then reaches the window as any key does.
#include "platform/ui/front_end.h"
#include "platform/ui/key_decoder.h"
#include "platform/ui/terminal_crash.h"

#include <deque>
#include <functional>

class tTerminal : public tFrontEnd {
public:
    tTerminal();
    ~tTerminal() override;
    tTerminal(const tTerminal&) = delete;
    tTerminal& operator=(const tTerminal&) = delete;

    tKeyDecoder Keys;  // add sequences here for unusual terminals
    std::function<void(int status)> OnQuit;  // before a signal or the end of input ends the program

    int Columns() const override;
    int Rows() const override;
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen& screen) override;
    bool WantsFrames() const override { return true; }
    bool ShowsPictures() const override;
    void Beep() override;
    // Through the terminal's clipboard sequence (OSC 52), which terminals that do not know it ignore.
    void SetClipboardText(const std::string& text) override;
    void HandOverTerminal() override;
    void TakeTerminalBack() override;

private:
    tCrashHandback Crash;  // made before the terminal is taken: it notes the shell's modes
    std::deque<tInputEvent> Pending;
    int64_t LastLeftDownMs = -1;
    int LastLeftX = -1, LastLeftY = -1;
    bool Utf8 = true;  // the locale can show box lines and Czech letters
    int QuitStatus = -1;  // a quit that came while work ran: the status it ends the program with
    bool InputIsTerminal = true;  // else the input may end (a file, a pipe)
    int ColorPair(tColor fg, tColor bg);
    std::optional<tInputEvent> TakeSignals();
    [[noreturn]] void Quit(int status);
    void Take(const std::vector<tInputEvent>& events);
};
