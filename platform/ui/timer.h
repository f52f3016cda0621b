#pragma once
// A timer fires OnTimer every Interval milliseconds of the Clock while it is enabled, from
// whatever loop is running (the main form's timers keep firing inside every modal window).
// A timer whose handler is still running (it showed a modal window) does not fire again until
// the handler returns, and none fires while a tTimerHold stands, except the ones that serve
// the wait inside it.
#include <cstdint>
#include <functional>

class tTimer {
public:
    explicit tTimer(int intervalMs = 1000, bool enabled = true);
    ~tTimer();
    tTimer(const tTimer&) = delete;
    tTimer& operator=(const tTimer&) = delete;

    std::function<void(tTimer& sender)> OnTimer;
    // Fires also while a tTimerHold stands: the timer that ends the wait the hold is made for.
    bool ServesWaits = false;

    void SetEnabled(bool enabled);  // enabling starts a full interval from now
    bool Enabled() const { return IsEnabled; }
    void SetInterval(int intervalMs);  // restarts the interval when enabled
    int Interval() const { return IntervalMs; }

    int64_t DueMs() const;  // -1 when it cannot fire
    void Fire();            // called by the application when due
    void Restart();         // a full interval from now (the application calls it on a new clock)

private:
    int IntervalMs;
    bool IsEnabled;
    bool Running = false;
    int64_t Due = 0;
};

// Holds back every timer but those that serve waits while it stands: what a timer starts then
// comes after the work the hold covers (a request to the lock server waiting for its reply),
// never inside it. The timers stay due and fire once the last hold has ended.
class tTimerHold {
public:
    tTimerHold();
    ~tTimerHold();
    tTimerHold(const tTimerHold&) = delete;
    tTimerHold& operator=(const tTimerHold&) = delete;
};
