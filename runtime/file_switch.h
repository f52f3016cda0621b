#pragma once
// Several files of the data folder replaced as one step that a crash cannot split: a run that
// rebuilds sk03.dta, sk01h.dta, sk01r.dta and sk02.dta together must leave either all the old
// files or all the new ones, also for the other workstations that find the folder after a
// crash.
//
// How it goes:
//   1. Stage: every new file is written as a private temporary in the data folder itself
//      (exclusive create, large blocks, fsync). A rename within one folder is atomic, and a
//      recovery on any workstation sees the temporaries.
//   2. Commit: a commit record naming every rename and the tail is written to a temporary of
//      its own, synced and renamed into place. From this moment the run counts as done.
//   3. Each temporary is renamed over its file.
//   4. The tail: files deleted, data keys set, registered actions run. Every step of it must
//      be idempotent, since a recovery may run it a second time. Then every folder changed
//      since the commit is synced, once.
//   5. The record is removed.
// A crash before step 2 leaves the old files (the temporaries are removed by the next
// recovery); a crash after it is finished by the next recovery: the remaining renames and the
// whole tail again.
//
// A run that stages large files may have the writes and copies of its staged files done on
// threads of the switch (WriteBehind), one a staged file, each file's in the order it asks for
// them, while it reads and builds what comes next. An error of such a thread is raised on the
// run's thread, as the direct write or copy would have raised it, at the latest when the run
// catches up or commits.
//
// The switch takes no named lock itself. The run holds the locks that keep every other writer of
// its files out, and a recovery must take the same ones before RecoverFileSwitch: it removes
// temporaries, which would be a running switch's.
//
// A committed switch is finished before anybody uses its files again, whichever workstation's
// run it was: the lock layer asks CommittedSwitchNames each time a lock is taken, and the first
// workstation to lock a file that a committed record names finishes the switch first. Its
// record carries a whole-file lock of its own, the hold, from before the record gets its name
// to its removal: whoever finishes a switch, the run itself, a recovery or another workstation's
// lock, holds it, so one switch is finished by one at a time and never while its run still
// finishes it; a crashed run's hold goes with its process. A recovery locks the sources a tail
// consumes before it takes the hold, so that it never waits for them while it holds it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tHostFile;
class tStagingThread;

// A staged file: appended in large blocks, or written at an offset (an updated record).
class tStagedFile {
public:
    explicit tStagedFile(std::string target);
    ~tStagedFile();
    tStagedFile(const tStagedFile&) = delete;
    tStagedFile& operator=(const tStagedFile&) = delete;

    void Append(const void* bytes, std::size_t size);  // the I/O error is raised
    void Append(const std::string& bytes) { Append(bytes.data(), bytes.size()); }
    void WriteAt(const void* bytes, std::size_t size, int64_t offset);
    // size bytes of source from offset from, appended through a copy inside the kernel; a
    // source that ends before raises the I/O error as a read past the end does.
    void AppendRange(const tHostFile& source, int64_t from, int64_t size);
    // The same for a source the copy keeps open: behind the run when the switch writes behind.
    void AppendRange(std::shared_ptr<const tHostFile> source, int64_t from, int64_t size);
    // For a file staged whole long before the commit: what is written so far starts on its way
    // to the disk now, so that the commit's sync finds little left to wait for.
    void StartWriteBack();
    int64_t Size() const { return Written + static_cast<int64_t>(Pending.size()); }
    const std::string& TargetName() const { return Target; }

private:
    friend class tFileSwitch;
    void Flush();
    void HandOver(std::string block);
    void CatchUp();
    void Finish(bool sync);  // flushed, synced when asked, and closed

    std::string Target;  // the data file it replaces (program name)
    std::string Temp;    // the temporary's program name
    std::unique_ptr<tHostFile> File;
    std::string Pending;
    int64_t Written = 0;  // handed over, when the switch writes behind
    std::unique_ptr<tStagingThread> Behind;  // its own, when the switch writes behind
    bool Consumed = false;  // a consumed source's rest: put in place by its tail step
};

class tFileSwitch {
public:
    // name: a few letters naming the kind of run ("PV" for the posting of generated documents);
    // its record is "~<name>.swr" and its temporaries "~<name>*.swt" in the data folder.
    explicit tFileSwitch(std::string name);
    // Not committed: every temporary is removed and the files stay as they were.
    ~tFileSwitch();
    tFileSwitch(const tFileSwitch&) = delete;
    tFileSwitch& operator=(const tFileSwitch&) = delete;

    // A new, empty temporary that is to replace the data file target ("sk03.dta", or a file
    // elsewhere given with "="), beside it. The I/O error is raised.
    tStagedFile& Stage(const std::string& target);
    // A staged copy of the file's present bytes (none when it is missing), to be changed.
    tStagedFile& StageCopy(const std::string& target);
    // From here on the blocks and copies of every staged file are written on a thread of the
    // file's own; a write at an offset and a copy from a source the caller keeps wait for it
    // first.
    void WriteBehind();
    // Waits until the threads have written everything handed to them; the first error, in the
    // order of the staged files, is raised. For a run that meets an error of its own: an error
    // of a thread came before it.
    void CatchUp();

    // The tail, run in this order after the renames. Program paths are taken as given (a name
    // without a folder is in the data folder).
    void DeleteAfter(const std::string& path);
    // One file under exactly this name: DeleteAfter takes a mask, blind to letter case, which
    // would also take another file of a folder that outside parties fill.
    void RemoveAfter(const std::string& path);
    void SetDataKeyAfter(const std::string& key, const std::string& value);
    void RunAfter(const std::string& action, const std::string& argument);
    // A source file of another program whose records the run took: read whole (readBytes) under
    // the source's exclusive lock, which the caller keeps until the switch is done. The tail
    // leaves remaining in its place, or removes it when nothing remains. Lines the other program
    // adds after a crash cut the run off between its commit and its tail stay: the recovery
    // takes the source's lock, tells the file the run read by its identity (device, inode,
    // size), keeps what it holds beyond those bytes, and leaves a file made anew.
    void ConsumeAfter(const std::string& source, int64_t readBytes, const std::string& remaining);

    // The temporaries' names made durable now, for a run that marks itself in a data key before
    // its commit, a mark that its recovery takes back only while it finds the temporaries: after
    // a power cut the mark without them would stay for good. The I/O error is raised.
    void SyncStagedNames();

    // Steps 1 to 5. The I/O error of a step before the record is raised with every temporary
    // removed; after the record, a failure leaves the record for the next recovery.
    void Commit();

private:
    void EndWriteBehind();
    void SyncFileSystems();
    void SyncOutsideNames();

    std::string Name;
    std::vector<std::unique_ptr<tStagedFile>> Staged;  // each joins its thread before its file closes
    std::vector<std::string> Tail;  // record lines
    bool Committed = false;
    bool Behind = false;  // the staged files are written behind
};

// The actions a tail can name, registered by the subsystem that owns them before any switch
// or recovery runs; an action that is not registered does nothing.
using tSwitchAction = std::function<void(const std::string& argument)>;
void RegisterSwitchAction(const std::string& name, tSwitchAction action);

// True when the data folder holds a record or temporaries of switches of this name: a run
// crashed, or one runs now on another workstation. Cheap: no lock, a folder listing.
bool SwitchLeftovers(const std::string& name);
// Under the locks of the run: a committed switch is finished (remaining renames, the whole
// tail, the record removed) under its hold; temporaries without a record are removed. True when
// a committed switch was finished here.
bool RecoverFileSwitch(const std::string& name);

// For the lock layer, once a lock on the file of lockPath is held (a "+" name stands for its data
// file): whether a committed switch that this process does not hold names the file among its
// renames, removals or deletions, and names no action of its tail that is not registered here.
// A whole-store lock ("SKxxx.DTA") names every switch whose tail is files and data keys only;
// the runs of the others finish them in the checks of the store lock. Cheap while no switch is
// committed: a look at the remembered names of the data folder.
bool CommittedSwitchNames(const std::string& lockPath);
// Finishes each of those switches, waiting for the hold while its run or another workstation
// finishes it; an I/O error is shown and leaves that switch for the next. LockFile lets the
// caller's lock go meanwhile, since a tail step may lock the file. True when one was finished
// here.
bool FinishSwitchesNaming(const std::string& lockPath);

// A switch may replace files outside the data folder (an exchange folder's); their temporaries
// lie beside them, and a run that crashed before its commit leaves them there. The run's owner
// removes them under its locks, as RecoverFileSwitch does in the data folder.
void RemoveSwitchTemporariesIn(const std::string& name, const std::string& folder);

// The points at which a test stops a switch. index: the rename's number from 0 for Renamed;
// RunStep: a point of the run that uses the switch, index the run's own step number.
enum class tSwitchPoint { Staged, Committed, Renamed, TailDone, RunStep };
using tSwitchHook = std::function<void(tSwitchPoint point, int index)>;
void SetFileSwitchHook(tSwitchHook hook);  // an empty function removes it
// Calls the hook, if one is set: how a run reaches it at its own steps.
void ReachSwitchPoint(tSwitchPoint point, int index);
