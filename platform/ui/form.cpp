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
        if (c->CanFocus()) out.push_back(c);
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

void tForm::ScrollToFocus() {
    tRect area = ScrollArea();
    int bottom = 0;
    for (const tControl* c : Controls())
        if (c->Visible && c != PinnedChild())
            bottom = std::max(bottom, c->CellRect().Y + c->CellRect().H + ScrolledRows() - area.Y);
    ContentRows = bottom;
    if (!AutoScroll) {
        ScrollTop = 0;
        return;
    }
    int top = ScrollTop;
    if (Focus && Focus->Showing() && Focus != PinnedChild()) {
        tRect f = Focus->CellRect();
        if (f.Y + f.H > area.Y + area.H) top += f.Y + f.H - (area.Y + area.H);
        if (f.Y < area.Y) top -= area.Y - f.Y;
    }
    top = std::clamp(top, 0, std::max(0, ContentRows - area.H));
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
    tRect client = ScrollArea();
    if (!AutoScroll || ContentRows <= client.H || client.H < 1) return;
    // The scroll bar in the right edge: a track with the thumb where the client area lies.
    int x = client.X + client.W;
    int first = ScrollTop * client.H / ContentRows;
    int last = std::max(first + 1, ((ScrollTop + client.H) * client.H + ContentRows - 1) / ContentRows);
    for (int row = 0; row < client.H; ++row)
        screen.Text(x, client.Y + row, row >= first && row < last ? "#" : ":", clBlack, clSilver);
}
