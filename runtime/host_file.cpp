#include "runtime/host_file.h"

#include "platform/codepage.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/background_writer.h"
#include "runtime/whole_file.h"
#include "runtime/whole_file_lock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

int ErrorNumberOfLastCall(const std::string& hostPath) { return ErrorNumberFromErrno(errno, hostPath); }

namespace {

tSyncHook& SyncHook() {
    static tSyncHook hook;
    return hook;
}

int SyncDescriptor(tSyncKind kind, int fd, const std::string& hostPath) {
    if (SyncHook()) SyncHook()(kind, fd, hostPath);
    int done = kind == tSyncKind::FileSystem ? ::syncfs(fd) : ::fsync(fd);
    return done == 0 ? 0 : ErrorNumberOfLastCall(hostPath);
}

int SyncOpened(tSyncKind kind, const std::string& hostPath, int flags) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return ErrorNumberOfLastCall(hostPath);
    int error = SyncDescriptor(kind, fd, hostPath);
    ::close(fd);
    return error;
}

}  // namespace

void SetSyncHook(tSyncHook hook) { SyncHook() = std::move(hook); }

int SyncHostFolder(const std::string& hostFolder) {
    return SyncOpened(tSyncKind::Folder, hostFolder.empty() ? "." : hostFolder, O_DIRECTORY);
}

int SyncHostFile(const std::string& hostPath) { return SyncOpened(tSyncKind::File, hostPath, 0); }

// A name changed under a lock this workstation lost is another's to change.
bool LockStillOurs(const std::string& hostPath) {
    int check = CheckWriteOf(hostPath);
    if (check == 0) return true;
    errno = check == kErrLeaseLapsed ? ETIME : ENOLCK;
    return false;
}

int RemoveHostName(const std::string& hostPath) {
    if (!LockStillOurs(hostPath)) return -1;
    tOwnNameChange change(hostPath);
    if (::unlink(hostPath.c_str()) != 0) return -1;
    change.Note(hostPath, false);
    return 0;
}

namespace {

// A replacement's own temporary: nobody else knows its name, so its removal is guarded by no
// lock, also where the lock server's lease could not be vouched for (a replacement refused
// under a whole-file lock) or a lock was lost.
int RemoveOwnTemporary(const std::string& hostPath) {
    tOwnNameChange change(hostPath);
    if (::unlink(hostPath.c_str()) != 0) return -1;
    change.Note(hostPath, false);
    return 0;
}

}  // namespace

int RenameHostName(const std::string& fromHost, const std::string& toHost) {
    if (!LockStillOurs(fromHost) || !LockStillOurs(toHost)) return -1;
    tOwnNameChange from(fromHost);
    std::optional<tOwnNameChange> to;
    if (HostFolderOf(toHost) != HostFolderOf(fromHost)) to.emplace(toHost);
    if (::rename(fromHost.c_str(), toHost.c_str()) != 0) return -1;
    from.Note(fromHost, false);
    (to ? *to : from).Note(toHost, true);
    return 0;
}

int SyncHostFileSystem(int fd, const std::string& hostPath) {
    return SyncDescriptor(tSyncKind::FileSystem, fd, hostPath);
}

tHostFile::tHostFile(tHostFile&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), Host(std::move(other.Host)), LockMark(std::move(other.LockMark)) {}

tHostFile& tHostFile::operator=(tHostFile&& other) noexcept {
    if (this != &other) {
        Close();
        Fd = std::exchange(other.Fd, -1);
        Host = std::move(other.Host);
        LockMark = std::move(other.LockMark);
    }
    return *this;
}

namespace {

// The buffer of a copy the kernel does not make itself.
constexpr std::size_t kCopyBlock = 1 << 20;

// The last name of a host path, as the program shows it: no host folder in a message.
std::string ShownName(const std::string& hostPath) {
    std::string path = hostPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return Utf8ToCp1250(path.substr(path.find_last_of('/') + 1));
}

int FlockAttempt(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? kErrSharingViolation : ErrorNumberOfLastCall();
    }
    return 0;
}

// Holds, while it lives, the right to create files in one folder: a lock on the folder itself,
// so no file of ours lies in it. Two workstations creating one new file under two spellings
// (NEWN.DTA, newn.dta) would otherwise both find no file and create two; under this lock the
// second finds the first one's file. A file system without folder locks creates unguarded. It
// is a shared whole-file lock (whole_file_lock.h): another's is waited for in the window.
class tCreationLock {
public:
    explicit tCreationLock(const std::string& hostPath) {
        std::string folder = HostFolderOf(hostPath);
        Fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Fd < 0) return;
        tWholeFileLock lock{folder.empty() ? "." : folder, [this] { return FlockAttempt(Fd); },
                            [this] { ::flock(Fd, LOCK_UN); },
                            "Ve složce "_cp + ShownName(folder.empty() ? "." : folder) +
                                " zakládá soubor jiné pracoviště, čekám na uvolnění"_cp};
        try {
            TakeWholeFileLock(lock, true, Mark);
        } catch (...) {
            ::close(Fd);
            throw;
        }
    }
    ~tCreationLock() {
        if (Fd >= 0) ::close(Fd);
    }
    tCreationLock(const tCreationLock&) = delete;
    tCreationLock& operator=(const tCreationLock&) = delete;

private:
    int Fd = -1;
    tSharedLockMark Mark;
};

bool Exists(const std::string& hostPath) {
    struct stat info {};
    return ::lstat(hostPath.c_str(), &info) == 0;
}

}  // namespace

int tHostFile::Open(const std::string& programPath, int flags, unsigned mode) {
    std::string host = MapHostPath(programPath);
    if (!(flags & O_CREAT)) return OpenHost(host, flags, mode);
    if (flags & O_EXCL) {
        if (Exists(host)) return OpenHost(host, flags, mode);
    } else if (int error = OpenHost(host, flags & ~O_CREAT, mode); error != kErrFileMissing) {
        return error;  // most files opened for creation are there already: opened in one call
    }
    for (;;) {
        tCreationLock creating(host);
        // Another workstation may have created it meanwhile, under another spelling.
        int error = OpenHost(MapHostPath(programPath), flags, mode);
        // A truncation under the lock whose lease ran out: the lease is renewed outside it.
        if (error != kErrLeaseLapsed) return error;
    }
}

int tHostFile::OpenHost(const std::string& hostPath, int flags, unsigned mode) {
    if (flags & O_TRUNC)
        if (int lost = CheckWriteOf(hostPath)) return lost;
    Close();
    Host = hostPath;
    std::optional<tOwnNameChange> creating;
    if (flags & O_CREAT) creating.emplace(Host);
    int fd = ::open(Host.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return ErrorNumberOfLastCall(Host);
    if (creating) creating->Note(Host, true);
    // A folder is not a file here, as on the suite's home platform. Opening one for writing
    // has already failed (EISDIR); only a read-only open can have opened one.
    struct stat info {};
    if ((flags & O_ACCMODE) == O_RDONLY && fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        return kErrAccessDenied;
    }
    Fd = fd;
    return 0;
}

int tHostFile::Close() {
    LockMark.Clear();
    if (Fd < 0) return 0;
    int fd = std::exchange(Fd, -1);
    return ::close(fd) == 0 ? 0 : ErrorNumberOfLastCall();
}

int64_t tHostFile::Size() const {
    struct stat info {};
    if (Fd < 0 || fstat(Fd, &info) != 0) return -1;
    return info.st_size;
}

int tHostFile::ReadAt(void* buffer, std::size_t size, int64_t offset, std::size_t& got) const {
    got = 0;
    auto bytes = static_cast<char*>(buffer);
    while (got < size) {
        ssize_t n = ::pread(Fd, bytes + got, size - got, offset + static_cast<int64_t>(got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorNumberOfLastCall();
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int tHostFile::WriteAt(const void* buffer, std::size_t size, int64_t offset) const {
    if (int lost = CheckWriteOf(Host)) return lost;
    auto bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(Fd, bytes + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorNumberOfLastCall();
        }
        if (n == 0) return kErrWriteFailure;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int tHostFile::CopyRangeFrom(const tHostFile& source, int64_t from, int64_t size, int64_t to, int64_t& copied) const {
    copied = 0;
    if (int lost = CheckWriteOf(Host)) return lost;
    while (copied < size) {
        loff_t in = from + copied, out = to + copied;
        ssize_t n = ::copy_file_range(source.Fd, &in, Fd, &out, static_cast<std::size_t>(size - copied), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) break;
        if (n < 0) return ErrorNumberOfLastCall();
        if (n == 0) return 0;
        copied += n;
    }
    if (copied >= size) return 0;
    // What the kernel would not copy (another file system, a target opened for appending) goes
    // through a buffer.
    std::vector<char> block(kCopyBlock);
    while (copied < size) {
        std::size_t got = 0;
        std::size_t want = static_cast<std::size_t>(std::min<int64_t>(size - copied, static_cast<int64_t>(block.size())));
        if (int error = source.ReadAt(block.data(), want, from + copied, got)) return error;
        if (got == 0) break;
        if (int error = WriteAt(block.data(), got, to + copied)) return error;
        copied += static_cast<int64_t>(got);
    }
    return 0;
}

int tHostFile::Truncate(int64_t size) const {
    if (int lost = CheckWriteOf(Host)) return lost;
    return ::ftruncate(Fd, size) == 0 ? 0 : ErrorNumberOfLastCall();
}

int tHostFile::Sync() const { return SyncDescriptor(tSyncKind::File, Fd, Host); }

void tHostFile::StartWriteBack(int64_t offset, int64_t size) const {
    ::sync_file_range(Fd, offset, size, SYNC_FILE_RANGE_WRITE);
}


namespace {

int SetWholeFileLock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EACCES ? kErrSharingViolation : ErrorNumberOfLastCall();
    }
    return 0;
}

}  // namespace

int tHostFile::TakeLock(bool waitForOthers) {
    tWholeFileLock lock{Host, [this] { return SetWholeFileLock(Fd, F_WRLCK); },
                        [this] { SetWholeFileLock(Fd, F_UNLCK); },
                        "Soubor "_cp + ShownName(Host) + " právě zapisuje jiné pracoviště, čekám na uvolnění"_cp};
    return TakeWholeFileLock(lock, waitForOthers, LockMark);
}

int tHostFile::TryLock() { return TakeLock(false); }

int tHostFile::WaitLock() { return TakeLock(true); }

namespace {

constexpr std::size_t kReplacementBlock = 1 << 18;
// Write-back is started for this much at a time: large enough for few calls and long runs on
// the disk, small enough that the disk starts early.
constexpr int64_t kWriteBackStep = 8 << 20;

// ".ravoro-" + the target's name + "-": the start of its temporaries' names, which tells the
// recovery of the run that writes the target which leftovers are its own.
std::string TempPrefixOf(const std::string& hostPath) {
    std::string mask = ReplacementLeftoverMask(hostPath.substr(HostFolderOf(hostPath).size()));
    return mask.substr(0, mask.size() - std::string_view("*.tmp").size());
}

std::string TempNameBeside(const std::string& hostPath) {
    static std::atomic<unsigned> counter{0};
    return HostFolderOf(hostPath) + TempPrefixOf(hostPath) + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".tmp";
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// prefix + "<pid>-<n>.tmp", the prefix in any case (the target's name may be spelt otherwise).
bool IsTemporaryWith(std::string_view name, std::string_view prefix) {
    constexpr std::string_view kEnd = ".tmp";
    if (name.size() <= prefix.size() + kEnd.size() || !name.ends_with(kEnd) ||
        ::strncasecmp(name.data(), prefix.data(), prefix.size()) != 0)
        return false;
    std::string_view numbers = name.substr(prefix.size(), name.size() - prefix.size() - kEnd.size());
    std::size_t dash = numbers.find('-');
    return dash != std::string_view::npos && AllDigits(numbers.substr(0, dash)) && AllDigits(numbers.substr(dash + 1));
}

tReplacementHook& ReplacementHook() {
    static tReplacementHook hook;
    return hook;
}

}  // namespace

void SetReplacementHook(tReplacementHook hook) { ReplacementHook() = std::move(hook); }

std::string ReplacementLeftoverMask(const std::string& fileName) { return ".ravoro-" + fileName + "-*.tmp"; }

void RemoveReplacementLeftovers(const std::string& programPath) {
    std::string host = MapHostPath(programPath);
    std::string folder = HostFolderOf(host), prefix = TempPrefixOf(host);
    tHostFolderNames names = HostFolderNames(folder, prefix);
    if (!names) return;
    for (const std::string& name : *names)
        if (IsTemporaryWith(name, prefix)) RemoveHostName(folder + name);
}

tReplacementFile::tReplacementFile() = default;

tReplacementFile::~tReplacementFile() { Discard(); }

void tReplacementFile::WriteBehind() {
    if (!Behind) Behind = std::make_unique<tBackgroundWriter>();
}

int tReplacementFile::Create(const std::string& programPath) { return CreateForHost(MapHostPath(programPath)); }

int tReplacementFile::CreateForHost(const std::string& targetHost) {
    Discard();
    TargetHost = targetHost;
    for (;;) {
        int error = Temp.OpenHost(TempNameBeside(targetHost), O_CREAT | O_EXCL | O_WRONLY, 0666);
        if (error != EEXIST) return error;  // a name left by a crashed process: take the next
    }
}

int tReplacementFile::Append(const void* bytes, std::size_t size) {
    if (!Temp.IsOpen()) return kErrWriteFailure;
    if (size >= kReplacementBlock) {  // a whole file's content: written as it is, not copied first
        if (int error = Flush()) return error;
        int error = Temp.WriteAt(bytes, size, Written);
        Written += static_cast<int64_t>(size);
        StartWriteBack();
        return error;
    }
    Pending.append(static_cast<const char*>(bytes), size);
    return Pending.size() >= kReplacementBlock ? WriteBlock() : 0;
}

// A gathered block: written behind when asked for, else at once.
int tReplacementFile::WriteBlock() {
    if (!Behind) return Flush();
    int64_t end = Written + static_cast<int64_t>(Pending.size());
    // The thread starts the write-back itself, once the block has reached the file.
    int64_t writeBackFrom = end - WriteBackFrom >= kWriteBackStep ? std::exchange(WriteBackFrom, end) : -1;
    int error = Behind->Write(Temp, Pending, Written, writeBackFrom);
    Written = end;
    return error;
}

void tReplacementFile::StartWriteBack() {
    if (Written - WriteBackFrom < kWriteBackStep) return;
    Temp.StartWriteBack(WriteBackFrom, Written - WriteBackFrom);
    WriteBackFrom = Written;
}

int tReplacementFile::Flush() {
    int behindError = Behind ? Behind->Wait() : 0;
    if (Pending.empty()) return behindError;
    int error = Temp.WriteAt(Pending.data(), Pending.size(), Written);
    Written += static_cast<int64_t>(Pending.size());
    Pending.clear();
    StartWriteBack();
    return behindError != 0 ? behindError : error;
}

int tReplacementFile::AppendCopyOf(const tHostFile& source) {
    int64_t copied = 0;
    return AppendFrom(source, 0, std::numeric_limits<int64_t>::max(), copied);
}

int tReplacementFile::AppendRange(const tHostFile& source, int64_t from, int64_t size) {
    int64_t copied = 0;
    int error = AppendFrom(source, from, size, copied);
    return error ? error : copied < size ? kErrReadPastEnd : 0;
}

int tReplacementFile::AppendFrom(const tHostFile& source, int64_t from, int64_t size, int64_t& copied) {
    if (!Temp.IsOpen()) return kErrWriteFailure;
    if (int error = Flush()) return error;
    // In steps, each sent on to the disk while the kernel copies the next.
    for (copied = 0; copied < size;) {
        int64_t step = std::min(size - copied, kWriteBackStep), got = 0;
        int error = Temp.CopyRangeFrom(source, from + copied, step, Written, got);
        Written += got;
        copied += got;
        StartWriteBack();
        if (error != 0 || got < step) return error;
    }
    return 0;
}

int tReplacementFile::Commit() { return PutInPlace(true); }
int tReplacementFile::CommitWorkFile() { return PutInPlace(false); }

int tReplacementFile::PutInPlace(bool sync) {
    if (!Temp.IsOpen()) return kErrWriteFailure;
    int error = Flush();
    if (error == 0 && sync) error = Temp.Sync();
    std::string tempHost = Temp.HostPath();
    if (int closeError = Temp.Close(); error == 0) error = closeError;
    if (error == 0 && ReplacementHook()) ReplacementHook()(TargetHost);
    if (error == 0 && RenameHostName(tempHost, TargetHost) != 0) error = ErrorNumberOfLastCall(TargetHost);
    if (error != 0) {
        RemoveOwnTemporary(tempHost);
        return error;
    }
    return sync ? SyncHostFolder(HostFolderOf(TargetHost)) : 0;
}

void tReplacementFile::Discard() {
    if (Behind) Behind->Wait();
    Pending.clear();
    Written = WriteBackFrom = 0;
    if (!Temp.IsOpen()) return;
    std::string tempHost = Temp.HostPath();
    Temp.Close();
    RemoveOwnTemporary(tempHost);
}

int WriteFileAtomically(const std::string& programPath, const std::string& bytes) {
    tReplacementFile file;
    int error = file.Create(programPath);
    if (error == 0) error = file.Append(bytes);
    return error != 0 ? error : file.Commit();
}

int ReadWholeFile(const std::string& programPath, std::string& bytes) {
    std::size_t size = 0;
    int error = ReadWholeFileInto(
        programPath, [&](std::size_t capacity) {
            bytes.resize(capacity);
            return bytes.data();
        }, size);
    bytes.resize(size);
    return error;
}

int ReadTextLines(const std::string& programPath, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (int error = ReadWholeFile(programPath, bytes)) return error;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        at = end + 1;
    }
    return 0;
}
