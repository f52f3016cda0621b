// The test form of the record-window tests in a terminal: the list of TEST.DTA in the folder
// given as the argument (the current folder without one), with the framework's dialogs. Esc
// on the list ends it.
#include "framework/framework_dialogs.h"
#include "platform/host_path.h"
#include "platform/ui/terminal.h"
#include "record_form_fixture.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // A drive table with a mistake would put the data somewhere else: say so and start not at all.
    std::vector<std::string> problems = DriveTableProblems();
    for (const std::string& problem : problems) std::fprintf(stderr, "record_demo: %s\n", problem.c_str());
    if (!problems.empty()) return 1;
    tTerminal terminal;
    InstallFrameworkDialogs();
    TfTestForm form;
    form.Open();
    form.ShowModal();
    form.CloseList();
    return 0;
}
