#pragma once
// The front end for people: the screen of a terminal through ncursesw, keys and mouse (xterm
// modes 1002 and 1006) decoded by tKeyDecoder. Making one takes over the terminal and installs it
// as the application's front end; destroying it gives the terminal back.
#include "platform/ui/front_end.h"
#include "platform/ui/key_decoder.h"

#include <deque>

class tTerminal : public tFrontEnd {
public:
    tTerminal();
    ~tTerminal() override;
    tTerminal(const tTerminal&) = delete;
    tTerminal& operator=(const tTerminal&) = delete;

    tKeyDecoder Keys;  // add sequences here for unusual terminals

    int Columns() const override;
    int Rows() const override;
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen& screen) override;
    bool WantsFrames() const override { return true; }
    bool ShowsPictures() const override;
    void Beep() override;

private:
    std::deque<tInputEvent> Pending;
    int64_t LastLeftDownMs = -1;
    int LastLeftX = -1, LastLeftY = -1;
    int ColorPair(tColor fg, tColor bg);
    void Take(const std::vector<tInputEvent>& events);
};
