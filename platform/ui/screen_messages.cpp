/*
 * Shows the program's messages and questions as boxes on the screen. Calls that carry a text first
 * note it, with a prefix for their kind, in the front end's log, then open the box and pass back
 * its answer if it has one.
 */
#include "platform/ui/screen_messages.h"

#include "platform/ui/application.h"
#include "platform/ui/lock_wait_window.h"
#include "platform/ui/message_box.h"

namespace {

void Note(const std::string& entry) {
    // Without a front end the entry is dropped.
    if (tFrontEnd* front = Application().FrontEnd()) front->Note(entry);
}

}  // namespace

void tScreenMessages::ShowMessage(const std::string& text) {
    Note("message: " + text);
    ShowMessageBox(text);
}

void tScreenMessages::ShowWarning(const std::string& text) {
    Note("warning: " + text);
    Application().Beep();
    ShowMessageBox(text);
}

void tScreenMessages::ShowTimedMessage(const std::string& text, int milliseconds) {
    Note("timed " + std::to_string(milliseconds) + ": " + text);
    ShowTimedMessageBox(text, milliseconds);
}

bool tScreenMessages::AskYesNo(const std::string& question) {
    Note("ask: " + question);
    return AskYesNoBox(question);
}

void tScreenMessages::Beep() { Application().Beep(); }

bool tScreenMessages::ShowWaitWindow(const std::string& text, int milliseconds) {
    // The time comes before the text, as in "wait 500: " followed by the text.
    Note("wait " + std::to_string(milliseconds) + ": " + text);
    return ShowLockWaitWindow(text, milliseconds);
}
