#pragma once
// The current user of the suite, set at start by the settings loader from master.job.
#include <string>

extern std::string gUserCode;  // two digits, "00" to "99"
extern int gUserNo;            // its value

// The "Uz: " + user code + " " prefix of the diagnostics of the stores and locks.
std::string UserPrefix();
