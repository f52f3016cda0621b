#include "platform/ui/application.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/form.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/screen_messages.h"
#include "platform/ui/timer.h"

#include <algorithm>

namespace {

template <class T>
void Drop(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool gShowingHandlerError = false;

// One box at a time: a timer that fails on every tick while the box is up adds no second one.
// The front end's log keeps what failed; the box shows what the user is to read.
void ShowHandlerError(const std::string& failed, const std::string& shown) {
    if (gShowingHandlerError) return;
    gShowingHandlerError = true;
    struct tDone {
        ~tDone() { gShowingHandlerError = false; }
    } done;
    if (tFrontEnd* front = Application().FrontEnd()) front->Note("error: " + failed);
    ShowMessageBox(shown);
}

}  // namespace

void RunHandler(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const tFrontEndClosed&) {
        throw;
    } catch (const tWaitLeft&) {
        // The user ended the run in a wait: the window it was started from shows again, and
        // without a word the user would take the work for done.
        Messages().ShowMessage("Čekání přerušeno, akce nebyla provedena"_cp);
    } catch (const std::exception& error) {
        if (!Application().FrontEnd()) throw;  // no window to show it in: the caller's business
        auto io = dynamic_cast<const tIoError*>(&error);
        if (io) {
            std::string text = IoErrorText(*io);
            return ShowHandlerError(text, text);
        }
        // Any other exception carries the program's own words, which are no message for a user.
        ShowHandlerError(error.what(), "Akce skončila chybou programu"_cp);
    }
}

tApplication& Application() {
    static tApplication application;
    return application;
}

tApplication::tApplication() = default;
tApplication::~tApplication() {
    if (Front) SetMessageSink(nullptr);
}

void tApplication::SetFrontEnd(tFrontEnd* frontEnd) {
    Front = frontEnd;
    if (Front) {
        Screen.Resize(Front->Columns(), Front->Rows());
        if (!ScreenSink) ScreenSink = std::make_unique<tScreenMessages>();
        SetMessageSink(ScreenSink.get());
    } else {
        SetMessageSink(nullptr);
    }
    // A new front end usually brings a new clock; every interval starts again on it.
    for (tTimer* timer : Timers) timer->Restart();
    MouseCapture = nullptr;
    PendingPress = {};
    MouseForm = nullptr;
}

tForm* tApplication::ActiveForm() const { return Activation.empty() ? nullptr : Activation.back(); }

tForm* tApplication::FindForm(const std::string& name) const {
    for (tForm* form : Forms)
        if (form->Name == name) return form;
    return nullptr;
}

tControl* tApplication::FindShownControl(const std::string& name) const {
    for (auto it = ZOrder.rbegin(); it != ZOrder.rend(); ++it)
        if (tControl* c = (*it)->FindControl(name); c && c->Showing()) return c;
    return nullptr;
}

void tApplication::Run(tForm& mainForm) {
    MainForm = &mainForm;
    struct tRunning {
        bool& Flag;
        bool Before;
        ~tRunning() { Flag = Before; }
    } running{Running, Running};
    Running = true;
    mainForm.Show();
    while (mainForm.Visible) HandleEvent(true);
}

bool tApplication::Terminated() const { return Running && MainForm && !MainForm->Visible; }

void tApplication::ProcessMessages() {
    RunHandler([&] { FlushPendingPress(); });
    FireDueTimers();
    if (!Front) return;
    if (Front->WantsFrames()) Front->Present(PaintScreen());
    // Bounded so that a front end fed faster than the work runs cannot starve it.
    for (int i = 0; i < 64; ++i) {
        auto event = Front->WaitEvent(TheClock().MonotonicMs(), false);
        if (!event) break;
        Deliver(*event);
    }
}

void tApplication::HandleEvent(bool mustWait) {
    if (!Front) throw std::logic_error("no front end for the user interface");
    bool pressed = false;
    RunHandler([&] { pressed = FlushPendingPress(); });
    if (pressed) return;
    if (Front->WantsFrames()) Front->Present(PaintScreen());
    auto event = Front->WaitEvent(NextTimerDue(), mustWait);
    FireDueTimers();
    if (event) Deliver(*event);
}

int64_t tApplication::NextTimerDue() const {
    int64_t next = -1;
    for (tTimer* timer : Timers) {
        int64_t due = timer->DueMs();
        if (due >= 0 && (next < 0 || due < next)) next = due;
    }
    return next;
}

void tApplication::FireDueTimers() {
    // Each timer fires at most once a pass, earliest first; a handler may free other timers.
    std::vector<tTimer*> fired;
    for (;;) {
        int64_t now = TheClock().MonotonicMs();
        tTimer* next = nullptr;
        for (tTimer* timer : Timers) {
            int64_t due = timer->DueMs();
            if (due < 0 || due > now) continue;
            if (std::find(fired.begin(), fired.end(), timer) != fired.end()) continue;
            if (!next || due < next->DueMs()) next = timer;
        }
        if (!next) return;
        fired.push_back(next);
        RunHandler([next] { next->Fire(); });
    }
}

void tApplication::Deliver(const tInputEvent& event) {
    switch (event.Kind) {
    case tInputEvent::Key:
        RunHandler([&] { DeliverKey(event); });
        break;
    case tInputEvent::Resize: {
        Screen.Resize(Front->Columns(), Front->Rows());
        std::vector<tForm*> shown = ZOrder;  // a handler may show or hide forms
        for (tForm* form : shown)
            if (std::find(ZOrder.begin(), ZOrder.end(), form) != ZOrder.end() && form->OnScreenResize)
                RunHandler([form] { form->OnScreenResize(*form); });
        break;
    }
    default:
        RunHandler([&] { DeliverMouse(event); });
        break;
    }
}

void tApplication::DeliverKey(const tInputEvent& event) {
    HintControl = nullptr;
    tForm* form = ActiveForm();
    if (!form) return;
    tControl* target = form->ActiveControl();
    if (target && !target->CanFocus()) {
        form->SelectNext();
        target = form->ActiveControl();
        if (target && !target->CanFocus()) target = nullptr;
    }
    if (event.KeyCode == vkTab && !(event.Shift & (ssCtrl | ssAlt)) && !(target && target->WantsTab())) {
        form->SelectNext(!(event.Shift & ssShift));
        return;
    }
    tControl* keyTarget = target ? target : form;
    FlushPendingPress();
    if (event.Char != 0) PendingPress = {keyTarget, event.Char};
    if (event.KeyCode != 0) {
        KeyTargets.push_back(keyTarget);
        struct tPop {
            std::vector<tControl*>& Stack;
            ~tPop() { Stack.pop_back(); }
        } pop{KeyTargets};
        size_t slot = KeyTargets.size() - 1;
        uint16_t key = event.KeyCode;
        bool previewed = form->KeyPreview && form->OnKeyDown;
        if (previewed) form->OnKeyDown(*form, key, event.Shift);
        if (key != 0 && KeyTargets[slot] == form && previewed) form->KeyDown(key, event.Shift);  // seen once
        else if (key != 0 && KeyTargets[slot]) KeyTargets[slot]->DeliverKeyDown(key, event.Shift);
    }
    FlushPendingPress();
}

bool tApplication::FlushPendingPress() {
    tControl* target = PendingPress.Target;
    char ch = PendingPress.Char;
    PendingPress = {};
    if (!target) return false;
    tForm* form = target->OwnerForm();
    KeyTargets.push_back(target);
    struct tPop {
        std::vector<tControl*>& Stack;
        ~tPop() { Stack.pop_back(); }
    } pop{KeyTargets};
    size_t slot = KeyTargets.size() - 1;
    if (form && form->KeyPreview && form->OnKeyPress && target != form) form->OnKeyPress(*form, ch);
    if (ch != 0 && KeyTargets[slot]) KeyTargets[slot]->DeliverKeyPress(ch);
    return true;
}

void tApplication::DeliverMouse(const tInputEvent& event) {
    PaintScreen();
    tForm* form = nullptr;
    for (auto it = ZOrder.rbegin(); it != ZOrder.rend() && !form; ++it)
        if ((*it)->CellRect().Contains(event.X, event.Y)) form = *it;

    if (event.Kind == tInputEvent::MouseMove && form != MouseForm) {
        MouseForm = form;
        if (form && form->OnMouseEnter) form->OnMouseEnter(*form);
    }
    tControl* target = MouseCapture;
    if (event.Kind == tInputEvent::MouseMove && !target) HintControl = nullptr;
    if (!target) {
        if (!form) return;
        // Under a modal window only that window and those shown after it take the mouse, even
        // a topmost one drawn above it.
        if (!ModalStack.empty()) {
            auto modal = std::find(Activation.begin(), Activation.end(), ModalStack.back());
            auto here = std::find(Activation.begin(), Activation.end(), form);
            if (here < modal) {
                if (event.Kind == tInputEvent::MouseDown) Beep();
                return;
            }
        }
        target = form->ControlAt(event.X, event.Y);
        if (!target) return;
        if (event.Kind == tInputEvent::MouseMove) HintControl = target;
    }
    if (event.Kind == tInputEvent::MouseDown || event.Kind == tInputEvent::DoubleClick) {
        if (form && !form->Active()) form->BringToFront();
        MouseCapture = target;
    }
    int x = 0, y = 0;
    target->CellToPixel(event.X, event.Y, x, y);
    target->DeliverMouse(event, x, y);
    if (event.Kind == tInputEvent::MouseUp) MouseCapture = nullptr;
    // A plain right click opens the popup menu; with Ctrl it is the window's own business.
    bool plain = !(event.Shift & (ssCtrl | ssShift | ssAlt));
    if (event.Kind == tInputEvent::MouseDown && event.Button == tMouseButton::Right && plain) {
        tPopupMenu* menu = nullptr;
        for (tControl* c = target; c && !menu; c = c->Parent()) menu = c->PopupMenu;
        if (menu) {
            MouseCapture = nullptr;
            menu->Popup(event.X * gCharWidth, event.Y * gRowHeight);
        }
    }
}

void tApplication::WorkAreaSize(int& width, int& height) const {
    // The front end's size: the screen picture follows it only at the next paint.
    width = (Front ? Front->Columns() : Screen.Columns()) * gCharWidth;
    height = (Front ? Front->Rows() : Screen.Rows()) * gRowHeight;
}

void tApplication::Beep() {
    if (Front) Front->Beep();
}

void tApplication::SetClipboardText(const std::string& text) {
    if (Front) Front->SetClipboardText(text);
}

void tApplication::LayoutForm(tForm& form) {
    int cols = Screen.Columns(), rows = Screen.Rows();
    int cw = std::max(1, gCharWidth), ch = std::max(1, gRowHeight);
    tRect r;
    r.W = std::max(form.Width / cw, static_cast<int>(form.Caption.size()) + 4);
    r.H = std::max(form.Height / ch, form.BorderStyle == tBorderStyle::None ? 1 : 3);
    r.W = std::min(r.W, cols);
    r.H = std::min(r.H, rows);
    r.X = std::clamp(form.Left / cw, 0, cols - r.W);
    r.Y = std::clamp(form.Top / ch, 0, rows - r.H);
    form.Layout(r);
    form.ScrollToFocus();
}

const tScreen& tApplication::PaintScreen() {
    if (Front && (Screen.Columns() != Front->Columns() || Screen.Rows() != Front->Rows()))
        Screen.Resize(Front->Columns(), Front->Rows());
    Screen.Clear(clTeal);
    for (tForm* form : ZOrder) {
        LayoutForm(*form);
        Screen.ResetClip();
        form->PaintAll(Screen);
    }
    Screen.ResetClip();
    PaintHint();
    return Screen;
}

// The hint of the control under the pointer (or of its nearest parent that has one) shows on
// the bottom line while its form asks for hints.
void tApplication::PaintHint() {
    if (!HintControl || !HintControl->Showing()) return;
    tForm* form = HintControl->OwnerForm();
    if (!form || !form->ShowHint) return;
    for (tControl* c = HintControl; c; c = c->Parent()) {
        if (c->Hint.empty()) continue;
        int width = std::min(static_cast<int>(c->Hint.size()) + 2, Screen.Columns());
        int y = Screen.Rows() - 1;
        Screen.Fill({0, y, width, 1}, clBlack, 0xE1FFFF);
        Screen.Text(1, y, c->Hint, clBlack, 0xE1FFFF, 0, width - 2);
        return;
    }
}

void tApplication::Present() {
    if (Front && Front->WantsFrames()) Front->Present(PaintScreen());
}

void tApplication::FormCreated(tForm* form) { Forms.push_back(form); }

void tApplication::FormGone(tForm* form) {
    Drop(Forms, form);
    Drop(ZOrder, form);
    Drop(Activation, form);
    Drop(ModalStack, form);
    if (MainForm == form) MainForm = nullptr;
    if (LastActive == form) LastActive = nullptr;
    if (MouseForm == form) MouseForm = nullptr;
    if (HintControl && HintControl->OwnerForm() == form) HintControl = nullptr;
}

void tApplication::ControlGone(tControl* control) {
    for (tForm* form : Forms) {
        if (form->Focus == control) form->Focus = nullptr;
        if (form->Entered == control) form->Entered = nullptr;
    }
    for (tControl*& target : KeyTargets)
        if (target == control) target = nullptr;
    if (PendingPress.Target == control) PendingPress = {};
    if (HintControl == control) HintControl = nullptr;
    if (MouseCapture == control) MouseCapture = nullptr;
}

void tApplication::TimerCreated(tTimer* timer) { Timers.push_back(timer); }

void tApplication::TimerGone(tTimer* timer) {
    Drop(Timers, timer);
}

void tApplication::Raise(tForm* form) {
    Drop(ZOrder, form);
    Drop(Activation, form);
    Activation.push_back(form);
    // Topmost windows stay above the others.
    auto place = ZOrder.end();
    if (!form->TopMost)
        place = std::find_if(ZOrder.begin(), ZOrder.end(), [](tForm* f) { return f->TopMost; });
    ZOrder.insert(place, form);
    UpdateActive();
}

void tApplication::Lower(tForm* form) {
    Drop(ZOrder, form);
    Drop(Activation, form);
    if (MouseCapture && MouseCapture->OwnerForm() == form) MouseCapture = nullptr;
    UpdateActive();
}

void tApplication::EnterModal(tForm* form) {
    ModalStack.push_back(form);
    MouseCapture = nullptr;  // the press that opened the window belongs to the window below
}

void tApplication::LeaveModal(tForm* form) {
    Drop(ModalStack, form);
}

void tApplication::UpdateActive() {
    tForm* now = ActiveForm();
    if (now == LastActive) return;
    tForm* old = LastActive;
    LastActive = now;
    if (old && old->OnDeactivate) old->OnDeactivate(*old);
    // The main form's first activation does the start's work: what fails there is told too.
    if (now && now->OnActivate) RunHandler([now] { now->OnActivate(*now); });
}
