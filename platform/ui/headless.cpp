/*
 * Plays queued steps as the input of the window loops and moves a virtual clock forward instead of
 * waiting. The builder calls only append to Script; a step takes effect when a loop calls
 * WaitEvent, which schedules the front step, advances Clock to its time and lets TakeStep carry it
 * out. TakeStep returns the first event of a step and puts the rest in Pending, which WaitEvent
 * empties before it looks at the script or the clock again. Screen reads paint through
 * Application() at the moment of the call.
 */
#include "platform/ui/headless.h"

#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/key_input.h"

// ClockInstall takes Clock, so Clock must stay declared before it in the class: members are built
// in the order of declaration.
tHeadless::tHeadless(int columns, int rows)
    : ScreenColumns(columns), ScreenRows(rows), ClockInstall(Clock) {
    Application().SetFrontEnd(this);
}

tHeadless::~tHeadless() {
    // Another front end may have been set since the constructor ran; that one stays in place.
    if (Application().FrontEnd() == this) Application().SetFrontEnd(nullptr);
}

namespace {

tHeadless::tStep NewStep(tHeadless::tStep::tKind kind, std::vector<tInputEvent> events = {}) {
    tHeadless::tStep step;
    step.Kind = kind;
    step.Events = std::move(events);
    return step;
}

}  // namespace

tHeadless& tHeadless::Key(uint16_t key, tShiftState shift) {
    Script.push_back(NewStep(tStep::Keys, ExpandKeyStroke(key, shift)));
    return *this;
}

tHeadless& tHeadless::Text(const std::string& cp1250) {
    // One step per character, so timers can fire between two characters. With SpacingMs at 100,
    // "abc" spans at least 200 ms from its first character to its last.
    for (char c : cp1250) Script.push_back(NewStep(tStep::Keys, {TypedChar(c)}));
    return *this;
}

tHeadless& tHeadless::Wait(int milliseconds) {
    tStep step = NewStep(tStep::Wait);
    step.Ms = milliseconds;
    Script.push_back(step);
    return *this;
}

tHeadless& tHeadless::AddMouse(std::vector<tInputEvent> events, std::string target) {
    tStep step = NewStep(tStep::Mouse, std::move(events));
    step.Target = std::move(target);
    Script.push_back(std::move(step));
    return *this;
}

namespace {

tInputEvent MouseEvent(tInputEvent::tKind kind, int x, int y, tMouseButton button, tShiftState shift) {
    tInputEvent e;
    e.Kind = kind;
    e.X = x;
    e.Y = y;
    e.Button = button;
    e.Shift = shift;
    return e;
}

std::vector<tInputEvent> ClickEvents(int x, int y, tMouseButton button, tShiftState shift, bool twice) {
    std::vector<tInputEvent> events{MouseEvent(tInputEvent::MouseDown, x, y, button, shift),
                                    MouseEvent(tInputEvent::MouseUp, x, y, button, shift)};
    if (twice) {
        // DoubleClick takes the place of the second MouseDown, so the order is down, up, double
        // click, up. All four belong to one step and no virtual time is added between them.
        events.push_back(MouseEvent(tInputEvent::DoubleClick, x, y, button, shift | ssDouble));
        events.push_back(MouseEvent(tInputEvent::MouseUp, x, y, button, shift));
    }
    return events;
}

}  // namespace

tHeadless& tHeadless::Click(const std::string& control, tMouseButton button, tShiftState shift) {
    // The cell 0, 0 is a placeholder that TakeStep overwrites, because the step has a target name.
    return AddMouse(ClickEvents(0, 0, button, shift, false), control);
}

tHeadless& tHeadless::DblClick(const std::string& control) {
    return AddMouse(ClickEvents(0, 0, tMouseButton::Left, 0, true), control);
}

tHeadless& tHeadless::ClickCell(int x, int y, tMouseButton button, tShiftState shift) {
    return AddMouse(ClickEvents(x, y, button, shift, false), "");
}

tHeadless& tHeadless::DblClickCell(int x, int y) {
    return AddMouse(ClickEvents(x, y, tMouseButton::Left, 0, true), "");
}

tHeadless& tHeadless::Press(int x, int y, tMouseButton button, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseDown, x, y, button, shift)}, "");
}

tHeadless& tHeadless::Move(int x, int y, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseMove, x, y, tMouseButton::Left, shift)}, "");
}

tHeadless& tHeadless::Release(int x, int y, tMouseButton button, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseUp, x, y, button, shift)}, "");
}

tHeadless& tHeadless::Press(const std::string& control, tMouseButton button, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseDown, 0, 0, button, shift)}, control);
}

tHeadless& tHeadless::Move(const std::string& control, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseMove, 0, 0, tMouseButton::Left, shift)}, control);
}

tHeadless& tHeadless::Release(const std::string& control, tMouseButton button, tShiftState shift) {
    return AddMouse({MouseEvent(tInputEvent::MouseUp, 0, 0, button, shift)}, control);
}

tHeadless& tHeadless::Wheel(const std::string& control, int rows) {
    tInputEvent e = MouseEvent(tInputEvent::MouseWheel, 0, 0, tMouseButton::Left, 0);
    e.WheelRows = rows;
    return AddMouse({e}, control);
}

tHeadless& tHeadless::Resize(int columns, int rows) {
    // The size changes in a step of its own before the Resize event, so Columns() and Rows()
    // already give the new values when a loop receives that event.
    Do([this, columns, rows] {
        ScreenColumns = columns;
        ScreenRows = rows;
    });
    tInputEvent e;
    e.Kind = tInputEvent::Resize;
    Script.push_back(NewStep(tStep::Keys, {e}));
    return *this;
}

tHeadless& tHeadless::ExpectTop(const std::string& formName) {
    tStep step = NewStep(tStep::Expect);
    step.Target = formName;
    Script.push_back(std::move(step));
    return *this;
}

tHeadless& tHeadless::Do(std::function<void()> action) {
    tStep step = NewStep(tStep::Action);
    step.Run = std::move(action);
    Script.push_back(std::move(step));
    return *this;
}

std::optional<tInputEvent> tHeadless::WaitEvent(int64_t deadlineMs, bool mustWait) {
    // The rest of a started step goes out first, whatever the deadline, so a timer cannot split a
    // key stroke or a click.
    if (!Pending.empty()) {
        tInputEvent event = Pending.front();
        Pending.pop_front();
        return event;
    }
    int64_t now = Clock.MonotonicMs();
    if (Script.empty()) {
        if (!mustWait) return std::nullopt;
        tForm* form = Application().ActiveForm();
        Fail("the script ended while " + (form ? "form " + form->Name : std::string("the program")) +
             " waits for input");
    }
    tStep& step = Script.front();
    // Due is fixed when the step first reaches the front. Later calls, after timers have moved the
    // clock, must not push it back again.
    if (!step.Scheduled) {
        int gap = step.Kind == tStep::Wait ? step.Ms
                  : (step.Kind == tStep::Expect || step.Kind == tStep::Action) ? 0
                  : SpacingMs;
        // If a step ended at 1000 and SpacingMs is 100, a key is due at 1100; with Wait(500)
        // between them the wait is due at 1500 and the key at 1600. When the clock is already past
        // that time, the step is due at once.
        step.Due = std::max(now, LastStepMs + gap);
        step.Scheduled = true;
    }
    if (!mustWait) {
        // A caller that need not wait never moves the clock; it gets a step only if that step is
        // already due.
        if (step.Due > now) return std::nullopt;
    } else if (deadlineMs >= 0 && deadlineMs < step.Due) {
        // A timer comes before the step: the clock stops at the deadline and the step stays
        // queued. At 1000 with a deadline of 1040 and a step due at 1100, this call ends at 1040
        // and the step keeps its 1100.
        if (deadlineMs > now) Clock.Advance(deadlineMs - now);
        return std::nullopt;
    }
    if (step.Due > now) Clock.Advance(step.Due - now);
    LastStepMs = Clock.MonotonicMs();
    return TakeStep();
}

std::optional<tInputEvent> tHeadless::TakeStep() {
    // The step leaves the queue before it runs, since an action may append steps or start a loop
    // that calls WaitEvent again.
    tStep step = std::move(Script.front());
    Script.pop_front();
    switch (step.Kind) {
    case tStep::Wait:
        return std::nullopt;
    case tStep::Action:
        step.Run();
        return std::nullopt;
    case tStep::Expect: {
        std::string active = ActiveFormName();
        if (active != step.Target) Fail("expected form " + step.Target + " on top, found " + (active.empty() ? "none" : active));
        return std::nullopt;
    }
    case tStep::Mouse:
        if (!step.Target.empty()) {
            // The control is looked up only now, so it may have appeared or moved since the script
            // was written. A control at X 10 with W 7 is hit at column 13, and all events of the
            // step share that cell.
            tRect r = CellsOf(step.Target);
            for (auto& e : step.Events) {
                e.X = r.X + r.W / 2;
                e.Y = r.Y + r.H / 2;
            }
        }
        break;
    case tStep::Keys:
        break;
    }
    // Keys and Mouse steps must hold at least one event, because front() needs one.
    for (size_t i = 1; i < step.Events.size(); ++i) Pending.push_back(step.Events[i]);
    return step.Events.front();
}

tRect tHeadless::CellsOf(const std::string& control) {
    Application().PaintScreen();
    tControl* c = Application().FindShownControl(control);
    if (!c) Fail("no shown control named " + control);
    return c->CellRect();
}

void tHeadless::Note(const std::string& entry) {
    Log.push_back(entry);
    // The entry is in Log before the hook runs, so it is kept even if the hook throws.
    if (!ErrorsExpected && UnexpectedError && entry.starts_with("error: ")) UnexpectedError(entry);
}

void tHeadless::Fail(const std::string& why) {
    // With both queues empty, no leftover step reaches a loop that runs after the throw.
    Script.clear();
    Pending.clear();
    throw tHeadlessError("Headless: " + why + "\n" + Dump());
}

std::string tHeadless::Row(int y) { return Application().PaintScreen().RowText(y); }

std::string tHeadless::RowUtf8(int y) {
    std::string row = Row(y);
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return Cp1250ToUtf8(row);
}

bool tHeadless::ScreenContains(const std::string& cp1250) {
    const tScreen& screen = Application().PaintScreen();
    // Rows are searched one by one, so text that continues on the next row is not found.
    for (int y = 0; y < screen.Rows(); ++y)
        if (screen.RowText(y).find(cp1250) != std::string::npos) return true;
    return false;
}

tCell tHeadless::Cell(int x, int y) { return Application().PaintScreen().At(x, y); }

std::string tHeadless::ActiveFormName() {
    tForm* form = Application().ActiveForm();
    return form ? form->Name : std::string();
}

std::string tHeadless::FocusedControlName() {
    tForm* form = Application().ActiveForm();
    return form && form->ActiveControl() ? form->ActiveControl()->Name : std::string();
}

std::string tHeadless::Dump() {
    std::string dump = Application().PaintScreen().Dump();
    return "active form: " + ActiveFormName() + ", focus: " + FocusedControlName() + "\n" + dump;
}
