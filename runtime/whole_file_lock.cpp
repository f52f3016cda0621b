#include "runtime/whole_file_lock.h"

#include "platform/clock.h"
#include "platform/host_path.h"
#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/lock_client.h"
#include "runtime/wait_window.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The shared whole-file locks this thread holds.
thread_local int gSharedLocksHeld = 0;

// Another workstation holds such a lock for some microseconds: it is asked for again after a
// few, then less and less often while it stays taken.
constexpr int64_t kFirstPauseUs = 5;
constexpr int64_t kLongestPauseUs = 2000;
constexpr int kWaitShownMs = 1000;

tWholeFileLockHook gLockHook;

// The room the lease must have before a shared whole-file lock is taken: the work under it
// takes microseconds, and half the lease is renewed by the keep-alive timer anyway.
int LeaseRoomMs() { return gLockServerLeaseMs / 2; }

std::string AbsoluteNormal(const fs::path& path, const fs::path& current) {
    std::string text = (path.is_relative() ? current / path : path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool Within(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

// The data folder on the host, kept while its program path, the drive table and the current
// folder stay.
std::string DataFolderHost(const fs::path& current) {
    struct tKnown {
        std::string Program, Current, Host;
        int Version = -1;
    };
    thread_local tKnown known;
    std::string program = DataPath("");
    if (program != known.Program || current.string() != known.Current || DriveTableVersion() != known.Version) {
        known = {program, current.string(), AbsoluteNormal(MapHostPath(program), current), DriveTableVersion()};
    }
    return known.Host;
}

int AttemptUntilFree(const tWholeFileLock& lock) {
    int64_t since = TheClock().MonotonicMs();
    for (int64_t pauseUs = kFirstPauseUs;; pauseUs = std::min(2 * pauseUs, kLongestPauseUs)) {
        int error = lock.Attempt();
        if (error != kErrSharingViolation) return error;
        if (TheClock().MonotonicMs() - since < gLockServerReplyTimeoutMs) TheClock().SleepUs(pauseUs);
        else ShowLockWait(lock.WaitText, kWaitShownMs);
    }
}

}  // namespace

bool IsWorkstationOwnFile(const std::string& hostPath) {
    std::error_code error;
    fs::path current = fs::current_path(error);
    if (error) return false;
    std::string start = AbsoluteNormal(current, current);
    std::string path = AbsoluteNormal(hostPath, current);
    if (!Within(path, start)) return false;
    // Without a data folder of their own the data files lie in the start folder itself.
    if (DataPath("").empty()) return false;
    // A data folder in the start folder (or the start folder itself) is the firm's; a start
    // folder in the data folder is the workstation's all the same.
    std::string data = DataFolderHost(current);
    return !(data.size() >= start.size() && Within(path, data));
}

tSharedLockMark& tSharedLockMark::operator=(tSharedLockMark&& other) noexcept {
    if (this != &other) {
        Clear();
        Set = other.Set;
        other.Set = false;
    }
    return *this;
}

void tSharedLockMark::Mark() {
    if (Set) return;
    Set = true;
    ++gSharedLocksHeld;
}

void tSharedLockMark::Clear() {
    if (!Set) return;
    Set = false;
    --gSharedLocksHeld;
}

int TakeWholeFileLock(const tWholeFileLock& lock, bool waitForOthers, tSharedLockMark& mark) {
    // Without a lock server there is no lease to keep.
    bool shared = !gLockServerAddress.empty() && !IsWorkstationOwnFile(lock.HostPath);
    for (;;) {
        // Under another such lock nothing may wait: the lease was renewed before that one.
        bool renew = shared && gSharedLocksHeld == 0;
        if (renew)
            if (int lost = LockServerWriteCheck(LeaseRoomMs())) return lost;
        int error = waitForOthers ? AttemptUntilFree(lock) : lock.Attempt();
        if (error != 0) return error;
        if (!shared) return 0;
        if (!renew || LockServerWriteCheck(0, false) != kErrLeaseLapsed) {
            mark.Mark();
            if (gLockHook) gLockHook(lock.HostPath);
            return 0;
        }
        lock.Release();  // the wait for the lock used the lease up: it is renewed outside the lock
    }
}

void SetWholeFileLockHook(tWholeFileLockHook hook) { gLockHook = std::move(hook); }

int CheckWriteOf(const std::string& hostPath) {
    int check = LockServerWriteCheck(0, false);
    if (check == 0 || IsWorkstationOwnFile(hostPath)) return 0;
    if (check != kErrLeaseLapsed || gSharedLocksHeld > 0) return check;
    return LockServerWriteCheck();
}
