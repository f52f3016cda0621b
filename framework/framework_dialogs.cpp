/*
 * Two small adapters forward interface calls to the help viewer, the note window and the
 * parameters window. InstallFrameworkDialogs registers their addresses, and the windows are
 * fetched only when a call arrives.
 */
#include "framework/framework_dialogs.h"

#include "framework/help_calls.h"
#include "framework/help_topics.h"
#include "framework/list_services.h"
#include "framework/note_window.h"
#include "framework/system_parameters.h"
#include "runtime/folders.h"

namespace {

class tFrameworkHelp : public tHelpWindows {
public:
    void ShowHelpTopic(const std::string& helpFile, const std::string& topic) override {
        ShowHelpFile(helpFile, topic);
    }
    void ShowNote(const std::string& topic) override { fHint().ShowNote(ProgPath("\\NAVODY\\"), topic); }
};

class tSystemParameters : public tSystemParametersWindow {
public:
    void RunSystemParameters() override {
        TfParSys& window = fParSys();
        window.EditSystemParameters();
        window.ShowModal();
        // Runs only after the modal window has closed.
        window.ReleaseOknoWindow();
    }
};

// Registered by pointer, so they live at namespace scope until the program ends.
tFrameworkHelp gHelp;
tSystemParameters gSystemParameters;

}  // namespace

void InstallFrameworkDialogs() {
    SetHelpWindows(&gHelp);
    SetSystemParametersWindow(&gSystemParameters);
}
