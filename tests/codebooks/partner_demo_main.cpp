// The partner register in a terminal, for the smoke test that drives it through tmux: the data
// folder is the first argument, the installation settings file the second.
#include "codebooks/partners.h"
#include "platform/ui/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (argc > 2) setenv("RAVORO_SETTINGS", argv[2], 1);
    tTerminal terminal;
    TfOrg form;
    form.OpenPartners("org.dta");
    form.EditMode = true;
    form.ShowModal();
    form.CloseList();
    return 0;
}
