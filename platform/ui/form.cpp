#include "platform/ui/form.h"

#include "platform/ui/application.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

void CollectFocusable(tControl& parent, std::vector<tControl*>& out) {
    std::vector<tControl*> children = parent.Controls();
    std::stable_sort(children.begin(), children.end(),
                     [](const tControl* a, const tControl* b) { return a->TabOrder < b->TabOrder; });
    for (tControl* c : children) {
        if (!c->Visible || !c->Enabled) continue;
        if (c->CanFocus() && c->TabStop) out.push_back(c);
        CollectFocusable(*c, out);
    }
}

}  // namespace

tForm::tForm(std::string name) : tControl(nullptr, std::move(name)) {
    Visible = false;
    Color = clBtnFace;
    SetBounds(0, 0, 400, 300);
    Application().FormCreated(this);
}

tForm::~tForm() {
    Focus = Entered = nullptr;
    Application().FormGone(this);
}

void tForm::Show() {
    if (Visible) {
        BringToFront();
        return;
    }
    Visible = true;
    if (OnShow) OnShow(*this);
    if (!Focus || !Focus->CanFocus()) {
        FocusFirst();
    } else {
        Entered = Focus;
        Focus->FocusGained();
        if (Focus->OnEnter) Focus->OnEnter(*Focus);
    }
    Application().Raise(this);
}

int tForm::ShowModal() {
    if (InModalLoop) throw std::logic_error("form " + Name + " is already shown modally");
    tApplication& app = Application();
    if (!app.FrontEnd()) throw std::logic_error("no front end to show form " + Name);
    ModalResult = mrNone;
    InModalLoop = true;
    app.EnterModal(this);
    struct tModalGuard {
        tForm* Form;
        ~tModalGuard() {
            Form->InModalLoop = false;
            Application().LeaveModal(Form);
            Form->Hide();
        }
    } guard{this};
    Show();
    app.FrontEnd()->Note("show: " + Name);
    for (;;) {
        if (ModalResult == mrNone && (!Visible || app.Terminated())) ModalResult = mrCancel;
        if (ModalResult != mrNone) {
            tCloseAction action = tCloseAction::Hide;
            if (OnClose) RunHandler([&] { OnClose(*this, action); });
            if (action != tCloseAction::None) break;
            ModalResult = mrNone;
            if (!Visible) Show();
        }
        if (OnIdle) RunHandler([&] { OnIdle(*this); });
        if (ModalResult == mrNone && Visible) app.HandleEvent(true);
    }
    return ModalResult;
}

void tForm::Close() {
    if (InModalLoop) {
        if (ModalResult == mrNone) ModalResult = mrCancel;
        return;
    }
    tCloseAction action = tCloseAction::Hide;
    if (OnClose) OnClose(*this, action);
    if (action != tCloseAction::None) Hide();
}

void tForm::Hide() {
    if (!Visible) return;
    Visible = false;
    Application().Lower(this);
    if (OnHide) OnHide(*this);
}

void tForm::Repaint() { Application().Present(); }

void tForm::BringToFront() {
    if (Visible) Application().Raise(this);
}

void tForm::SetBounds(int left, int top, int width, int height) {
    bool resized = width != Width || height != Height;
    tControl::SetBounds(left, top, width, height);
    if (resized && OnResize) OnResize(*this);
}

bool tForm::Active() const { return Application().ActiveForm() == this; }

// A control gets OnExit only after its OnEnter. A handler of either that moves the focus again
// only changes where the move under way ends, so the control it passed over is neither entered
// nor left.
void tForm::FocusControl(tControl* control) {
    if (control != Focus) ViewMoved = false;
    Focus = control;
    if (!Visible || MovingFocus) return;  // hidden: the events follow when the form is shown
    MovingFocus = true;
    struct tMoved {
        bool& Moving;
        ~tMoved() { Moving = false; }
    } moved{MovingFocus};
    while (Entered != Focus) {
        if (tControl* left = std::exchange(Entered, nullptr)) {
            if (left->OnExit) left->OnExit(*left);
            continue;
        }
        tControl* entering = Entered = Focus;
        entering->FocusGained();
        if (entering->OnEnter) entering->OnEnter(*entering);
    }
}

void tForm::FocusFirst() {
    std::vector<tControl*> order;
    CollectFocusable(*this, order);
    Focus = Entered = nullptr;
    if (!order.empty()) {
        Focus = Entered = order.front();
        Focus->FocusGained();
        if (Focus->OnEnter) Focus->OnEnter(*Focus);
    }
}

void tForm::SelectNext(bool forward) {
    std::vector<tControl*> order;
    CollectFocusable(*this, order);
    if (order.empty()) return;
    auto it = std::find(order.begin(), order.end(), Focus);
    size_t n = order.size();
    size_t index = it == order.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(it - order.begin());
    index = forward ? (index + 1) % n : (index + n - 1) % n;
    FocusControl(order[index]);
}

tRect tForm::ClientCells() const {
    tRect r = CellRect();
    if (BorderStyle == tBorderStyle::None) return r;
    return {r.X + 1, r.Y + 1, r.W - 2, r.H - 2};
}

void tForm::CellToPixel(int cellX, int cellY, int& pixelX, int& pixelY) const {
    tRect client = ClientCells();
    pixelX = (cellX - client.X) * gCharWidth + gCharWidth / 2;
    pixelY = (cellY - client.Y) * gRowHeight + gRowHeight / 2;
}

tRect tForm::ScrollArea() const {
    tRect area = ClientCells();
    if (PinnedChild()) area.H = std::max(0, area.H - 1);
    return area;
}

bool tForm::ScrollsContent() const {
    tRect r = CellRect();
    return AutoScroll || r.W < Width / std::max(1, gCharWidth) || r.H < Height / std::max(1, gRowHeight);
}

// A list or edit drawn for a window whose frame took fewer cells reaches a cell or two past the
// client area, under the frame: it ends at the edge, in every window. In a window larger than the
// screen, one that would pass the right edge keeps its place and ends at the edge while it keeps
// room enough to show what is typed; else it keeps its width and the window scrolls to it.
void tForm::FitChild(const tControl& child, tRect& cells) const {
    constexpr int kNarrowestCells = 8, kFrameOverreach = 2;
    tRect area = ScrollArea();
    if (!ScrollsContent()) {
        if (!child.Narrows()) return;
        int over = cells.X + cells.W - area.W, under = cells.Y + cells.H - area.H;
        if (over > 0 && over <= kFrameOverreach && cells.W - over >= kNarrowestCells) cells.W -= over;
        if (under > 0 && under <= kFrameOverreach && cells.H - under >= 1) cells.H -= under;
        return;
    }
    if (&child == SqueezedChild) cells.H -= SqueezedRows;
    else if (SqueezedChild && cells.Y >= SqueezedBottom) cells.Y -= SqueezedRows;
    if (!child.Narrows()) return;
    if (cells.X + cells.W > area.W && area.W - cells.X >= kNarrowestCells) cells.W = area.W - cells.X;
    cells.W = std::max(1, std::min(cells.W, area.W));
    cells.H = std::max(1, std::min(cells.H, area.H));
}

// The window's content is taller than the screen's room: its tallest list, grid or memo gives up
// the rows over, down to three, and what lies under it moves up, so that less is left to scroll.
bool tForm::PlanSqueeze() {
    constexpr int kFewestRows = 3;
    const tControl* tallest = nullptr;
    tRect list{};
    int bottom = 0;
    if (ScrollsContent()) {
        for (const tControl* c : Controls()) {
            if (!c->Visible || c == PinnedChild()) continue;
            tRect r = c->DeclaredCells();
            bottom = std::max(bottom, r.Y + r.H);
            if (c->Narrows() && r.H > std::max(kFewestRows, list.H)) {
                tallest = c;
                list = r;
            }
        }
    }
    int rows = tallest ? std::min(bottom - ScrollArea().H, list.H - kFewestRows) : 0;
    if (rows <= 0) tallest = nullptr;
    bool changed = tallest != SqueezedChild || (tallest && rows != SqueezedRows);
    SqueezedChild = tallest;
    SqueezedRows = tallest ? rows : 0;
    SqueezedBottom = list.Y + list.H;
    return changed;
}

namespace {

// How far the view moves along one axis so that a control from at, size cells long, lies in the
// view from start, length cells long; its beginning wins when it is longer than the view.
int ScrollShift(int at, int size, int start, int length) {
    if (at < start) return at - start;
    if (at + size > start + length) return std::min(at - start, at + size - start - length);
    return 0;
}

}  // namespace

void tForm::ScrollToFocus() {
    if (PlanSqueeze()) Layout(CellRect());
    tRect area = ScrollArea();
    int bottom = 0, right = 0;
    for (const tControl* c : Controls()) {
        if (!c->Visible || c == PinnedChild()) continue;
        tRect r = c->CellRect();
        bottom = std::max(bottom, r.Y + r.H + ScrolledRows() - area.Y);
        right = std::max(right, r.X + r.W + ScrolledColumns() - area.X);
    }
    ContentRows = bottom;
    ContentColumns = right;
    if (!ScrollsContent()) {
        ScrollTop = ScrollLeft = 0;
        return;
    }
    int top = ScrollTop, left = ScrollLeft;
    if (Focus && Focus->Showing() && Focus != PinnedChild() && !ViewMoved) {
        tRect f = Focus->CellRect();
        top += ScrollShift(f.Y, f.H, area.Y, area.H);
        left += ScrollShift(f.X, f.W, area.X, area.W);
    }
    top = std::clamp(top, 0, std::max(0, ContentRows - area.H));
    left = std::clamp(left, 0, std::max(0, ContentColumns - area.W));
    if (top == ScrollTop && left == ScrollLeft) return;
    ScrollTop = top;
    ScrollLeft = left;
    Layout(CellRect());
}

void tForm::ScrollRows(int rows) {
    if (!ScrollsContent()) return;
    int top = std::clamp(ScrollTop + rows, 0, std::max(0, ContentRows - ScrollArea().H));
    ViewMoved = true;
    if (top == ScrollTop) return;
    ScrollTop = top;
    Layout(CellRect());
}

void tForm::Paint(tScreen& screen) {
    tRect r = CellRect();
    screen.Fill(r, Font.Color, Color);
    if (BorderStyle != tBorderStyle::None) {
        tColor frame = Active() ? clNavy : clGray;
        screen.Frame(r, frame, Color, Caption);
    }
    if (ScrollsContent()) PaintScrollBars(screen);
}

// The scroll bars in the right and the bottom edge: a track with the thumb where the client
// area lies in the content.
void tForm::PaintScrollBars(tScreen& screen) const {
    auto bar = [&](int view, int content, int scrolled, auto cell) {
        if (content <= view || view < 1) return;
        int first = scrolled * view / content;
        int last = std::max(first + 1, ((scrolled + view) * view + content - 1) / content);
        for (int i = 0; i < view; ++i) cell(i, i >= first && i < last ? "#" : ":");
    };
    tRect client = ScrollArea();
    bar(client.H, ContentRows, ScrollTop,
        [&](int i, const char* mark) { screen.Text(client.X + client.W, client.Y + i, mark, clBlack, clSilver); });
    if (BorderStyle == tBorderStyle::None) return;
    int y = CellRect().Y + CellRect().H - 1;
    bar(client.W, ContentColumns, ScrollLeft,
        [&](int i, const char* mark) { screen.Text(client.X + i, y, mark, clBlack, clSilver); });
}
