#include "framework/help_calls.h"

#include "platform/codepage.h"
#include "platform/messages.h"

namespace {

class tMissingHelpWindows : public tHelpWindows {
public:
    void ShowHelpTopic(const std::string&, const std::string&) override {
        Messages().ShowMessage("Nápověda není k dispozici"_cp);
    }
    void ShowNote(const std::string&) override {
        Messages().ShowMessage("Poznámky nejsou k dispozici"_cp);
    }
};

tMissingHelpWindows gMissingHelp;
tHelpWindows* gHelp = &gMissingHelp;

}  // namespace

void SetHelpWindows(tHelpWindows* windows) { gHelp = windows ? windows : &gMissingHelp; }

void ShowHelpTopic(const std::string& helpFile, const std::string& topic) {
    gHelp->ShowHelpTopic(helpFile, topic);
}

void ShowNote(const std::string& topic) { gHelp->ShowNote(topic); }
