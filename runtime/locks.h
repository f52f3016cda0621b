#pragma once
// Named locks between workstations: a shared lock before a file is read, an exclusive one before
// it is written, and exclusive locks on invented names ("ZAPIS P-V") for work that must run
// alone. A lock is a folder and a file name of 12 characters; it is kept in the FOT.tab of that
// folder, or by the lock server when gLockServerAddress is set.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The upper-cased folder of the path last prepared for locking, with its trailing "\".
extern std::string gLockFolder;

// Waits until the lock is held: mode '' or "R" shared, "W" exclusive. Returns without a lock
// when locking is off for the path or the user chose to ignore a blocked share table. A wait that
// the user leaves (Esc; a right click and yes where another workstation holds the file or the
// table is full) raises tWaitLeft, nothing held. A switch of files that a run committed and did
// not finish (runtime/file_switch.h) is finished first when it names the file, here and in
// LockExclusive; LockFilesAtOnce then takes nothing and leaves it to LockFile.
void LockFile(const std::string& path, const std::string& mode);
// LockFile where nothing can end any more (a lock taken back on a way out, in a destructor):
// leaving the wait only shortens one showing of the waiting window, and the wait goes on. Where
// nobody can answer (a run without a terminal) the given-up wait ends the run (tWaitLeft).
void LockFileToTheEnd(const std::string& path, const std::string& mode);
void UnlockFile(const std::string& path);  // releases one lock of this user on the file
// Exclusive locks on several files of one folder, taken in one update of its share table when
// nobody holds any of them (the usual case, at a fraction of the cost of one update each).
// False, with none taken, when one is held, or where the plain case does not apply (a lock
// server, locking off, the whole-store lock, a table that is busy, damaged or full): the caller
// then takes them with LockFile one by one, which waits and tells the user why.
bool LockFilesAtOnce(const std::vector<std::string>& paths);
// Releases one lock of this user on each file: in one update of the share table where they
// share one, as LockFilesAtOnce took them.
void UnlockFiles(const std::vector<std::string>& paths);
// '' when no other user holds the file (a workstation gone without unlocking holds nothing);
// otherwise who does ("W 01 NOVÁK...", or the server's text).
std::string LockHolder(const std::string& path);
// The same for a look that nobody asked for (a timer's): none where the lock server cannot be
// reached, or the wait for its reply was left; it is then not asked again, nor waited for.
std::optional<std::string> LockHolderIfAnswered(const std::string& path);
// Turns this user's locks on the file into one exclusive lock when nobody else holds it (a
// workstation gone without unlocking holds nothing). Never waits.
bool LockExclusive(const std::string& path);

// Run by LockFile each time it has taken the whole-store lock "SKxxx.DTA" (path and mode as
// given), before the caller reads or writes anything under it, in the order they were added:
// the completions of runs that a crash cut off (the closing, the accounting entries), so that
// nobody who waited for the store works on half-switched files. Locks taken inside the checks
// do not run them again. A check added under a name already there takes that one's place.
using tStoreLockCheck = std::function<void(const std::string& path, const std::string& mode)>;
void AddStoreLockCheck(const std::string& name, tStoreLockCheck check);
void ClearStoreLockChecks();
// For a check that finishes a run of writers: the work done with the whole store held
// exclusively. Under a shared hold (mode other than "W") the check lets it go, waits for the
// store alone, and takes the shared hold back after the work, also when the work failed.
void WithStoreExclusive(const std::string& path, const std::string& mode, const std::function<void()>& work);

// The 24-character name of a user code, from JMENA.tab in the program folder.
std::string UserName(const std::string& code);

// Holds a lock for its own lifetime.
class tFileLock {
public:
    tFileLock(const std::string& path, const std::string& mode) : Path(path) { LockFile(path, mode); }
    ~tFileLock() { UnlockFile(Path); }
    tFileLock(const tFileLock&) = delete;
    tFileLock& operator=(const tFileLock&) = delete;

private:
    std::string Path;
};

// Holds an exclusive lock that no waiting window lets the user skip: the locks that keep two
// postings, or a posting and a row being entered, from writing the same stock at once. Leaving
// the wait ends the run that asked for it (tWaitLeft).
class tUnskippableLock {
public:
    explicit tUnskippableLock(const std::string& path);
    ~tUnskippableLock() { Release(); }
    tUnskippableLock(const tUnskippableLock&) = delete;
    tUnskippableLock& operator=(const tUnskippableLock&) = delete;
    void Release();  // early, once the work it guards is done

private:
    std::string Path;
    bool Held = false;
};
