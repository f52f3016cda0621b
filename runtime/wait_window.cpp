#include "runtime/wait_window.h"

#include "platform/messages.h"

bool gIgnoreFileLocks = false;

void ShowTimedMessage(const std::string& text, int milliseconds) {
    gIgnoreFileLocks = false;
    gIgnoreFileLocks = Messages().ShowWaitWindow(text, milliseconds);
}
