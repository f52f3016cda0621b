#pragma once
// The front end of a run without a terminal (cron, a pipe, a service): nobody can press a key.
// Messages go to stderr. While the batch run goes on (Answering), the windows of its chain that
// Enter answers (the warehouse dialog, the report viewer) take what Enter takes, each named on
// stderr; a wait for another workstation's lock shows its text on stderr, lasts its time and is
// then left, which ends the run. Any other window or question that waits for a user ends the run
// with tNeedsUser, its text on stderr, instead of a hang. Only the main form may wait, and only
// while Patient says so (until the start-up dispatch has run).
#include "platform/messages.h"
#include "platform/ui/front_end.h"

#include <functional>
#include <string>

class tUnattended : public tFrontEnd, public tMessageSink {
public:
    tUnattended();
    ~tUnattended() override;
    tUnattended(const tUnattended&) = delete;
    tUnattended& operator=(const tUnattended&) = delete;

    std::function<bool()> Patient;
    std::function<bool()> Answering;

    // tFrontEnd
    int Columns() const override { return 80; }
    int Rows() const override { return 24; }
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen&) override {}
    bool WantsFrames() const override { return false; }
    bool ShowsPictures() const override { return false; }
    void Beep() override {}
    void Note(const std::string& entry) override;

    // tMessageSink
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override { ShowMessage(text); }
    void ShowTimedMessage(const std::string& text, int) override { ShowMessage(text); }
    bool AskYesNo(const std::string& question) override;

private:
    std::optional<tInputEvent> SitOutLockWait(int64_t deadlineMs);
};
