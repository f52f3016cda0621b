#include "shell/unattended.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

#include <cstdio>

tUnattended::tUnattended() {
    Application().SetFrontEnd(this);
    SetMessageSink(this);  // after the front end, which installs its on-screen sink
}

tUnattended::~tUnattended() {
    SetMessageSink(nullptr);
    if (Application().FrontEnd() == this) Application().SetFrontEnd(nullptr);
}

std::optional<tInputEvent> tUnattended::WaitEvent(int64_t deadlineMs, bool mustWait) {
    if (!mustWait) return std::nullopt;
    tForm* form = Application().ActiveForm();
    bool mainFormWaits = form && form == Application().MainForm && Patient && Patient();
    if (!mainFormWaits || deadlineMs < 0)
        throw tNeedsUser("waiting for a user in " + (form ? form->Name : std::string("the program")));
    int64_t now = TheClock().MonotonicMs();
    if (deadlineMs > now) TheClock().SleepMs(deadlineMs - now);
    return std::nullopt;
}

void tUnattended::ShowMessage(const std::string& text) {
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8(text).c_str());
    std::fflush(stderr);
}

bool tUnattended::AskYesNo(const std::string& question) {
    ShowMessage(question);
    throw tNeedsUser("a question waits for a user");
}
