#include "framework/framework_dialogs.h"

#include "framework/help_calls.h"
#include "framework/help_topics.h"
#include "framework/note_window.h"
#include "runtime/folders.h"

namespace {

class tFrameworkHelp : public tHelpWindows {
public:
    void ShowHelpTopic(const std::string& helpFile, const std::string& topic) override {
        ShowHelpFile(helpFile, topic);
    }
    void ShowNote(const std::string& topic) override { fHint().ShowNote(ProgPath("\\NAVODY\\"), topic); }
};

tFrameworkHelp gHelp;

}  // namespace

void InstallFrameworkDialogs() { SetHelpWindows(&gHelp); }
