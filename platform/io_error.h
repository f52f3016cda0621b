#pragma once
// The program's input/output error: carries the error number the user sees in messages
// (2 file missing, 3 folder missing, 5 access denied, 32 sharing violation,
// 100 read past the end, 101 write failure, 1003 a record file's length that is no whole
// number of its records).
#include <stdexcept>
#include <string>

enum : int {
    kErrFileMissing = 2,
    kErrFolderMissing = 3,
    kErrAccessDenied = 5,
    kErrSharingViolation = 32,
    kErrLockViolation = 33,  // the lock the write was made under was lost (ENOLCK)
    kErrReadPastEnd = 100,
    kErrWriteFailure = 101,
    kErrRecordLength = 1003,
};

class tIoError : public std::runtime_error {
public:
    tIoError(int code, const std::string& what) : std::runtime_error(what), Code(code) {}
    int Code;
};

// "Chyba <number> <what>": how a routine that stops on the error tells the user, naming the file;
// "Chybná délka souboru <name>" for a record file of a wrong length, which no number explains
// (what is its name or program path).
std::string IoErrorText(const tIoError& error);

// Maps an errno to the program's error number. With the host path of the failed call,
// a missing parent folder gives 3 rather than 2.
int ErrorNumberFromErrno(int error, const std::string& hostPath = {});
