#pragma once
// A file of journal entries (the batch SKuc.dta, the main journal uc01.dta) held for a run that
// rewrites or appends to it: "W", then turned into this user's one exclusive lock. A user who
// gave up waiting in the red window holds nothing, and the run must not go on. Once it is held
// alone, the temporaries that a rewrite of it killed before its rename left go.
#include <string>

// "Někdo opravuje účetnictví ... (<NAME>)": the file is held by another user.
void ShowEntryFileBusy(const std::string& name);

class tEntryFileLock {
public:
    explicit tEntryFileLock(std::string name);  // a data-file name
    ~tEntryFileLock();
    tEntryFileLock(const tEntryFileLock&) = delete;
    tEntryFileLock& operator=(const tEntryFileLock&) = delete;

    // False after the user was told that another user works with the file.
    bool Held() const { return IsHeld; }

private:
    std::string Path;
    bool IsHeld = false;
};
