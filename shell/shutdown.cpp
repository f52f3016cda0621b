#include "shell/shutdown.h"

#include "platform/clock.h"
#include "platform/ui/key_input.h"
#include "runtime/lock_client.h"
#include "shell/main_form.h"

#include <algorithm>
#include <csignal>

namespace {

volatile std::sig_atomic_t gShutdownSignal = 0;

void NoteSignal(int signal) { gShutdownSignal = signal; }

// A signal is noticed within this time of a wait; the front end's own wait may not wake for it.
constexpr int64_t kSignalPollMs = 200;

}  // namespace

void InstallShutdownSignals() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
    // Writes to a terminal that hung up must fail quietly, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int PendingShutdownSignal() { return gShutdownSignal; }

std::optional<tInputEvent> tSignalAwareFrontEnd::WaitEvent(int64_t deadlineMs, bool mustWait) {
    if (!mustWait) return Inner.WaitEvent(deadlineMs, false);
    for (;;) {
        if (gShutdownSignal) throw tShutdown{128 + gShutdownSignal};
        if (LockServerLocksLost()) {
            if (!EndRaised) {
                EndRaised = true;
                throw tShutdown{kExitStepFailed};
            }
            // A window of the program's close (a refused write's message) ends unseen, as on Esc.
            return KeyEvent(vkEscape, CharOfKey(vkEscape, 0), 0);
        }
        int64_t now = TheClock().MonotonicMs();
        int64_t slice = now + kSignalPollMs;
        bool last = deadlineMs >= 0 && deadlineMs <= slice;
        auto event = Inner.WaitEvent(last ? deadlineMs : slice, true);
        if (event || last) return event;
    }
}

void tSignalAwareFrontEnd::Present(const tScreen& screen) {
    // After a lost lock's message nothing more is shown: the program is ending.
    if (!LockServerLocksLost()) Inner.Present(screen);
}
