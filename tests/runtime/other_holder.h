#pragma once
// Another workstation (user 02) that holds a lock on a file of the data folder (sk03.dta unless
// named; shared unless a mode is given) while the object lives or until Let.
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

class tOtherHolder {
public:
    explicit tOtherHolder(const std::string& name = "sk03.dta", const char* mode = "") {
        Pid = StartWorkstation("02", [this, name, mode] {
            LockFile(DataPath(name), mode);
            Holding.Raise();
            Release.Wait(20000);
            UnlockFile(DataPath(name));
        });
        Held = Holding.Wait(20000);
    }
    ~tOtherHolder() { Let(); }
    // Lets the file go and waits for the workstation to end; true when it ended well.
    bool Let() {
        if (Pid == 0) return Ended;
        Release.Raise();
        Ended = Finished(Pid);
        Pid = 0;
        return Ended;
    }

    bool Held = false;

private:
    tSignal Holding, Release;
    pid_t Pid = 0;
    bool Ended = false;
};
