/*
 * Keeps the tree of controls behind a window: links each control to its parent, turns pixel places
 * into screen cells, paints, finds the control under the pointer and passes input on. Layout must
 * run before PaintAll, ControlAt or CellToPixel, since all three read the cells it stores. Input
 * enters through the Deliver methods, which call the window's hooks and the control's own virtual
 * methods; PressedHere joins a press and its release into a click. Focus is held by the form,
 * found by walking up the parents.
 */
#include "platform/ui/control.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/popup_menu.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rounds down for negative a too, where plain division rounds towards zero: FloorDiv(-5, 8) is
// -(12 / 8) = -1, not 0, so a control just left of the corner does not slip into cell 0. b must be
// positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

int CellWidth() { return std::max(1, gCharWidth); }
int CellHeight() { return std::max(1, gRowHeight); }

// A control lower than one and a half text rows holds one line and is placed by its vertical
// centre, so that a label and the edit beside it share a row even when their tops differ by
// the few pixels the windows give them.
bool IsSingleLine(const tControl& c) { return c.Height < CellHeight() * 3 / 2; }

}  // namespace

// The parent's Children list holds a plain pointer and does not own the control. Its size is read
// before push_back, so the first child gets TabOrder 0. Colour and font are copied once and do not
// follow later changes of the parent.
tControl::tControl(tControl* parent, std::string name) : Name(std::move(name)), ParentControl(parent) {
    static uint64_t made = 0;
    Created = ++made;
    if (ParentControl) {
        TabOrder = static_cast<int>(ParentControl->Children.size());
        Color = ParentControl->Color;
        Font = ParentControl->Font;
        ParentControl->Children.push_back(this);
    }
}

tControl::~tControl() {
    // Clearing Owned here, not with the members, frees the created children before the application
    // is told and before this control leaves its parent.
    Owned.clear();
    Application().ControlGone(this);
    if (ParentControl) {
        auto& siblings = ParentControl->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void tControl::SetBounds(int left, int top, int width, int height) {
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

tForm* tControl::OwnerForm() {
    tControl* c = this;
    while (c->ParentControl) c = c->ParentControl;
    return dynamic_cast<tForm*>(c);
}

tControl* tControl::FindControl(const std::string& name) {
    if (Name == name) return this;
    for (tControl* child : Children)
        if (tControl* found = child->FindControl(name)) return found;
    return nullptr;
}

void tControl::Free(tControl& control) {
    auto it = std::find_if(Owned.begin(), Owned.end(),
                           [&](const std::unique_ptr<tControl>& p) { return p.get() == &control; });
    if (it != Owned.end()) Owned.erase(it);
}

bool tControl::CanFocus() const {
    if (!AcceptsFocus()) return false;
    for (const tControl* c = this; c; c = c->ParentControl) {
        if (!c->Enabled) return false;
        if (!c->Visible && c->ParentControl) return false;  // a hidden form may still be given focus
    }
    return true;
}

void tControl::SetFocus() {
    tForm* form = OwnerForm();
    if (!form || form == this) return;
    form->FocusControl(this);
    if (form->Visible && !form->Active()) form->BringToFront();
}

bool tControl::Focused() const {
    tForm* form = const_cast<tControl*>(this)->OwnerForm();
    return form && form->ActiveControl() == this;
}

bool tControl::Showing() const {
    for (const tControl* c = this; c; c = c->ParentControl)
        if (!c->Visible) return false;
    return true;
}

void tControl::Click() {
    if (!Enabled) return;
    Clicked();
    if (OnClick) OnClick(*this);
}

void tControl::DeliverKeyDown(uint16_t& key, tShiftState shift) {
    if (OnKeyDown) OnKeyDown(*this, key, shift);
    if (key != 0) KeyDown(key, shift);
}

void tControl::DeliverKeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(*this, key);
    if (key != 0) KeyPress(key);
}

void tControl::DeliverMouse(const tInputEvent& event, int pixelX, int pixelY) {
    switch (event.Kind) {
    case tInputEvent::MouseDown:
        PressedHere = event.Button == tMouseButton::Left;
        if (event.Button == tMouseButton::Left && FocusOnPress && CanFocus() && !Focused()) SetFocus();
        MouseDown(event.Button, event.Shift, pixelX, pixelY);
        break;
    case tInputEvent::MouseUp:
        MouseUp(event.Button, event.Shift, pixelX, pixelY);
        break;
    case tInputEvent::MouseMove:
        MouseMove(event.Shift, pixelX, pixelY);
        if (OnMouseMove) OnMouseMove(*this, event.Shift, pixelX, pixelY);
        break;
    case tInputEvent::MouseWheel:
        // The wheel moves the nearest list or grid under the pointer, as its arrow keys do.
        for (tControl* c = this; c; c = c->ParentControl)
            if (c->ScrollsWithWheel()) {
                // WheelRows of 3 sends three vkDown, -2 sends two vkUp. The key is set anew on
                // each pass, since a handler may zero it, and the loop ends early if a handler
                // hides the control.
                for (int i = 0; i < std::abs(event.WheelRows) && c->Showing(); ++i) {
                    uint16_t key = event.WheelRows > 0 ? vkDown : vkUp;
                    c->DeliverKeyDown(key, 0);
                }
                break;
            }
        break;
    case tInputEvent::DoubleClick:
        // The second press of a double click: the double click first, then its press; its
        // release is no click.
        DoubleClick();
        if (OnDblClick) OnDblClick(*this);
        MouseDown(event.Button, event.Shift | ssDouble, pixelX, pixelY);
        PressedHere = false;
        break;
    default:
        break;
    }
}

void tControl::MouseDown(tMouseButton button, tShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void tControl::MouseUp(tMouseButton button, tShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
    bool click = PressedHere && button == tMouseButton::Left;
    // The press is forgotten before Click, so a handler that runs a modal window leaves no stale
    // press behind. The release of another button forgets it too.
    PressedHere = false;
    if (click) Click();
}

tColor tControl::ParentBackground() const { return ParentControl ? ParentControl->BackColor() : Color; }

tColor tControl::BackColor() const { return ParentColor && ParentControl ? ParentControl->BackColor() : Color; }

void tControl::Layout(const tRect& cells) {
    Cells = cells;
    tRect client = ClientCells();
    int ch = CellHeight();

    // Single-line children whose centres lie within a few pixels form one row.
    const tControl* pinned = PinnedChild();
    std::vector<tControl*> lines;
    for (tControl* c : Children)
        if (c->Visible && IsSingleLine(*c) && c != pinned) lines.push_back(c);
    std::sort(lines.begin(), lines.end(), [](const tControl* a, const tControl* b) {
        return 2 * a->Top + a->Height < 2 * b->Top + b->Height;
    });
    std::vector<std::pair<tControl*, int>> rowOf;
    for (size_t i = 0; i < lines.size();) {
        // Centres are doubled to avoid halves, so the limit of 16 is 8 pixels, measured from the
        // group's first member to keep near neighbours from chaining. With 16-pixel rows, a label
        // at Top 8, Height 13 (29) and an edit at Top 6, Height 21 (33) would fall on rows 0 and
        // 1; grouped, their mean 31 / 32 puts both on row 0.
        int first = 2 * lines[i]->Top + lines[i]->Height;
        size_t j = i;
        long sum = 0;
        while (j < lines.size() && 2 * lines[j]->Top + lines[j]->Height - first <= 16) {
            sum += 2 * lines[j]->Top + lines[j]->Height;
            ++j;
        }
        int meanCentreTwice = static_cast<int>(sum / static_cast<long>(j - i));
        int row = FloorDiv(meanCentreTwice, 2 * ch);
        for (size_t k = i; k < j; ++k) rowOf.push_back({lines[k], row});
        i = j;
    }

    for (tControl* c : Children) {
        if (!c->Visible) continue;
        tRect r = c->DeclaredCells();
        // The pinned child takes the last client row whatever the scroll offset, and skips
        // FitChild.
        if (c == pinned) {
            r.X += client.X;
            r.Y = client.Y + client.H - 1;
            r.W = std::min(r.W, client.X + client.W - r.X);  // never under the frame
            r.H = 1;
            c->Layout(r);
            continue;
        }
        if (IsSingleLine(*c))
            r.Y = std::find_if(rowOf.begin(), rowOf.end(), [&](auto& p) { return p.first == c; })->second;
        FitChild(*c, r);
        r.X += client.X - ScrolledColumns();
        r.Y += client.Y - ScrolledRows();
        c->Layout(r);
    }
}

tRect tControl::DeclaredCells() const {
    int cw = CellWidth(), ch = CellHeight();
    tRect r;
    r.X = FloorDiv(Left, cw);
    // Rounded to the nearest cell, at least one: with 8-pixel cells a Width of 100 gives 104 / 8 =
    // 13.
    r.W = NaturalCellWidth() >= 0 ? NaturalCellWidth() : std::max(1, (Width + cw / 2) / cw);
    if (IsSingleLine(*this)) {
        r.Y = FloorDiv(2 * Top + Height, 2 * ch);
        r.H = 1;
    } else {
        r.Y = FloorDiv(Top + ch / 2, ch);
        r.H = std::max(1, (Height + ch / 2) / ch);
    }
    return r;
}

// Children are clipped to the client area so that they cannot draw over the frame. Later children
// paint over earlier ones, and ControlAt searches backwards to match.
void tControl::PaintAll(tScreen& screen) {
    if (!Visible) return;
    tRect saved = screen.GetClip();
    screen.SetClip(saved.Intersect(Cells));
    Paint(screen);
    screen.SetClip(saved.Intersect(ClientCells()));
    for (tControl* c : Children) c->PaintAll(screen);
    screen.SetClip(saved);
}

tControl* tControl::ControlAt(int x, int y) {
    if (!Visible || !Cells.Contains(x, y)) return nullptr;
    if (ClientCells().Contains(x, y))
        for (auto it = Children.rbegin(); it != Children.rend(); ++it)
            if (tControl* hit = (*it)->ControlAt(x, y)) return hit;
    return this;
}

// Answers with the middle of the cell: with 8-pixel cells the third column gives 2 * 8 + 4 = 20. A
// one-line control answers half its pixel Height, as its single row stands for all of it.
void tControl::CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const {
    pixelX = (cellX - Cells.X) * CellWidth() + CellWidth() / 2;
    pixelY = IsSingleLine(*this) ? Height / 2 : (cellY - Cells.Y) * CellHeight() + CellHeight() / 2;
}

// The key is zeroed before action runs. The shift state is not looked at, so Ctrl or Alt with the
// key triggers it as well.
tControl::tKeyEvent KeyAction(uint16_t key, std::function<void()> action) {
    return [key, action = std::move(action)](tControl&, uint16_t& pressed, tShiftState) {
        if (pressed != key) return;
        pressed = 0;
        action();
    };
}
