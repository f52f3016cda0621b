#pragma once
// The front end of a run without a terminal (cron, a pipe, a service): nobody can press a key.
// Messages go to stderr; a window or a question that waits for a user ends the run with
// tNeedsUser instead of a hang. Only the main form may wait, and only while Patient says so
// (until the start-up dispatch has run).
#include "platform/messages.h"
#include "platform/ui/front_end.h"

#include <functional>
#include <string>
#include <utility>

class tNeedsUser {
public:
    explicit tNeedsUser(std::string why) : Why(std::move(why)) {}
    std::string Why;
};

class tUnattended : public tFrontEnd, public tMessageSink {
public:
    tUnattended();
    ~tUnattended() override;
    tUnattended(const tUnattended&) = delete;
    tUnattended& operator=(const tUnattended&) = delete;

    std::function<bool()> Patient;

    // tFrontEnd
    int Columns() const override { return 80; }
    int Rows() const override { return 24; }
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen&) override {}
    bool WantsFrames() const override { return false; }
    bool ShowsPictures() const override { return false; }
    void Beep() override {}

    // tMessageSink
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override { ShowMessage(text); }
    void ShowTimedMessage(const std::string& text, int) override { ShowMessage(text); }
    bool AskYesNo(const std::string& question) override;
};
