/*
 * Both free functions forward through one global pointer that starts at a built-in fallback
 * object, so they can be called before anything is installed.
 */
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
tHelpWindows* gHelpCallsHelp = &gMissingHelp;

}  // namespace

// Mapping null to the fallback keeps the pointer non-null. Only the address is kept, so an
// installed object must be removed before it is destroyed.
void SetHelpWindows(tHelpWindows* windows) { gHelpCallsHelp = windows ? windows : &gMissingHelp; }

void ShowHelpTopic(const std::string& helpFile, const std::string& topic) {
    gHelpCallsHelp->ShowHelpTopic(helpFile, topic);
}

void ShowNote(const std::string& topic) { gHelpCallsHelp->ShowNote(topic); }
