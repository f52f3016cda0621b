/*
 * Supplies the program's time through one replaceable clock: the real one reads the system, the
 * virtual one computes its date from a start and the milliseconds it was advanced. Both turn epoch
 * milliseconds into date parts with the same helper, the real clock in local time and the virtual
 * one in UTC.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

tRealClock gRealClock;
tClock* gClock = &gRealClock;

tDateTime FromEpochMs(int64_t epochMs, bool local) {
    time_t seconds = static_cast<time_t>(epochMs / 1000);
    struct tm parts {};
    if (local)
        localtime_r(&seconds, &parts);
    else
        gmtime_r(&seconds, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(epochMs % 1000)};
}

// Reads the parts as UTC, so it undoes FromEpochMs only when that was called with local false.
int64_t ToEpochMs(const tDateTime& t) {
    struct tm parts {};
    parts.tm_year = t.Year - 1900;
    parts.tm_mon = t.Month - 1;
    parts.tm_mday = t.Day;
    parts.tm_hour = t.Hour;
    parts.tm_min = t.Minute;
    parts.tm_sec = t.Second;
    return static_cast<int64_t>(timegm(&parts)) * 1000 + t.Millisecond;
}

}  // namespace

tDateTime tRealClock::Now() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return FromEpochMs(ms, true);
}

int64_t tRealClock::MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t tRealClock::SinceBootMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void tRealClock::SleepMs(int64_t milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void tRealClock::SleepUs(int64_t microseconds) {
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// Virtual time is kept as UTC arithmetic so that it never depends on the host's time zone.
tVirtualClock::tVirtualClock(tDateTime start) : StartEpochMs(ToEpochMs(start)) {}

tDateTime tVirtualClock::Now() { return FromEpochMs(StartEpochMs + ElapsedMs, false); }

// Follows the real boot clock, so Advance alone does not move it.
int64_t tVirtualClock::SinceBootMs() { return gRealClock.SinceBootMs() + SuspendedMs; }

// A negative step counts as 0 but still calls OnAdvance, which gets the total elapsed time, not
// the step.
void tVirtualClock::Advance(int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    ElapsedMs += milliseconds;
    if (OnAdvance) OnAdvance(ElapsedMs);
}

// The work waited on is another process's, which needs real time to be done: a busy process
// that holds the share table for a few milliseconds would otherwise outlast the whole retry.
void tVirtualClock::SleepUs(int64_t microseconds) {
    if (microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    // Parts of a millisecond are carried over: three sleeps of 400 us reach 1200, advance the
    // clock by 1 ms and leave 200.
    PendingUs += std::max<int64_t>(0, microseconds);
    if (PendingUs < 1000) return;
    Advance(PendingUs / 1000);
    PendingUs %= 1000;
}

// Moves the start instead of ElapsedMs, so the elapsed count never jumps: with 5000 ms elapsed,
// the start becomes the wanted time less 5 s.
void tVirtualClock::SetNow(tDateTime now) { StartEpochMs = ToEpochMs(now) - ElapsedMs; }

tClock& TheClock() { return *gClock; }

// Only the pointer is kept, so the clock must outlive its use; null brings the real clock back.
void SetClock(tClock* clock) { gClock = clock ? clock : &gRealClock; }
