#pragma once
// Another workstation that keeps a file of the data folder (sk03.dta unless named) open, under
// its shared lock, while the object lives.
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

class tOtherHolder {
public:
    explicit tOtherHolder(const std::string& name = "sk03.dta") {
        Pid = StartWorkstation("02", [this, name] {
            LockFile(DataPath(name), "");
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
