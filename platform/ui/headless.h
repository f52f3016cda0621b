#pragma once
// The front end of tests and of the batch mode: input comes from a script, time from a virtual
// clock, and the screen is a fixed grid of cells to read back.
//
//   tHeadless ui;                      // installs itself, its clock and the on-screen messages
//   ui.Text("Sklad 1"_cp).Key(vkTab).Key(vkEnter);
//   form.ShowModal();                  // runs the script
//   EXPECT_EQ(ui.Row(3).substr(10, 7), "Sklad 1"_cp);
//
// Script steps are spaced by SpacingMs of virtual time; timers due before a step fire first, in
// order. A loop that needs input after the script ended throws tHeadlessError with a dump of the
// screen, so a test never hangs.
#include "platform/clock.h"
#include "platform/ui/front_end.h"

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class tControl;

class tHeadlessError : public tFrontEndClosed {
public:
    using tFrontEndClosed::tFrontEndClosed;
};

class tHeadless : public tFrontEnd {
public:
    explicit tHeadless(int columns = 128, int rows = 42);
    ~tHeadless() override;
    tHeadless(const tHeadless&) = delete;
    tHeadless& operator=(const tHeadless&) = delete;

    tVirtualClock Clock;
    int SpacingMs = 100;
    bool DrawPictures = false;  // images as coloured half blocks instead of a placeholder
    std::vector<std::string> Log;  // "beep", "message: ...", "ask: ...", "show: <form name>" ...
    // A window loop showed what a handler raised ("error: ..." in Log). Tests install a hook that
    // fails the running test, unless its front end expects such boxes.
    bool ErrorsExpected = false;
    static inline void (*UnexpectedError)(const std::string& entry) = nullptr;

    // The script. Each call appends a step and returns the front end for chaining.
    tHeadless& Key(uint16_t key, tShiftState shift = 0);  // modifier key-downs, KeyDown, KeyPress
    tHeadless& Text(const std::string& cp1250);           // one KeyDown + KeyPress per character
    tHeadless& Wait(int milliseconds);                    // lets virtual time pass (timers fire)
    tHeadless& Click(const std::string& control, tMouseButton button = tMouseButton::Left,
                     tShiftState shift = 0);
    tHeadless& DblClick(const std::string& control);
    tHeadless& ClickCell(int x, int y, tMouseButton button = tMouseButton::Left, tShiftState shift = 0);
    tHeadless& DblClickCell(int x, int y);
    tHeadless& Press(int x, int y, tMouseButton button = tMouseButton::Left, tShiftState shift = 0);
    tHeadless& Move(int x, int y, tShiftState shift = 0);
    tHeadless& Release(int x, int y, tMouseButton button = tMouseButton::Left, tShiftState shift = 0);
    // The same in the middle of a shown control, found when the step comes.
    tHeadless& Press(const std::string& control, tMouseButton button = tMouseButton::Left, tShiftState shift = 0);
    tHeadless& Move(const std::string& control, tShiftState shift = 0);
    tHeadless& Release(const std::string& control, tMouseButton button = tMouseButton::Left, tShiftState shift = 0);
    tHeadless& Wheel(const std::string& control, int rows);  // positive downwards, 3 a notch
    tHeadless& Resize(int columns, int rows);            // the screen takes another size
    tHeadless& ExpectTop(const std::string& formName);  // fails unless that form is active then
    tHeadless& Do(std::function<void()> action);         // runs between two events
    bool ScriptDone() const { return Script.empty() && Pending.empty(); }

    // The screen as it is now.
    std::string Row(int y);               // code page 1250, the full width
    std::string RowUtf8(int y);           // the same in UTF-8 with trailing blanks cut
    bool ScreenContains(const std::string& cp1250);
    tCell Cell(int x, int y);
    std::string ActiveFormName();         // "" when none
    std::string FocusedControlName();     // of the active form; "" when none
    std::string Dump();                   // the whole screen in UTF-8
    tRect CellsOf(const std::string& control);  // where a shown control lies

    // tFrontEnd
    int Columns() const override { return ScreenColumns; }
    int Rows() const override { return ScreenRows; }
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen&) override {}
    bool WantsFrames() const override { return false; }
    bool ShowsPictures() const override { return DrawPictures; }
    void Beep() override { Log.push_back("beep"); }
    void Note(const std::string& entry) override;
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    std::string Clipboard;  // the last text put on the clipboard

    struct tStep {
        enum tKind { Keys, Wait, Mouse, Expect, Action } Kind = Keys;
        std::vector<tInputEvent> Events;  // Keys; Mouse with cells resolved at delivery
        std::string Target;               // Mouse on a named control; Expect
        int Ms = 0;
        std::function<void()> Run;
        bool Scheduled = false;
        int64_t Due = 0;
    };

private:
    int ScreenColumns, ScreenRows;
    tScopedClock ClockInstall;
    std::deque<tStep> Script;
    std::deque<tInputEvent> Pending;
    int64_t LastStepMs = 0;
    tHeadless& AddMouse(std::vector<tInputEvent> events, std::string target);
    std::optional<tInputEvent> TakeStep();
    [[noreturn]] void Fail(const std::string& why);
};
