#pragma once
// The current user of the suite, set at start by the settings loader from master.job.
#include "platform/io_error.h"

#include <string>

extern std::string gUserCode;  // two digits, "00" to "99"
extern int gUserNo;            // its value

// The "Uz: " + user code + " " prefix of the diagnostics of the stores and locks.
std::string UserPrefix();
// "Uz: <user> pise soubor: <what> err <number>": how a run that stops on the program's I/O error
// tells the user; a record file of a wrong length, which no number explains, in IoErrorText's
// words.
std::string WriteErrorText(const tIoError& error);
