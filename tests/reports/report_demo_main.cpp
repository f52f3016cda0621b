// The record-window test form in a terminal with the report layer installed: F1 shows the topic
// "Zkouška" of DEMO.hlp, Ctrl+F2 lists the stored reports of the folder given as the argument,
// Space shows one in the viewer, where F10 prints it. Esc on the form ends it.
#include "framework/framework_dialogs.h"
#include "framework/help_calls.h"
#include "platform/ui/terminal.h"
#include "reports/print_services.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/stored_reports.h"
#include "tests/framework/record_form_fixture.h"

#include <cstdio>
#include <unistd.h>

namespace {

class TfDemoForm : public TfTestForm {
public:
    void ShowFormHelp(int) override { ShowHelpTopic("DEMO", "Zkouška"_cp); }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    tTerminal terminal;
    InstallReportFiles();
    InstallReportViewer();
    InstallStoredReports();
    InstallFrameworkDialogs();
    InstallPrinting();
    TfDemoForm form;
    form.Open();
    form.ShowModal();
    form.CloseList();
    return 0;
}
