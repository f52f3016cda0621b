// The protocol viewer in a terminal, over the PROTOKOL.PRT of the folder given as the argument
// (the current folder without one). Esc ends it.
#include "framework/protocol_viewer.h"
#include "platform/ui/terminal.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    tTerminal terminal;
    ShowProtocolViewer();
    return 0;
}
