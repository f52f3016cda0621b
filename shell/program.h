#pragma once
// The start of the program: the start-up work of the subsystems, the front end (the terminal
// when stdin and stdout are terminals, else the unattended one), the main form until it closes.
// Returns the exit status (tExitStatus in shell/main_form.h).
#include <string>
#include <vector>

int RunRavoro(const std::vector<std::string>& arguments);
