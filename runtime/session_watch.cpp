#include "runtime/session_watch.h"

#include "runtime/session.h"
#include "runtime/settings.h"

tPinCheck CheckSessionPin() {
    if (!SessionPinChanged()) {
        gSessionPinMisses = 0;
        return tPinCheck::Same;
    }
    if (gSessionPinMisses < 2) {
        ++gSessionPinMisses;
        return tPinCheck::Missed;
    }
    gSessionPinMisses = 0;
    return tPinCheck::Lost;
}
