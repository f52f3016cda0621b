#pragma once
// The base of every control and form: pixel place and size, state, font and colours, the
// events a window hooks, focus, and the children it contains.
//
// A window class declares its controls as members, each constructed with its parent and its
// name:   tEdit Edit1{this, "Edit1"};
// Controls made for one call (prompt fields, list entries) are made with Create<tEdit>(name) and
// freed with Free(control) when the call ends.
#include "platform/ui/front_end.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_basics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class tForm;
class tPopupMenu;

class tControl {
public:
    using tNotifyEvent = std::function<void(tControl& sender)>;
    using tKeyEvent = std::function<void(tControl& sender, uint16_t& key, tShiftState shift)>;
    using tKeyPressEvent = std::function<void(tControl& sender, char& key)>;
    using tMouseEvent =
        std::function<void(tControl& sender, tMouseButton button, tShiftState shift, int x, int y)>;
    using tMouseMoveEvent = std::function<void(tControl& sender, tShiftState shift, int x, int y)>;

    tControl(tControl* parent, std::string name);
    virtual ~tControl();
    tControl(const tControl&) = delete;
    tControl& operator=(const tControl&) = delete;

    std::string Name;
    int Left = 0, Top = 0, Width = 64, Height = 21;  // pixels, relative to the parent's client area
    bool Visible = true;
    bool Enabled = true;
    int Tag = 0;
    int TabOrder = 0;  // focus order among siblings; creation order by default
    // Off, Tab and Shift+Tab pass the control by and a window never starts on it: a line that
    // only tells (a help line) is no place to type.
    bool TabStop = true;
    tFont Font;  // copied from the parent when the control is made
    tColor Color = clWhite;
    bool ParentColor = false;  // drawn on the parent's colour instead of Color (labels, boxes)
    std::string Hint;
    tPopupMenu* PopupMenu = nullptr;  // opened by the right button
    // A left press focuses the control before its OnMouseDown. Off, the handler decides.
    bool FocusOnPress = true;

    // Key events go first to the form (when its KeyPreview is on), then to the focused control.
    // Setting key to 0 swallows it; KeyPress still follows a swallowed KeyDown.
    tKeyEvent OnKeyDown;
    tKeyPressEvent OnKeyPress;  // the code page 1250 character; Ctrl+letter gives 1..26
    tMouseEvent OnMouseDown, OnMouseUp;  // x, y in pixels inside the control
    tMouseMoveEvent OnMouseMove;
    tNotifyEvent OnClick, OnDblClick, OnEnter, OnExit;

    void SetBounds(int left, int top, int width, int height);
    tControl* Parent() const { return ParentControl; }
    // Grows with every control made: the order of a window's component list, across panels.
    uint64_t CreationNumber() const { return Created; }
    tForm* OwnerForm();  // the form this control lies on (itself for a form)
    const std::vector<tControl*>& Controls() const { return Children; }
    tControl* FindControl(const std::string& name);  // this or a descendant, by name

    template <class T>
    T& Create(std::string name) {
        auto control = std::make_unique<T>(this, std::move(name));
        T& result = *control;
        Owned.push_back(std::move(control));
        return result;
    }
    void Free(tControl& control);  // frees a control made by Create

    virtual bool CanFocus() const;  // focusable kind, visible and enabled up to the form
    void SetFocus();                // also activates its form
    bool Focused() const;
    bool Showing() const;           // visible up to the form, and the form shown

    tRect CellRect() const { return Cells; }  // where the last layout put it on the screen
    // The cells its pixel place asks for in its parent's content, from the content's corner; a
    // one-line control on the row of its centre.
    tRect DeclaredCells() const;
    // A control whose content scrolls inside it (text, rows) may be given fewer cells than its
    // size asks for, so that it fits a window smaller than it was made for.
    virtual bool Narrows() const { return false; }
    void Click();                             // what a mouse click or Enter on a button does

    // Called by the application to deliver input; a window's own code calls its handlers instead.
    void DeliverKeyDown(uint16_t& key, tShiftState shift);
    void DeliverKeyPress(char& key);
    void DeliverMouse(const tInputEvent& event, int pixelX, int pixelY);

    // Layout and drawing, run by the application before a frame or a hit test.
    void Layout(const tRect& cells);
    void PaintAll(tScreen& screen);
    tControl* ControlAt(int x, int y);  // the deepest showing control at a screen cell
    // The pixel position inside this control of a screen cell.
    virtual void CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const;

protected:
    virtual bool AcceptsFocus() const { return false; }
    virtual int NaturalCellWidth() const { return -1; }
    virtual bool ScrollsWithWheel() const { return false; }  // the wheel sends it Up and Down
    virtual bool WantsTab() const { return false; }  // Tab comes here instead of moving the focus  // a width of its own, as an AutoSize label
    virtual void Paint(tScreen& screen) { (void)screen; }
    virtual tRect ClientCells() const { return Cells; }  // where the children go
    virtual int ScrolledRows() const { return 0; }      // rows the children are moved up by
    virtual int ScrolledColumns() const { return 0; }   // columns the children are moved left by
    // The cells a child takes in the content before scrolling: x and y from the client
    // area's corner. A window that fits its children to itself changes them here.
    virtual void FitChild(const tControl& child, tRect& cells) const { (void)child; (void)cells; }
    // A child that stays on the client area's last row, out of the rows the others take.
    virtual const tControl* PinnedChild() const { return nullptr; }
    virtual void KeyDown(uint16_t& key, tShiftState shift) { (void)key; (void)shift; }
    virtual void KeyPress(char& key) { (void)key; }
    virtual void MouseDown(tMouseButton button, tShiftState shift, int x, int y);
    virtual void MouseMove(tShiftState shift, int x, int y) { (void)shift; (void)x; (void)y; }
    virtual void MouseUp(tMouseButton button, tShiftState shift, int x, int y);
    virtual void DoubleClick() {}
    virtual void Clicked() {}    // the control's own part of Click, before OnClick
    virtual void FocusGained() {}
    tColor ParentBackground() const;
    tColor BackColor() const;  // Color, or the parent's when ParentColor
    bool PressedHere = false;    // a left press landed here and its release is awaited

private:
    friend class tForm;
    friend class tApplication;
    tControl* ParentControl;
    uint64_t Created;
    std::vector<tControl*> Children;
    std::vector<std::unique_ptr<tControl>> Owned;  // after Children: freed while it still lives
    tRect Cells;
};

// A key handler that runs action on one key and swallows it; every other key passes on.
tControl::tKeyEvent KeyAction(uint16_t key, std::function<void()> action);
