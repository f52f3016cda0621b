// Document entry in a terminal, for the smoke test that drives it through tmux: the data folder
// is the argument; the program runs one document entry (the register until Esc) and ends.
#include "codebooks/code_list_pickers.h"
#include "documents/document_entry.h"
#include "framework/shell_state.h"
#include "platform/ui/terminal.h"
#include "reports/report_files.h"
#include "reports/report_viewer.h"
#include "runtime/users.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    gUserCode = "01";
    tTerminal terminal;
    InstallReportFiles();
    InstallReportViewer();
    RunDocumentEntry();
    CloseCodeLists();
    return 0;
}
