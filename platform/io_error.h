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
    // Never shown: a write under a shared file's whole-file lock whose lock-server lease could be
    // vouched for only by asking the server, which nobody does while holding such a lock (every
    // other workstation would wait too). The work lets the lock go and runs again from its read.
    kErrLeaseLapsed = 1033,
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
// Error 33, a write refused as the lock it was made under was lost: says so and names the file
// by its name alone (path a program or host path).
std::string LostLockErrorText(const std::string& path);

// Maps an errno to the program's error number. With the host path of the failed call,
// a missing parent folder gives 3 rather than 2.
int ErrorNumberFromErrno(int error, const std::string& hostPath = {});
