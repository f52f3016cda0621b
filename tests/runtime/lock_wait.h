#pragma once
// A workstation's script while another workstation holds a lock it waits for: the wait window
// shows, real time passes for the other, virtual time for the window, until it is gone; then
// the rest of the script is given.
#include "platform/ui/headless.h"

#include <unistd.h>

#include <functional>

inline void AfterLockWaits(tHeadless& ui, std::function<void()> rest) {
    if (ui.ActiveFormName() == "fErr") {
        ::usleep(20000);
        ui.Wait(1100).Do([&ui, rest] { AfterLockWaits(ui, rest); });
        return;
    }
    rest();
}
