#include "runtime/session_watch.h"

#include "platform/io_error.h"
#include "runtime/session.h"
#include "runtime/settings.h"

namespace {

// A table that cannot be read (the data folder gone, the table busy or damaged) counts as a
// changed PIN: the watch goes on, and a table that stays unreadable ends the session as a
// changed one does.
bool PinChangedOrUnread() {
    try {
        return SessionPinChanged();
    } catch (const tIoError&) {
        return true;
    }
}

}  // namespace

tPinCheck CheckSessionPin() {
    if (!PinChangedOrUnread()) {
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
