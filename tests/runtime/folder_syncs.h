#pragma once
// The renames of a piece of work and the syncs of folders that follow them, traced in a child
// process: a rename is on the disk only once its folder is synced, so a power cut may take back
// any rename that no sync of its folder follows.
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct tFolderSyncTrace {
    std::vector<std::string> Renamed;       // the new names, in order
    std::vector<std::size_t> UnsyncedAfter;  // the renames (index) no sync of their folder follows
};

inline std::string TracedString(pid_t pid, unsigned long long address) {
    std::string text;
    for (;;) {
        errno = 0;
        long word = ::ptrace(PTRACE_PEEKDATA, pid, address + text.size(), nullptr);
        if (errno != 0) return text;
        const char* bytes = reinterpret_cast<const char*>(&word);
        for (std::size_t i = 0; i < sizeof word; ++i) {
            if (bytes[i] == 0 || text.size() > 4096) return text;
            text += bytes[i];
        }
    }
}

inline std::string WithoutEndSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

inline std::string FolderOfPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : WithoutEndSlash(path.substr(0, slash));
}

// Runs work in a child traced by this process (x86-64 system call numbers).
inline tFolderSyncTrace TraceFolderSyncs(const std::function<void()>& work) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    std::map<long long, std::string> folderFds;  // open descriptors of folders
    std::vector<std::pair<std::string, bool>> events;  // a rename's folder, or a synced folder
    user_regs_struct call{};
    for (bool entering = true;; entering = !entering) {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        if (entering) {
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &call);
            continue;
        }
        user_regs_struct done{};
        ::ptrace(PTRACE_GETREGS, pid, nullptr, &done);
        long long result = static_cast<long long>(done.rax);
        if (result < 0) continue;
        switch (call.orig_rax) {
        case SYS_openat:
            if (call.rdx & O_DIRECTORY) folderFds[result] = WithoutEndSlash(TracedString(pid, call.rsi));
            break;
        case SYS_close: folderFds.erase(static_cast<long long>(call.rdi)); break;
        case SYS_fsync:
            if (auto fd = folderFds.find(static_cast<long long>(call.rdi)); fd != folderFds.end())
                events.push_back({fd->second, false});
            break;
        case SYS_rename: events.push_back({TracedString(pid, call.rsi), true}); break;
        case SYS_renameat:
        case SYS_renameat2: events.push_back({TracedString(pid, call.r10), true}); break;
        default: break;
        }
    }
    tFolderSyncTrace trace;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i].second) continue;
        std::string folder = FolderOfPath(events[i].first);
        bool synced = false;
        for (std::size_t j = i + 1; j < events.size() && !synced; ++j)
            synced = !events[j].second && events[j].first == folder;
        if (!synced) trace.UnsyncedAfter.push_back(trace.Renamed.size());
        trace.Renamed.push_back(events[i].first);
    }
    return trace;
}
