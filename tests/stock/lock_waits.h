#pragma once
// A workstation whose key waits for another's lock shows the wait window meanwhile: real time
// passes for the other workstation, virtual time for the window, until it is gone.
#include "platform/ui/headless.h"

#include <unistd.h>

#include <functional>

// Goes on with then once no wait window is up; call it from the script (Do).
inline void WhenLockWaitsEnd(tHeadless& ui, std::function<void()> then) {
    if (ui.ActiveFormName() == "fErr") {
        ::usleep(20000);
        ui.Wait(1100).Do([&ui, then] { WhenLockWaitsEnd(ui, then); });
        return;
    }
    then();
}
