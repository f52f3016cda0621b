#include "runtime/users.h"

std::string gUserCode;
int gUserNo = 0;

std::string UserPrefix() { return "Uz: " + gUserCode + " "; }
