/*
 * Keeps a timer's next due time on the monotonic clock and runs its handler, with one hold count
 * shared by all timers.
 */
#include "platform/ui/timer.h"

#include "platform/clock.h"
#include "platform/ui/application.h"

namespace {

int gHolds = 0;

}  // namespace

tTimerHold::tTimerHold() { ++gHolds; }

tTimerHold::~tTimerHold() { --gHolds; }

tTimer::tTimer(int intervalMs, bool enabled) : IntervalMs(intervalMs), IsEnabled(enabled) {
    // Set before the application learns of the timer, so it never sees the initial Due of 0.
    Restart();
    Application().TimerCreated(this);
}

tTimer::~tTimer() { Application().TimerGone(this); }

void tTimer::SetEnabled(bool enabled) {
    if (enabled == IsEnabled) return;
    IsEnabled = enabled;
    Restart();
}

void tTimer::SetInterval(int intervalMs) {
    IntervalMs = intervalMs;
    Restart();
}

void tTimer::Restart() { Due = TheClock().MonotonicMs() + IntervalMs; }

int64_t tTimer::DueMs() const {
    if (!IsEnabled || IntervalMs <= 0 || Running || !OnTimer || (gHolds > 0 && !ServesWaits)) return -1;
    return Due;
}

void tTimer::Fire() {
    Running = true;
    // The destructor also runs when OnTimer throws, and counts the next interval from the
    // handler's end: 1000 ms after a 300 ms handler makes 1300 ms between starts.
    struct tDone {
        tTimer* Timer;
        ~tDone() {
            Timer->Running = false;
            Timer->Due = TheClock().MonotonicMs() + Timer->IntervalMs;
        }
    } done{this};
    Due = TheClock().MonotonicMs() + IntervalMs;
    OnTimer(*this);
}
