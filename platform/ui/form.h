#pragma once
// A window. Forms are made once and shown many times: Show() leaves it beside the others,
// ShowModal() returns when it closes and nests to any depth. The timers keep firing meanwhile.
//
//   class TfAsk : public tForm {
//   public:
//       TfAsk() : tForm("fAsk") { Caption = "Dotaz"; SetBounds(100, 100, 300, 120); ... }
//       tEdit Edit1{this, "Edit1"};
//       tButton Ok{this, "Ok"};
//   };
//   TfAsk ask;  if (ask.ShowModal() == mrOk) ... ask.Edit1.Text ...
#include "platform/ui/control.h"

#include <functional>
#include <string>

enum class tBorderStyle { Sizeable, Dialog, Single, ToolWindow, None };
enum class tCloseAction { None, Hide };

class tForm : public tControl {
public:
    using tFormEvent = std::function<void(tForm& sender)>;
    using tCloseEvent = std::function<void(tForm& sender, tCloseAction& action)>;

    // The name is the window key in the settings files. A form starts hidden; show and hide it
    // with Show, ShowModal, Close and Hide rather than through Visible.
    explicit tForm(std::string name);
    ~tForm() override;

    std::string Caption;
    tBorderStyle BorderStyle = tBorderStyle::Sizeable;
    bool KeyPreview = false;  // the form sees KeyDown and KeyPress before the focused control
    bool TopMost = false;
    bool ShowHint = false;    // the Hint of the control under the pointer shows on the bottom line
    int ModalResult = mrNone;  // setting it ends ShowModal with that result
    // Content below the window scrolls into view with the focus, and a scroll bar shows how
    // much lies outside. A window made larger than the screen does so without asking, in both
    // directions; its tallest list gives up rows first, and a control whose content scrolls
    // inside it (an edit, a list) gets no more cells than it can show: so each control can be
    // reached and the cursor is always seen.
    bool AutoScroll = false;
    // A one-row control that keeps the client area's last row while the content scrolls above
    // it (an editor's help line); null for none.
    tControl* Foot = nullptr;

    tFormEvent OnActivate, OnDeactivate, OnShow, OnHide, OnResize, OnMouseEnter;
    // In the form's own modal loop, before each wait for input: never inside a handler of the
    // form's keys, mouse or timers, nor while a modal window it opened is shown. A timer wakes
    // the loop, so work kept for a quiet moment is done within the timer's interval.
    tFormEvent OnIdle;
    tCloseEvent OnClose;  // may set the action to None to keep the form open
    // The screen took another size while the form is shown: a window that fits itself to the
    // screen does it again here.
    tFormEvent OnScreenResize;

    void Show();
    // Returns ModalResult: mrCancel after Close or Esc handled by the form, and once the main
    // form that the application runs has closed (Terminated).
    int ShowModal();
    void Close();     // OnClose, then hides (a modal form ends its ShowModal)
    void Hide();
    void Repaint();   // draws at once where the front end shows frames
    void BringToFront();
    void SetBounds(int left, int top, int width, int height);  // raises OnResize on a new size

    bool Active() const;    // the form that gets the keys
    bool IsModal() const { return InModalLoop; }
    tControl* ActiveControl() const { return Focus; }
    void FocusControl(tControl* control);  // moves the focus with OnExit and OnEnter
    void SelectNext(bool forward = true);  // Tab: the next focusable control by TabOrder
    // Moves the view of content that scrolls by rows (up when negative), within the content:
    // text above or below the focused control is read this way. The view stays where it was
    // moved until the focus moves on.
    void ScrollRows(int rows);
    tRect ClientCells() const override;
    void CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const override;

protected:
    void Paint(tScreen& screen) override;
    int ScrolledRows() const override { return ScrollsContent() ? ScrollTop : 0; }
    int ScrolledColumns() const override { return ScrollsContent() ? ScrollLeft : 0; }
    void FitChild(const tControl& child, tRect& cells) const override;
    const tControl* PinnedChild() const override { return Foot && Foot->Visible ? Foot : nullptr; }

private:
    friend class tApplication;
    tControl* Focus = nullptr;
    tControl* Entered = nullptr;  // the control that got OnEnter and awaits its OnExit
    bool MovingFocus = false;     // FocusControl is running the exit and enter events
    bool InModalLoop = false;
    int ScrollTop = 0;    // rows of content above the client area
    int ScrollLeft = 0;   // columns of content left of it
    int ContentRows = 0;  // rows the content takes, as the last layout found
    bool ViewMoved = false;  // ScrollRows moved the view away from the focus
    int ContentColumns = 0;
    // The control that gives up rows, how many, and the content row under it before.
    const tControl* SqueezedChild = nullptr;
    int SqueezedRows = 0, SqueezedBottom = 0;
    bool ScrollsContent() const;  // AutoScroll, or the screen gave fewer cells than the form asks
    bool PlanSqueeze();           // true when the plan changed
    void PaintScrollBars(tScreen& screen) const;
    // After a layout: scrolls the focused control into the client area above the foot.
    void ScrollToFocus();
    tRect ScrollArea() const;  // the client area less the foot's row
    void FocusFirst();
};

// The one instance of a form class that a window variable stands for: made on first use and
// kept to the end of the run, so that the form keeps its state between uses. A second instance
// of a class keeps a static of its own.
template <class tSomeForm>
tSomeForm& TheForm() {
    static tSomeForm form;
    return form;
}
