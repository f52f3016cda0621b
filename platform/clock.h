#pragma once
// Every wait and timer of the program reads time through the Clock, so that tests run the
// same waits on virtual time in microseconds of real time.
#include <algorithm>
#include <cstdint>
#include <functional>

struct tDateTime {
    int Year = 2000, Month = 1, Day = 1;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

class tClock {
public:
    virtual ~tClock() = default;
    virtual tDateTime Now() = 0;              // local date and time of day
    virtual int64_t MonotonicMs() = 0;        // never goes back; for deadlines and timers
    // Never goes back and counts the time the machine slept suspended too: for a time that
    // another machine measures as well (the lock server's grace against the workstation's
    // lease), where a laptop closed and opened again has missed all that passed meanwhile.
    virtual int64_t SinceBootMs() = 0;
    virtual void SleepMs(int64_t milliseconds) = 0;
    virtual void SleepUs(int64_t microseconds) = 0;  // for waits on work of a few microseconds
    // How long a wait for outside input (a socket) may block in real time before it asks the
    // clock again: the whole wait on the real clock; 1 ms on a virtual one, whose time moves
    // only with the sleeps between.
    virtual int64_t RealWaitSliceMs(int64_t wantedMs) = 0;
};

class tRealClock : public tClock {
public:
    tDateTime Now() override;
    int64_t MonotonicMs() override;
    int64_t SinceBootMs() override;
    void SleepMs(int64_t milliseconds) override;
    void SleepUs(int64_t microseconds) override;
    int64_t RealWaitSliceMs(int64_t wantedMs) override { return wantedMs; }
};

// Time that moves only when told to. A sleep advances it at once; OnAdvance, when set, runs
// after every advance so a test can let "another workstation" act during a wait.
class tVirtualClock : public tClock {
public:
    explicit tVirtualClock(tDateTime start = {2026, 1, 1, 8, 0, 0, 0});
    tDateTime Now() override;
    int64_t MonotonicMs() override { return ElapsedMs; }
    // The machine's real time, moved on by Suspend: what it is compared with runs in another
    // process (a lock server), in real time, and a workstation stopped in a test must see it pass.
    int64_t SinceBootMs() override;
    void SleepMs(int64_t milliseconds) override { Advance(milliseconds); }
    // Sleeps in real time too; the virtual time moves once whole milliseconds add up.
    void SleepUs(int64_t microseconds) override;
    int64_t RealWaitSliceMs(int64_t wantedMs) override { return wantedMs < 1 ? wantedMs : 1; }
    void Advance(int64_t milliseconds);
    void SetNow(tDateTime now);
    // The machine slept suspended this long: only SinceBootMs moves.
    void Suspend(int64_t milliseconds) { SuspendedMs += std::max<int64_t>(0, milliseconds); }

    std::function<void(int64_t elapsedMs)> OnAdvance;

private:
    int64_t StartEpochMs;
    int64_t ElapsedMs = 0;
    int64_t PendingUs = 0;
    int64_t SuspendedMs = 0;
};

tClock& TheClock();
// Installs a clock for the whole process; nullptr restores the real one. The caller keeps
// ownership and must restore before the clock dies (see tScopedClock).
void SetClock(tClock* clock);

class tScopedClock {
public:
    explicit tScopedClock(tClock& clock) { SetClock(&clock); }
    ~tScopedClock() { SetClock(nullptr); }
    tScopedClock(const tScopedClock&) = delete;
    tScopedClock& operator=(const tScopedClock&) = delete;
};
