#pragma once
// Another workstation that keeps sk03.dta open (its shared lock) while the object lives.
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

class tOtherHolder {
public:
    tOtherHolder() {
        Pid = StartWorkstation("02", [this] {
            LockFile(DataPath("sk03.dta"), "");
            Holding.Raise();
            Release.Wait(20000);
            UnlockFile(DataPath("sk03.dta"));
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
