// The record-window test form in a terminal with the report layer installed: Ctrl+F2 lists the
// stored reports of the folder given as the argument, Space shows one in the viewer. Esc on the
// form ends it.
#include "platform/ui/terminal.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "reports/stored_reports.h"
#include "tests/framework/record_form_fixture.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    tTerminal terminal;
    InstallReportFiles();
    InstallReportViewer();
    InstallStoredReports();
    TfTestForm form;
    form.Open();
    form.ShowModal();
    form.CloseList();
    return 0;
}
