#include "runtime/file_switch.h"

#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/outside_names.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "platform/messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

namespace {

constexpr std::size_t kStageBlock = 1 << 20;
// A switch of more files syncs their file systems once instead of each file: each sync of a
// file waits for the disk to flush its cache, thousands of times for a restored data folder.
constexpr std::size_t kFilesSyncedEach = 16;
constexpr const char* kRecordHead = "RAVORO FILE SWITCH 1";
constexpr const char* kRecordEnd = "END";

tSwitchHook& FileSwitchHook() {
    static tSwitchHook hook;
    return hook;
}

void At(tSwitchPoint point, int index = 0) {
    if (FileSwitchHook()) FileSwitchHook()(point, index);
}

std::map<std::string, tSwitchAction>& Actions() {
    static std::map<std::string, tSwitchAction> actions;
    return actions;
}

std::string RecordName(const std::string& name) { return "~" + name + ".swr"; }
std::string TempMask(const std::string& name) { return "~" + name + "*.swt"; }

void Raise(int error, const std::string& path) {
    if (error != 0) throw tIoError(error, path);
}

// The folder part of a program path, with its "\"; a file outside the data folder gets its
// temporary beside it, since a rename does not cross file systems.
std::string FolderOf(const std::string& path) {
    std::size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Makes the renames and removals in the folder durable.
void SyncFolder(const std::string& folder) { Raise(SyncHostFolder(MapHostPath(folder)), folder); }

void SyncDataFolder() { SyncFolder(DataPath("")); }

// The data folder's master.job, whose keys the tail writes in place: synced with the folders,
// before the record that would write them again goes.
void SyncDataKeys() {
    std::string job = DataPath("master.job");
    Raise(SyncHostFile(MapHostPath(job)), job);
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        fields.push_back(line.substr(at, tab - at));
    fields.push_back(line.substr(at));
    return fields;
}

void RemoveTemporaries(const std::string& name, const std::string& folder) {
    for (const tFolderEntry& entry : FolderEntries(folder, TempMask(name)))
        if (!entry.IsFolder) DeleteFiles(folder + entry.Name);
}

void RemoveTemporaries(const std::string& name) { RemoveTemporaries(name, DataPath("")); }

// The file a rename is about to replace or the tail removes, held so that its pages, a hundred
// megabytes for a period's rows, are freed behind instead of in the rename or the removal.
void HoldReplaced(const std::string& hostPath, std::deque<tHeldContent>& replaced) {
    tHostFile old;
    if (old.OpenHost(hostPath, O_RDONLY) == 0) replaced.emplace_back(old);
}

// The bytes of a host file from offset on ('' when it is not longer).
std::string BytesFrom(const std::string& host, int64_t offset) {
    tHostFile file;
    Raise(file.OpenHost(host, O_RDONLY), host);
    int64_t size = file.Size();
    if (size <= offset) return {};
    std::string bytes(static_cast<std::size_t>(size - offset), '\0');
    std::size_t got = 0;
    Raise(file.ReadAt(bytes.data(), bytes.size(), offset, got), host);
    bytes.resize(got);
    return bytes;
}

// A file as a recovery finds it again: device, inode and birth time. A source that the tail
// removed and the sales program then made anew may get the freed inode back, so the inode alone
// would take the new file for the one the run read. A missing file is "0\t0\t": inode 0 is never
// a file's. Where the file system keeps no birth time the third field is empty.
std::string IdentityOf(const std::string& host) {
    struct statx info {};
    if (::statx(AT_FDCWD, host.c_str(), 0, STATX_INO | STATX_BTIME, &info) != 0) return "0\t0\t";
    std::string birth;
    if (info.stx_mask & STATX_BTIME)
        birth = std::to_string(info.stx_btime.tv_sec) + "." + std::to_string(info.stx_btime.tv_nsec);
    return std::to_string(makedev(info.stx_dev_major, info.stx_dev_minor)) + "\t" + std::to_string(info.stx_ino) +
           "\t" + birth;
}

// A consumed source ("C", path, the rest's temporary or '', device, inode, size read, birth
// time): what the run read goes, what was added to the file since stays behind the rest. The
// run's own commit holds the source's lock; a recovery takes it before the record's hold
// (tSourceLocks). A record without the birth time compares device and inode only.
void FinishConsumed(const std::vector<std::string>& f, bool recovering, std::set<std::string>& changedIn) {
    const std::string &path = f[1], &temp = f[2];
    if (recovering) RemoveReplacementLeftovers(path);  // of this step, cut off in an earlier recovery
    std::string host = MapHostPath(path);
    struct stat info {};
    bool there = ::stat(host.c_str(), &info) == 0;
    std::vector<std::string> now = Fields(IdentityOf(host));
    bool same = there && now[0] == f[3] && now[1] == f[4] && (f.size() == 6 || now[2] == f[6]);
    std::string added = same ? BytesFrom(host, std::stoll(f[5])) : std::string();
    changedIn.insert(FolderOf(path));
    if (temp.empty()) {
        // Gone already, or made anew after the run removed it: every line there is new.
        if (!same) return;
        if (!added.empty()) return Raise(WriteFileAtomically(path, added), path);
        if (RemoveHostName(host) != 0 && errno != ENOENT) Raise(ErrorNumberOfLastCall(host), path);
        return;
    }
    std::string tempHost = MapHostPath(temp);
    struct stat tempInfo {};
    if (::stat(tempHost.c_str(), &tempInfo) != 0) return;  // put in place before
    if (there && !same) {
        // Only this step replaces the source while its rest waits: the rest with the added
        // lines is in place already.
        RemoveHostName(tempHost);
        return;
    }
    if (added.empty()) {
        if (RenameHostName(tempHost, host) != 0) Raise(ErrorNumberOfLastCall(host), path);
        return;
    }
    tReplacementFile joined;
    tHostFile rest;
    Raise(rest.OpenHost(tempHost, O_RDONLY), temp);
    Raise(joined.CreateForHost(host), path);
    Raise(joined.AppendCopyOf(rest), temp);
    Raise(joined.Append(added), path);
    Raise(joined.Commit(), path);
    RemoveHostName(tempHost);
}

// Set while this process finishes a switch, its own or one left behind: the locks its tail
// takes look for no other switch to finish, which would nest one finish in another.
bool gFinishingSwitch = false;

class tFinishing {
public:
    tFinishing() : Outer(gFinishingSwitch) { gFinishingSwitch = true; }
    ~tFinishing() { gFinishingSwitch = Outer; }
    tFinishing(const tFinishing&) = delete;
    tFinishing& operator=(const tFinishing&) = delete;

private:
    bool Outer;
};

// Steps 3 to 5 from the record's lines; a rename whose temporary is gone was made before. The
// renames and the tail's removals are made durable by one sync of each folder they changed,
// before the record goes: until then a recovery after a power loss finds the record and makes
// whatever was lost again.
void FinishRecord(const std::string& name, const std::vector<std::string>& lines, bool recovering) {
    tFinishing finishing;
    int renames = 0;
    std::set<std::string> changedIn{DataPath("")};
    std::deque<tHeldContent> replaced;
    bool keysWritten = false;
    for (const std::string& line : lines) {
        std::vector<std::string> f = Fields(line);
        if (f[0] != "R" || f.size() != 3) continue;
        std::string from = MapHostPath(f[1]), to = MapHostPath(f[2]);
        HoldReplaced(to, replaced);
        if (RenameHostName(from, to) != 0 && errno != ENOENT) Raise(ErrorNumberOfLastCall(to), f[2]);
        changedIn.insert(FolderOf(f[2]));
        At(tSwitchPoint::Renamed, renames++);
    }
    for (const std::string& line : lines) {
        std::vector<std::string> f = Fields(line);
        if (f[0] == "D" && f.size() == 2) DeleteFiles(f[1]);
        if (f[0] == "U" && f.size() == 2) {
            std::string host = MapHostPath(f[1]);
            HoldReplaced(host, replaced);
            if (RemoveHostName(host) != 0 && errno != ENOENT) Raise(ErrorNumberOfLastCall(host), f[1]);
            changedIn.insert(FolderOf(f[1]));
        }
        if (f[0] == "C" && (f.size() == 6 || f.size() == 7)) FinishConsumed(f, recovering, changedIn);
        if (f[0] == "K" && f.size() == 3) {
            Raise(SetJobParamIn(DataPath(""), f[1], f[2]), DataPath("master.job"));
            keysWritten = true;
        }
        if (f[0] == "A" && f.size() == 3) {
            auto action = Actions().find(f[1]);
            if (action != Actions().end() && action->second) action->second(f[2]);
        }
    }
    if (keysWritten) SyncDataKeys();
    for (const std::string& folder : changedIn) SyncFolder(folder);
    At(tSwitchPoint::TailDone);
    DeleteFiles(DataPath(RecordName(name)));
    SyncDataFolder();
    tHeldContent::ReleaseInBackground(replaced);
}

// The record's lines between its head and its end; false when there is no whole record.
bool ReadRecord(const std::string& name, std::vector<std::string>& lines) {
    // Read at its length: a record is small, and read at every lock while its switch waits.
    tHostFile file;
    if (file.Open(DataPath(RecordName(name)), O_RDONLY) != 0) return false;
    int64_t size = file.Size();
    if (size <= 0) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    if (file.ReadAt(bytes.data(), bytes.size(), 0, got) != 0) return false;
    bytes.resize(got);
    lines.clear();
    std::size_t at = 0;
    for (std::size_t end; (end = bytes.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(bytes.substr(at, end - at));
    if (lines.size() < 2 || lines.front() != kRecordHead || lines.back() != kRecordEnd) return false;
    lines.erase(lines.begin());
    lines.pop_back();
    return true;
}

// ---- Who finishes a committed switch ----
// Its record carries a whole-file lock, the hold: the run takes it on the record's temporary
// before that gets the record's name and keeps it until the record is removed, and whoever else
// finishes the switch takes it before reading the record. So no two finish one switch at once,
// none touches a switch whose run is still finishing it, and the hold of a run that crashed goes
// with its process. A lock of the open file description, so that a recovery in this very process
// does not wait for itself: the records this process holds are known here.

std::set<std::string>& HeldHere() {
    static std::set<std::string> held;
    return held;
}

std::string HostRecordPath(const std::string& name) { return MapHostPath(DataPath(RecordName(name))); }

// Whether the open file still bears the name: a record removed, or replaced by a new run's, is
// not the one held.
bool StillNamed(const tHostFile& file, const std::string& host) {
    struct stat open {}, named {};
    return ::fstat(file.Descriptor(), &open) == 0 && ::stat(host.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

class tRecordHold {
public:
    tRecordHold() = default;
    ~tRecordHold() { Release(); }
    tRecordHold(const tRecordHold&) = delete;
    tRecordHold& operator=(const tRecordHold&) = delete;

    // The record of the switch as it stands, waited for while another holds it; false when
    // there is none (a run or a recovery removed it meanwhile).
    bool Take(const std::string& name) {
        std::string host = HostRecordPath(name);
        for (;;) {
            tHostFile file;
            int error = file.OpenHost(host, O_RDWR);
            if (error == kErrFileMissing) return false;
            Raise(error, RecordName(name));
            Raise(file.WaitLock(), RecordName(name));
            if (!StillNamed(file, host)) continue;
            Keep(name, std::move(file));
            return true;
        }
    }

    // The temporary that is to become the run's record: nobody else knows it yet.
    int TakeNew(const std::string& name, const std::string& tempHost) {
        tHostFile file;
        int error = file.OpenHost(tempHost, O_RDWR);
        if (error == 0) error = file.TryLock();
        if (error == 0) Keep(name, std::move(file));
        return error;
    }

    void Release() {
        if (!File.IsOpen()) return;
        File.Close();
        HeldHere().erase(Name);
    }

private:
    void Keep(const std::string& name, tHostFile file) {
        File = std::move(file);
        Name = name;
        HeldHere().insert(Name);
    }

    tHostFile File;
    std::string Name;
};

// The record written whole under its hold, then renamed into place.
int WriteHeldRecord(const std::string& name, const std::string& bytes, tRecordHold& hold) {
    tReplacementFile file;
    int error = file.Create(DataPath(RecordName(name)));
    if (error == 0) error = hold.TakeNew(name, file.File().HostPath());
    if (error == 0) error = file.Append(bytes);
    return error != 0 ? error : file.Commit();
}

// The sources a record consumes (its "C" lines).
std::vector<std::string> ConsumedSources(const std::vector<std::string>& lines) {
    std::vector<std::string> paths;
    for (const std::string& line : lines) {
        std::vector<std::string> f = Fields(line);
        if (f[0] == "C" && f.size() >= 6) paths.push_back(f[1]);
    }
    return paths;
}

// The sources' locks, taken before the record's hold: no wait for another workstation or the
// lock server comes while a whole-file lock is held.
class tSourceLocks {
public:
    explicit tSourceLocks(std::vector<std::string> paths) : Paths(std::move(paths)) {
        for (const std::string& path : Paths) Held.push_back(std::make_unique<tFileLock>(path, "W"));
    }
    const std::vector<std::string> Paths;

private:
    std::vector<std::unique_ptr<tFileLock>> Held;
};

// A committed switch finished under its hold, as a recovery finishes it. False when there is
// no whole record to finish, or the run or another workstation finished it meanwhile.
bool FinishCommitted(const std::string& name) {
    tFinishing finishing;
    std::vector<std::string> lines;
    if (HeldHere().count(name)) {
        // A recovery inside this process's own commit, which holds the record and the sources.
        if (!ReadRecord(name, lines)) return false;
        FinishRecord(name, lines, true);
        return true;
    }
    for (;;) {
        if (!ReadRecord(name, lines)) return false;
        tSourceLocks sources(ConsumedSources(lines));
        tRecordHold hold;
        if (!hold.Take(name) || !ReadRecord(name, lines)) return false;
        if (ConsumedSources(lines) != sources.Paths) continue;  // a new run's record since
        FinishRecord(name, lines, true);
        return true;
    }
}

// ---- The files a committed switch names ----

// The data folder's host path, with its "/": mapped again only when the data folder or the drive
// table changed, or the folder could not be read under it. Asked at every lock.
class tHostDataFolder {
public:
    const std::string& Path() {
        std::string program = DataPath("");
        if (program != Program || Version != DriveTableVersion()) Map(program);
        return Host;
    }
    void Forget() { Program.clear(); }

private:
    void Map(const std::string& program) {
        Program = program;
        Version = DriveTableVersion();
        Host = MapHostPath(program);
        if (!Host.empty() && Host.back() != '/') Host += '/';
    }
    std::string Program, Host;
    int Version = 0;
};

tHostDataFolder& HostDataFolder() {
    static tHostDataFolder folder;
    return folder;
}

// The names of the switches whose records lie in the data folder, as the remembered names of
// the folder tell them: no folder is read while they hold.
std::vector<std::string> RecordedSwitches() {
    std::vector<std::string> switches;
    tHostFolderNames names = HostFolderNames(HostDataFolder().Path(), "~");
    if (!names) {
        HostDataFolder().Forget();
        names = HostFolderNames(HostDataFolder().Path(), "~");
    }
    if (!names) return switches;
    for (const std::string& host : *names) {
        if (host.size() <= 5) continue;
        std::string end = host.substr(host.size() - 4);
        for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (end != ".swr") continue;
        std::string name;
        if (!NameInCodePage(host.substr(1, host.size() - 5), name) || name.empty()) continue;
        switches.push_back(name);
    }
    return switches;
}

bool SameBlindToCase(const std::string& x, const std::string& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
    return true;
}

// Two program paths of one file: the same name, and the same host path, blind to the case of
// their letters. The names first: most differ, and their folders need not be mapped.
bool SameFile(const std::string& a, const std::string& b) {
    return UpperCz(a.substr(FolderOf(a).size())) == UpperCz(b.substr(FolderOf(b).size())) &&
           SameBlindToCase(MapHostPath(a), MapHostPath(b));
}

// The whole-store locks: the warehouse, production planning and material sheets. Work under one
// of them reads and writes any file of the store without a lock of the file's own.
bool IsWholeStoreLock(const std::string& name) {
    std::string upper = UpperCz(name);
    return upper == "SKXXX.DTA" || upper == "RMXXX.DTA" || upper == "MLXXX.DTA";
}

// Whether the tail is files and data keys only, which a finish does alone under the hold. A
// tail that runs actions or consumes another program's file needs the locks of its run, which
// the runs of those switches take in the checks of the store lock (AddStoreLockCheck).
bool FilesOnly(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        if (line.starts_with("A\t") || line.starts_with("C\t")) return false;
    return true;
}

// Whether the record's renames, removals or deletions name the file of the lock: path itself,
// or the data file whose appends and edits a "+" name guards. A whole-store lock names every
// file of a switch whose tail is files only.
bool RecordNames(const std::vector<std::string>& lines, const std::string& lockPath) {
    std::size_t cut = lockPath.find_last_of('\\');
    std::string folder = cut == std::string::npos ? std::string() : lockPath.substr(0, cut + 1);
    std::string file = lockPath.substr(folder.size());
    if (IsWholeStoreLock(file)) return FilesOnly(lines);
    if (!file.empty() && file[0] == '+') file.erase(0, 1);
    if (file.empty()) return false;
    std::string path = folder + file;
    for (const std::string& line : lines) {
        std::vector<std::string> f = Fields(line);
        if (f[0] == "R" && f.size() == 3 && SameFile(f[2], path)) return true;
        if (f[0] == "U" && f.size() == 2 && SameFile(f[1], path)) return true;
        if (f[0] == "D" && f.size() == 2 && SameFile(FolderOf(f[1]) + file, path) &&
            MaskMatches(UpperCz(f[1].substr(FolderOf(f[1]).size())), UpperCz(file)))
            return true;
    }
    return false;
}

// Whether every action the record's tail names is registered here: one that is not would be
// skipped, and the tail's work lost with the record.
bool ActionsKnown(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::vector<std::string> f = Fields(line);
        if (f[0] != "A" || f.size() != 3) continue;
        auto action = Actions().find(f[1]);
        if (action == Actions().end() || !action->second) return false;
    }
    return true;
}

// The committed switches, not this process's own, that name the file of the lock and that this
// process can finish.
std::vector<std::string> SwitchesNaming(const std::string& lockPath) {
    std::vector<std::string> found;
    if (gFinishingSwitch) return found;
    for (const std::string& name : RecordedSwitches()) {
        if (HeldHere().count(name)) continue;
        std::vector<std::string> lines;
        if (ReadRecord(name, lines) && ActionsKnown(lines) && RecordNames(lines, lockPath)) found.push_back(name);
    }
    return found;
}

}  // namespace

// The writes and copies of a staged file, done on a thread of its own in the order they were
// handed over. The thread touches nothing but its jobs: a staged file's descriptor, a block it
// owns, a copy's source that the job keeps open. The first failure stops it; the jobs after it
// are dropped, as a direct run would not have reached them. The caller learns the failure when
// it catches up (and at a hand-over once it has happened) and raises it on its own thread.
class tStagingThread {
public:
    struct tJob {
        const tHostFile* Target = nullptr;
        std::string TargetName{};  // the temporary's program name, for its errors
        int64_t At = 0;
        std::string Block{};                         // written at At, or
        std::shared_ptr<const tHostFile> Source{};  // From .. From + Size copied to At, or
        int64_t From = 0, Size = 0;
        bool WriteBack = false;  // a request that the written bytes start to the disk
    };

    // The jobs not yet begun are dropped with the run, and so is a failure not yet raised.
    ~tStagingThread() { Stop(); }

    void Hand(tJob job) {
        if (!Thread.joinable()) Thread = std::thread(&tStagingThread::Run, this);
        {
            std::unique_lock<std::mutex> guard(Lock);
            // A few blocks in hand at most: the thread, not the memory, absorbs the run's pace.
            Changed.wait(guard, [this] { return QueuedBytes < kQueuedBytes || Failed; });
            if (Failed) return RaiseFailure(guard);
            QueuedBytes += job.Block.size();
            Jobs.push_back(std::move(job));
        }
        Changed.notify_all();
    }

    void CatchUp() {
        std::unique_lock<std::mutex> guard(Lock);
        Changed.wait(guard, [this] { return (Jobs.empty() && !Busy) || Failed; });
        if (Failed) RaiseFailure(guard);
    }

private:
    static constexpr std::size_t kQueuedBytes = 4 * kStageBlock;

    void Stop() {
        if (!Thread.joinable()) return;
        std::deque<tJob> dropped;
        {
            std::lock_guard<std::mutex> guard(Lock);
            Stopping = true;
            std::swap(dropped, Jobs);
        }
        Changed.notify_all();
        Thread.join();
    }

    void RaiseFailure(std::unique_lock<std::mutex>& guard) {
        int code = FailedCode;
        std::string name = FailedName;
        guard.unlock();
        throw tIoError(code, name);
    }

    void Run() {
        std::unique_lock<std::mutex> guard(Lock);
        for (;;) {
            Changed.wait(guard, [this] { return !Jobs.empty() || Stopping; });
            if (Jobs.empty() || Failed) return;
            tJob job = std::move(Jobs.front());
            Jobs.pop_front();
            QueuedBytes -= job.Block.size();
            Busy = true;
            guard.unlock();
            std::string failedName;
            int error = Do(job, failedName);
            job = {};  // a copy's source closes here, on the thread that used it
            guard.lock();
            Busy = false;
            if (error != 0) {
                Failed = true;
                FailedCode = error;
                FailedName = std::move(failedName);
            }
            Changed.notify_all();
        }
    }

    static int Do(const tJob& job, std::string& failedName) {
        failedName = job.TargetName;
        if (job.WriteBack) {
            job.Target->StartWriteBack(0, 0);
            return 0;
        }
        if (!job.Source) return job.Target->WriteAt(job.Block.data(), job.Block.size(), job.At);
        int64_t copied = 0;
        if (int error = job.Target->CopyRangeFrom(*job.Source, job.From, job.Size, job.At, copied)) return error;
        if (copied == job.Size) return 0;
        failedName = job.Source->HostPath();
        return kErrReadPastEnd;
    }

    std::thread Thread;
    std::mutex Lock;
    std::condition_variable Changed;
    // Under Lock:
    std::deque<tJob> Jobs;
    std::size_t QueuedBytes = 0;
    bool Busy = false, Stopping = false, Failed = false;
    int FailedCode = 0;
    std::string FailedName;
};

tStagedFile::tStagedFile(std::string target) : Target(std::move(target)) {}

tStagedFile::~tStagedFile() = default;

void tStagedFile::Append(const void* bytes, std::size_t size) {
    if (size >= kStageBlock) {  // a whole file's content: written as it is, not copied first
        Flush();
        if (Behind) return HandOver(std::string(static_cast<const char*>(bytes), size));
        Raise(File->WriteAt(bytes, size, Written), Temp);
        Written += static_cast<int64_t>(size);
        return;
    }
    if (Pending.size() + size > kStageBlock) Flush();
    // Room for a whole block at once: grown step by step, it would be copied and its fresh
    // pages faulted in at every step.
    if (Pending.capacity() < kStageBlock) Pending.reserve(kStageBlock);
    Pending.append(static_cast<const char*>(bytes), size);
}

void tStagedFile::WriteAt(const void* bytes, std::size_t size, int64_t offset) {
    Flush();
    CatchUp();
    Raise(File->WriteAt(bytes, size, offset), Temp);
    Written = std::max(Written, offset + static_cast<int64_t>(size));
}

void tStagedFile::AppendRange(const tHostFile& source, int64_t from, int64_t size) {
    Flush();
    CatchUp();
    int64_t copied = 0;
    Raise(File->CopyRangeFrom(source, from, size, Written, copied), Temp);
    Written += copied;
    if (copied < size) Raise(kErrReadPastEnd, source.HostPath());
}

void tStagedFile::AppendRange(std::shared_ptr<const tHostFile> source, int64_t from, int64_t size) {
    if (!Behind) return AppendRange(*source, from, size);
    Flush();
    Behind->Hand({.Target = File.get(), .TargetName = Temp, .At = Written, .Source = std::move(source), .From = from,
                  .Size = size});
    Written += size;  // a shorter copy fails the run
}

void tStagedFile::Flush() {
    if (Pending.empty()) return;
    if (Behind) {
        std::string block;
        block.reserve(kStageBlock);
        std::swap(block, Pending);
        return HandOver(std::move(block));
    }
    Raise(File->WriteAt(Pending.data(), Pending.size(), Written), Temp);
    Written += static_cast<int64_t>(Pending.size());
    Pending.clear();
}

void tStagedFile::HandOver(std::string block) {
    int64_t size = static_cast<int64_t>(block.size());
    Behind->Hand({.Target = File.get(), .TargetName = Temp, .At = Written, .Block = std::move(block)});
    Written += size;
}

void tStagedFile::CatchUp() {
    if (Behind) Behind->CatchUp();
}

void tStagedFile::StartWriteBack() {
    Flush();
    if (Behind) {
        return Behind->Hand({.Target = File.get(), .TargetName = Temp, .WriteBack = true});
    }
    File->StartWriteBack(0, 0);
}

void tStagedFile::Finish(bool sync) {
    Flush();
    CatchUp();
    if (sync) Raise(File->Sync(), Temp);
    Raise(File->Close(), Temp);
}

tFileSwitch::tFileSwitch(std::string name) : Name(std::move(name)) {}

tFileSwitch::~tFileSwitch() {
    for (const auto& staged : Staged) staged->Behind.reset();
    if (Committed) return;
    for (const auto& staged : Staged) {
        staged->File.reset();
        DeleteFiles(staged->Temp);
    }
}

tStagedFile& tFileSwitch::Stage(const std::string& target) {
    static std::mt19937 random{std::random_device{}()};
    auto staged = std::make_unique<tStagedFile>(DataPath(target));
    staged->File = std::make_unique<tHostFile>();
    // The temporary's name is the switch's own, always spelt alike and created exclusively, so
    // it is not looked up in its folder, which each staged file changes: a run staging thousands
    // of files would read the folder again for each.
    std::string hostFolder = MapHostPath(FolderOf(staged->Target));
    if (!hostFolder.empty() && hostFolder.back() != '/') hostFolder += '/';
    for (;;) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06x", static_cast<unsigned>(random() & 0xFFFFFF));
        std::string tempName = "~" + Name + suffix + ".swt";
        staged->Temp = FolderOf(staged->Target) + tempName;
        int error = staged->File->OpenHost(hostFolder + tempName, O_CREAT | O_EXCL | O_RDWR, 0666);
        if (error == 0) break;
        if (error != EEXIST) Raise(error, staged->Temp);  // EEXIST: a name in use, take the next
    }
    if (Behind) staged->Behind = std::make_unique<tStagingThread>();
    Staged.push_back(std::move(staged));
    return *Staged.back();
}

tStagedFile& tFileSwitch::StageCopy(const std::string& target) {
    tStagedFile& staged = Stage(target);
    int64_t size = FileLength(staged.Target);
    if (size <= 0) return staged;
    tHostFile source;
    Raise(source.Open(staged.Target, O_RDONLY), staged.Target);
    staged.AppendRange(source, 0, size);
    return staged;
}

void tFileSwitch::WriteBehind() {
    Behind = true;
    for (const auto& staged : Staged)
        if (!staged->Behind) staged->Behind = std::make_unique<tStagingThread>();
}

void tFileSwitch::CatchUp() {
    for (const auto& staged : Staged) staged->CatchUp();
}

// Each file system of the staged files, written whole, synced once. A staged file's descriptor,
// opened before its writes, reports a failed writing of any file of its file system.
void tFileSwitch::SyncFileSystems() {
    std::set<dev_t> synced;
    for (const auto& staged : Staged) {
        int fd = staged->File->Descriptor();
        struct stat info {};
        if (::fstat(fd, &info) != 0) Raise(ErrorNumberOfLastCall(staged->File->HostPath()), staged->Temp);
        if (synced.insert(info.st_dev).second) Raise(SyncHostFileSystem(fd, staged->File->HostPath()), staged->Temp);
    }
}

// Every staged file written and its thread ended: the commit works on the files directly.
void tFileSwitch::EndWriteBehind() {
    if (!Behind) return;
    for (const auto& staged : Staged) staged->Flush();
    CatchUp();
    for (const auto& staged : Staged) staged->Behind.reset();
    Behind = false;
}

// The record's own sync makes the names of the temporaries beside it durable, not those of a
// temporary in another folder (an exchange folder's file): a recovery would take such a lost
// temporary for one renamed before and run the tail, which consumes the inputs, without it.
// Those folders and the data folder, whose temporaries tell a recovery that this run was here.
void tFileSwitch::SyncOutsideNames() {
    std::string dataFolder = DataPath("");
    bool outside = std::any_of(Staged.begin(), Staged.end(),
                               [&](const auto& staged) { return FolderOf(staged->Temp) != dataFolder; });
    if (outside) SyncStagedNames();
}

void tFileSwitch::SyncStagedNames() {
    std::set<std::string> folders;
    for (const auto& staged : Staged) folders.insert(FolderOf(staged->Temp));
    for (const std::string& folder : folders) SyncFolder(folder);
}

void tFileSwitch::DeleteAfter(const std::string& path) { Tail.push_back("D\t" + DataPath(path)); }

void tFileSwitch::RemoveAfter(const std::string& path) { Tail.push_back("U\t" + DataPath(path)); }

void tFileSwitch::SetDataKeyAfter(const std::string& key, const std::string& value) {
    Tail.push_back("K\t" + key + "\t" + value);
}

void tFileSwitch::RunAfter(const std::string& action, const std::string& argument) {
    Tail.push_back("A\t" + action + "\t" + argument);
}

void tFileSwitch::ConsumeAfter(const std::string& source, int64_t readBytes, const std::string& remaining) {
    std::string path = DataPath(source);
    std::vector<std::string> identity = Fields(IdentityOf(MapHostPath(path)));
    std::string temp;
    if (!remaining.empty()) {
        tStagedFile& rest = Stage(source);
        rest.Append(remaining);
        rest.Consumed = true;
        temp = rest.Temp;
    }
    Tail.push_back("C\t" + path + "\t" + temp + "\t" + identity[0] + "\t" + identity[1] + "\t" +
                   std::to_string(readBytes) + "\t" + identity[2]);
}

void tFileSwitch::Commit() {
    EndWriteBehind();
    // Every file on its way to the disk before the first sync waits: the syncs then overlap.
    for (const auto& staged : Staged) staged->StartWriteBack();
    bool each = Staged.size() <= kFilesSyncedEach;
    if (!each) SyncFileSystems();
    for (const auto& staged : Staged) staged->Finish(each);
    if (each) SyncOutsideNames();
    At(tSwitchPoint::Staged);
    std::vector<std::string> lines;
    for (const auto& staged : Staged)
        if (!staged->Consumed) lines.push_back("R\t" + staged->Temp + "\t" + staged->Target);
    lines.insert(lines.end(), Tail.begin(), Tail.end());
    std::string record = std::string(kRecordHead) + "\n";
    for (const std::string& line : lines) record += line + "\n";
    record += std::string(kRecordEnd) + "\n";
    tRecordHold hold;
    int error = WriteHeldRecord(Name, record, hold);
    // A failed sync of the folder comes after the rename: the record is in place, the run
    // committed, and its temporaries must stay for the recovery.
    std::vector<std::string> written;
    Committed = error == 0 || ReadRecord(Name, written);
    Raise(error, RecordName(Name));
    At(tSwitchPoint::Committed);
    FinishRecord(Name, lines, false);
}

void RegisterSwitchAction(const std::string& name, tSwitchAction action) { Actions()[name] = std::move(action); }

bool SwitchLeftovers(const std::string& name) {
    // The record's own temporary too: a commit killed before its rename.
    for (const std::string& mask : {TempMask(name), RecordName(name), ReplacementLeftoverMask(RecordName(name))})
        for (const tFolderEntry& entry : FolderEntries(DataPath(""), mask))
            if (!entry.IsFolder) return true;
    return false;
}

bool RecoverFileSwitch(const std::string& name) {
    bool committed = FinishCommitted(name);
    std::vector<std::string> lines;
    // A record that is not whole was never committed: its run wrote it whole or not at all.
    if (!committed && !ReadRecord(name, lines)) DeleteFiles(DataPath(RecordName(name)));
    RemoveTemporaries(name);
    RemoveReplacementLeftovers(DataPath(RecordName(name)));
    return committed;
}

bool CommittedSwitchNames(const std::string& lockPath) { return !SwitchesNaming(lockPath).empty(); }

bool FinishSwitchesNaming(const std::string& lockPath) {
    bool finished = false;
    for (const std::string& name : SwitchesNaming(lockPath)) {
        try {
            finished = FinishCommitted(name) || finished;
        } catch (const tIoError& error) {
            Messages().ShowWarning(WriteErrorText(error));
        }
    }
    return finished;
}

void RemoveSwitchTemporariesIn(const std::string& name, const std::string& folder) { RemoveTemporaries(name, folder); }

void SetFileSwitchHook(tSwitchHook hook) { FileSwitchHook() = std::move(hook); }

void ReachSwitchPoint(tSwitchPoint point, int index) { At(point, index); }
