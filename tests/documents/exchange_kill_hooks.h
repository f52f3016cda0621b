#pragma once
// A workstation that runs an exchange and ends itself, as a kill would, at the given step of the
// run or at the given point of its file switch.
#include "documents/exchange_run.h"
#include "documents/file_switch.h"
#include "tests/runtime/workstations.h"

#include <optional>
#include <unistd.h>
#include <utility>

inline void KillExchangeAt(std::optional<tExchangeStep> step,
                           std::optional<std::pair<tSwitchPoint, int>> switchPoint) {
    SetExchangeHook([step](tExchangeStep at) {
        if (step && at == *step) ::_exit(kCrashedExit);
    });
    SetFileSwitchHook([switchPoint](tSwitchPoint point, int index) {
        if (switchPoint && point == switchPoint->first && index == switchPoint->second) ::_exit(kCrashedExit);
    });
}
