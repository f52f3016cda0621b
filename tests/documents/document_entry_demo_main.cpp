// A receipt entered in a terminal, for the smoke test that drives the header and rows editors
// through tmux: the data folder is the argument; the header starts as a receipt 101 into
// warehouse 00001, and the program ends with the header editor.
#include "codebooks/code_list_pickers.h"
#include "documents/header_editor.h"
#include "framework/shell_state.h"
#include "platform/ui/terminal.h"
#include "runtime/users.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    gUserCode = "01";
    gCurrentItemFile = "sk03.dta";  // as document entry sets it
    tTerminal terminal;
    tDocHeader header = NewDocHeader();
    header.Warehouse.Set("00001");
    header.CostCentre.Set("00001");
    header.MovementKind.Set("101");
    EnterNewDocument(header);
    CloseCodeLists();
    return 0;
}
