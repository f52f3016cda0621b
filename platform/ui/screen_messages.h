#pragma once
// The message calls of the whole program shown on the screen; the application installs it with
// its front end. Every call is also written to the front end's log.
#include "platform/messages.h"

class tScreenMessages : public tMessageSink {
public:
    void ShowMessage(const std::string& text) override;
    void ShowWarning(const std::string& text) override;
    void ShowTimedMessage(const std::string& text, int milliseconds) override;
    bool AskYesNo(const std::string& question) override;
    void Beep() override;
    bool ShowWaitWindow(const std::string& text, int milliseconds) override;
};
