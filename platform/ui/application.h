#pragma once
// The one application object: the shown forms in their order, the modal loops, the timers,
// and the front end that brings the input and shows the screen.
#include "platform/ui/front_end.h"
#include "platform/ui/screen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class tControl;
class tForm;
class tTimer;

class tApplication {
public:
    tApplication();
    ~tApplication();

    // The front end in use; nullptr stops the user interface. Installing one also installs the
    // on-screen message sink (Messages()); removing it restores the recording sink.
    void SetFrontEnd(tFrontEnd* frontEnd);
    tFrontEnd* FrontEnd() const { return Front; }

    tForm* MainForm = nullptr;
    std::string Title = "RAVORO";

    // The shown form that gets the keys: the one shown or brought forward last, which may lie
    // under a topmost window (a modal question opened while the wait window shows).
    tForm* ActiveForm() const;
    const std::vector<tForm*>& ShownForms() const { return ZOrder; }  // bottom to top
    tForm* FindForm(const std::string& name) const;  // any form, shown or not
    tControl* FindShownControl(const std::string& name) const;  // topmost form first

    // Shows the main form and handles input until it is closed.
    void Run(tForm& mainForm);
    // The main form that Run shows was closed: every modal loop ends as on Esc, so the program
    // ends once control is back in Run (a long run's ProcessMessages goes on to its end).
    bool Terminated() const;
    // Fires the timers that are due and delivers the input that is due now; never waits.
    void ProcessMessages();
    // One step of a loop: waits for the next input (firing timers meanwhile) and delivers it.
    void HandleEvent(bool mustWait);
    void Deliver(const tInputEvent& event);

    void WorkAreaSize(int& width, int& height) const;  // pixels of the whole screen
    void Beep();
    void SetClipboardText(const std::string& text);  // code page 1250
    const tScreen& PaintScreen();  // lays out and draws every shown form
    void Present();                // PaintScreen and hand it to a front end that shows frames

    // Book-keeping of forms, controls and timers; called by their constructors and destructors.
    void FormCreated(tForm* form);
    void FormGone(tForm* form);
    void ControlGone(tControl* control);
    void TimerCreated(tTimer* timer);
    void TimerGone(tTimer* timer);
    void Raise(tForm* form);
    void Lower(tForm* form);
    void EnterModal(tForm* form);
    void LeaveModal(tForm* form);
    int64_t NextTimerDue() const;  // -1 when no timer runs
    void FireDueTimers();

private:
    tFrontEnd* Front = nullptr;
    bool Running = false;  // inside Run
    std::unique_ptr<class tMessageSink> ScreenSink;
    std::vector<tForm*> Forms;
    std::vector<tForm*> ZOrder;
    std::vector<tForm*> Activation;  // shown forms, the one activated last at the back
    std::vector<tForm*> ModalStack;
    std::vector<tTimer*> Timers;
    tForm* LastActive = nullptr;
    // The controls whose KeyDown is being delivered, innermost last; a freed one becomes null.
    std::vector<tControl*> KeyTargets;
    // The character of the key just pressed. Like a queued message it reaches the control that
    // got the KeyDown: right after the KeyDown, or first thing in a modal loop the KeyDown opened.
    struct tPendingPress {
        tControl* Target = nullptr;
        char Char = 0;
    } PendingPress;
    tControl* MouseCapture = nullptr;  // the control that got the press, until the release
    tForm* MouseForm = nullptr;        // the form under the pointer, for OnMouseEnter
    tControl* HintControl = nullptr;   // the control the pointer rests on, until a key
    tScreen Screen{128, 42};
    void UpdateActive();
    void DeliverKey(const tInputEvent& event);
    bool FlushPendingPress();
    void DeliverMouse(const tInputEvent& event);
    void LayoutForm(tForm& form);
    void PaintHint();
};

tApplication& Application();

// Runs an event handler of a window (a key, a mouse action, a timer, OnClose). What it raises is
// shown in the plain message box ("Chyba " + error number + " " + the file name for the
// program's I/O error, the text for others) and the loop goes on with the same window; a run the
// user left in a wait (tWaitLeft) ends with one line saying that it was not done; only
// tFrontEndClosed passes through and ends the run.
void RunHandler(const std::function<void()>& handler);
