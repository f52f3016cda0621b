#pragma once
// Exclusive locks on the files a rewrite of the planning files puts in place: taken only when
// nobody else holds them, so that no reader or register of another workstation sees a file
// change under it; released with the object.
#include "runtime/locks.h"

#include <string>
#include <vector>

class tReplacementLocks {
public:
    tReplacementLocks() = default;
    tReplacementLocks(const tReplacementLocks&) = delete;
    tReplacementLocks& operator=(const tReplacementLocks&) = delete;
    ~tReplacementLocks() {
        for (const std::string& path : Held) UnlockFile(path);
    }
    // False when another workstation holds the file.
    bool Take(const std::string& path) {
        if (!LockExclusive(path)) return false;
        Held.push_back(path);
        return true;
    }

private:
    std::vector<std::string> Held;
};
