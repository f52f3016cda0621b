#pragma once
// The start of the program: the start-up work of the subsystems, the front end (the terminal
// when stdin and stdout are terminals, else the unattended one), the main form until it closes.
// Returns the exit status (tExitStatus in shell/main_form.h).
#include <string>
#include <vector>

int RunRavoro(const std::vector<std::string>& arguments);

// What the start installs before the main form is made: the dialogs, report output, viewer and
// printing of the lower layers, and the subsystems' routines behind the menus.
void InstallStartUpServices();
