/*
 * Keeps the current user and builds diagnostics from it, reading the code anew at each call.
 */
#include "runtime/users.h"

std::string gUserCode;
int gUserNo = 0;

std::string UserPrefix() { return "Uz: " + gUserCode + " "; }

std::string WriteErrorText(const tIoError& error) {
    if (error.Code == kErrRecordLength) return IoErrorText(error);
    return UserPrefix() + "pise soubor: " + error.what() + " err " + std::to_string(error.Code);
}
