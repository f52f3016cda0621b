#pragma once
// SIGTERM, SIGHUP and SIGINT end the program at its next wait for input, never in the middle of
// running work: a write under way completes, and a long run's ProcessMessages (which does not
// wait) does not see them. The wait raises tShutdown, which no "show the error and go on"
// handler catches (it is no std::exception); the program then closes its windows and ends with
// 128 + the signal's number.
// So does a lock of the lock server that was lost, once the user has read its one message: the
// work under it stopped as by a crash, the next start finishes or undoes it, and what it meets
// on its way out (each write refused) is neither shown nor waited for. The program ends with
// the status of a step that failed.
#include "platform/ui/front_end.h"

struct tShutdown {
    int Status;  // 128 + the signal, or 0 when the terminal's input ended
};

void InstallShutdownSignals();
int PendingShutdownSignal();  // 0 when none came

// Wraps the real front end and raises tShutdown from its waits.
class tSignalAwareFrontEnd : public tFrontEnd {
public:
    explicit tSignalAwareFrontEnd(tFrontEnd& inner) : Inner(inner) {}

    int Columns() const override { return Inner.Columns(); }
    int Rows() const override { return Inner.Rows(); }
    std::optional<tInputEvent> WaitEvent(int64_t deadlineMs, bool mustWait) override;
    void Present(const tScreen& screen) override;
    bool WantsFrames() const override { return Inner.WantsFrames(); }
    bool ShowsPictures() const override { return Inner.ShowsPictures(); }
    void Beep() override { Inner.Beep(); }
    void Note(const std::string& entry) override { Inner.Note(entry); }
    void HandOverTerminal() override { Inner.HandOverTerminal(); }
    void TakeTerminalBack() override { Inner.TakeTerminalBack(); }

private:
    tFrontEnd& Inner;
    bool EndRaised = false;  // after a lost lock
};
