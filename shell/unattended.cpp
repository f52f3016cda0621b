#include "shell/unattended.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/key_input.h"
#include "runtime/text_format.h"
#include "runtime/wait_window.h"

#include <array>
#include <cstdio>

namespace {

// The windows of the batch run's chain that Enter answers: the warehouse dialog, whose fields
// offer the warehouses stored, and the report viewer, which Enter leaves.
constexpr std::array<const char*, 3> kAnsweredByEnter = {"fDotazy", "fPozri", "fPozri_2"};

bool AnsweredByEnter(const tForm& form) {
    for (const char* name : kAnsweredByEnter)
        if (form.Name == name) return true;
    return false;
}

// What the window shows, line by line without its frame: what a person would have read there.
std::string WindowText(tForm& form) {
    const tScreen& screen = Application().PaintScreen();
    tRect cells = form.CellRect();
    std::string text;
    for (int y = cells.Y; y < cells.Y + cells.H; ++y) {
        std::string row;
        for (int x = cells.X; x < cells.X + cells.W; ++x) {
            const tCell& cell = screen.At(x, y);
            row += cell.Attr & caLine ? ' ' : cell.Ch;
        }
        row = TrimRightBlanks(TrimLeftBlanks(row));
        if (!row.empty()) text += row + "\n";
    }
    return text;
}

void Say(const std::string& text) {
    std::fprintf(stderr, "%s", Cp1250ToUtf8(text).c_str());
    std::fflush(stderr);
}

}  // namespace

tUnattended::tUnattended() {
    Application().SetFrontEnd(this);
    SetMessageSink(this);  // after the front end, which installs its on-screen sink
    gNobodyAnswers = true;
}

tUnattended::~tUnattended() {
    gNobodyAnswers = false;
    SetMessageSink(nullptr);
    if (Application().FrontEnd() == this) Application().SetFrontEnd(nullptr);
}

std::optional<tInputEvent> tUnattended::WaitEvent(int64_t deadlineMs, bool mustWait) {
    if (!mustWait) return std::nullopt;
    tForm* form = Application().ActiveForm();
    if (form == &fErr()) return SitOutLockWait(deadlineMs);
    if (form && form->IsModal() && Answering && Answering() && AnsweredByEnter(*form)) {
        Say(TrimRightBlanks(TrimLeftBlanks(form->Caption)) + ": Enter\n");
        return KeyEvent(vkEnter, CharOfKey(vkEnter, 0), 0);
    }
    bool mainFormWaits = form && form == Application().MainForm && Patient && Patient();
    if (!mainFormWaits || deadlineMs < 0) throw tNeedsUser(form ? WindowText(*form) : std::string());
    int64_t now = TheClock().MonotonicMs();
    if (deadlineMs > now) TheClock().SleepMs(deadlineMs - now);
    return std::nullopt;
}

// The wait lasts the window's time, as a person would have seen it, and is then left: nobody
// can end it sooner, nor wait on.
std::optional<tInputEvent> tUnattended::SitOutLockWait(int64_t deadlineMs) {
    int64_t now = TheClock().MonotonicMs();
    if (deadlineMs > now) TheClock().SleepMs(deadlineMs - now);
    TfErr& wait = fErr();
    int64_t windowEnds = wait.Timer1.DueMs();
    if (windowEnds >= 0 && deadlineMs < windowEnds) return std::nullopt;  // another timer's turn
    gWaitLeft = true;
    wait.Timer1.SetEnabled(false);
    wait.Close();
    return std::nullopt;
}

void tUnattended::Note(const std::string& entry) {
    if (entry == "show: " + fErr().Name) Say(WindowText(fErr()));
}

void tUnattended::ShowMessage(const std::string& text) { Say(text + "\n"); }

bool tUnattended::AskYesNo(const std::string& question) { throw tNeedsUser(question + "\n"); }
