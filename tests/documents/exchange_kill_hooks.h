#pragma once
// A workstation that runs an exchange and stops at the given step of the run or at the given
// point of its file switch: ending itself, as a kill would, or held there until told to go on.
#include "documents/exchange_run.h"
#include "runtime/file_switch.h"
#include "tests/runtime/workstations.h"

#include <functional>
#include <optional>
#include <unistd.h>
#include <utility>

inline void StopExchangeAt(std::optional<tExchangeStep> step, std::optional<std::pair<tSwitchPoint, int>> switchPoint,
                           std::function<void()> stop) {
    SetExchangeHook([step, stop](tExchangeStep at) {
        if (step && at == *step) stop();
    });
    SetFileSwitchHook([switchPoint, stop](tSwitchPoint point, int index) {
        if (switchPoint && point == switchPoint->first && index == switchPoint->second) stop();
    });
}

inline void KillExchangeAt(std::optional<tExchangeStep> step,
                           std::optional<std::pair<tSwitchPoint, int>> switchPoint) {
    StopExchangeAt(step, switchPoint, [] { ::_exit(kCrashedExit); });
}

// Held: tells held, then waits in real time (up to realMs) for go.
inline void HoldExchangeAt(std::optional<tExchangeStep> step, std::optional<std::pair<tSwitchPoint, int>> switchPoint,
                           const tSignal& held, const tSignal& go, int realMs = 60000) {
    StopExchangeAt(step, switchPoint, [&held, &go, realMs] {
        held.Raise();
        go.Wait(realMs);
    });
}
