#pragma once
// The data file of a record window, shared by every workstation and the suite's other
// programs: opened under a shared lock for the life of the window, created only when it does
// not exist, and never emptied. Appends from several workstations go one at a time under an
// exclusive named lock, and raise the file's append counter in master.job.
#include <string>

#include "runtime/host_file.h"

// Opens the file for reading and writing. A missing file is created empty (created is then
// true); an existing one is never truncated, whatever its length, and one that cannot be
// opened is left as it is. 0 or the error number.
int OpenDataFileShared(tHostFile& file, const std::string& path, bool& created);

// The master.job key of a file's append counter: the name up to its first ".", in Czech upper
// case, cut to 8 characters (sk03.dta gives SK03).
std::string AppendCounterKey(const std::string& dataFileName);
// The records appended since the file was last sorted, from the data folder's master.job.
int ReadAppendCounter(const std::string& key);
// Adds one and writes it back as "#####"; the new value.
int RaiseAppendCounter(const std::string& key);
void ClearAppendCounter(const std::string& key);

// While it lives, no other workstation appends to the data file or saves an edit of it: an
// append reads the record count, raises the counter and writes the new record as one step, and
// an edit compares the record on file with the one it began from and writes it as one step.
// The lock is a name of its own in the file's folder, since every open window holds a shared
// lock on the file itself.
class tRecordWriteLock {
public:
    explicit tRecordWriteLock(const std::string& dataFilePath);
    ~tRecordWriteLock();
    tRecordWriteLock(const tRecordWriteLock&) = delete;
    tRecordWriteLock& operator=(const tRecordWriteLock&) = delete;

private:
    std::string Name;
};

// The name that lock takes, for a caller that takes it together with others (LockFilesAtOnce).
std::string AppendLockName(const std::string& dataFilePath);
