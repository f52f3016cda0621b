#pragma once
// Whole-file locks of shared files (master.job, PROTOKOL.PRT, the parameter files, the session
// and share tables, a folder's creation lock): a workstation holds one for a single read and
// write, some microseconds, and every other workstation that comes to the file waits for it.
// So nothing waits while one is held, neither for the lock server nor for a user:
// - the lock server's lease is renewed before the lock is taken, with room for the work under
//   it (in the waiting window where the server is slow: outside the lock), and looked at again
//   once the lock is held, as the wait for it may have used the lease up;
// - under the lock the writes never ask the server: a lease that ran out all the same (the
//   process stood still) refuses them with kErrLeaseLapsed, and the work lets the lock go and
//   runs again from its read;
// - another workstation's lock is asked for again and again, never waited for in the kernel;
//   after the lock server's reply time the wait shows in the red waiting window, which the user
//   can leave (tWaitLeft) and which is given up where nobody can answer.
// The workstation's own files are guarded by no named lock: their locks and writes never ask
// for the lease.
#include <functional>
#include <string>

// Whether a host file is one of the workstation's own: in its start folder (the process's
// current folder) or below it, but not in a data folder that lies there too (or is the start
// folder itself). The program takes no named lock on them, so a lost lock or a silent server
// never stops their writes (window places, last answers, the batch run's work files).
bool IsWorkstationOwnFile(const std::string& hostPath);

// Marks, while it lives, one whole-file lock of a shared file that this thread holds; moves
// with the object that holds the lock.
class tSharedLockMark {
public:
    tSharedLockMark() = default;
    ~tSharedLockMark() { Clear(); }
    tSharedLockMark(tSharedLockMark&& other) noexcept : Set(other.Set) { other.Set = false; }
    tSharedLockMark& operator=(tSharedLockMark&& other) noexcept;
    void Mark();
    void Clear();

private:
    bool Set = false;
};

// One whole-file lock to take: Attempt takes it without waiting (0, 32 while another holds it,
// or the error number), Release lets it go; WaitText names the file for the waiting window.
struct tWholeFileLock {
    std::string HostPath;
    std::function<int()> Attempt;
    std::function<void()> Release;
    std::string WaitText;
};
// Takes the lock as above; with waitForOthers false, one attempt only (32 when another holds
// it). 0, 32, 33 when the lock server's locks were lost on the way, or the error number. A wait
// left in the waiting window raises tWaitLeft.
int TakeWholeFileLock(const tWholeFileLock& lock, bool waitForOthers, tSharedLockMark& mark);

// For tests that stop a workstation under a shared whole-file lock: called with the host path
// each time such a lock is held. An empty function removes it.
using tWholeFileLockHook = std::function<void(const std::string& hostPath)>;
void SetWholeFileLockHook(tWholeFileLockHook hook);

// Before a write to a host file: 0, or 33 once a lock of the lock server was lost, or
// kErrLeaseLapsed under a shared whole-file lock (LockServerWriteCheck, as far as the file is
// guarded by the server's locks).
int CheckWriteOf(const std::string& hostPath);
