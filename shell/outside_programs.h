#pragma once
// The suite's programs that the menus start: by argument vector, never through a shell, and
// waited for to their end while the main form's timers go on running.
#include <string>
#include <vector>

// program: a program path of the suite (ProgPath). Hidden programs get no terminal; an
// interactive one gets ours, whose screen is suspended meanwhile and restored afterwards.
// True when the program ran and ended with status 0; otherwise the user is told why.
bool RunSuiteProgram(const std::string& program, const std::vector<std::string>& arguments, bool interactive);
