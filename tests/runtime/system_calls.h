#pragma once
// The system calls that some work makes, counted by tracing a forked child that does it: what
// shows that a step reads no folder (getdents64) and looks up only the names it needs (the stat
// family), however many files the folder holds.
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

struct tSystemCalls {
    bool WorkDone = false;  // the work returned true in the child
    int FolderReads = 0;
    int Lookups = 0;
};

inline tSystemCalls TraceSystemCalls(const std::function<bool()>& work) {
    pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::_exit(work() ? 0 : 1);
    }
    tSystemCalls calls;
    int status = 0;
    ::waitpid(child, &status, 0);
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool entering = true;
    for (int signal = 0;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        signal = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // a signal of the work's own: passed on
            continue;
        }
        bool entry = entering;  // stops come in pairs: a call's entry, then its return
        entering = !entering;
        if (!entry) continue;
        user_regs_struct regs {};
        ::ptrace(PTRACE_GETREGS, child, nullptr, &regs);
        long call = static_cast<long>(regs.orig_rax);
        calls.FolderReads += call == SYS_getdents64;
        calls.Lookups += call == SYS_stat || call == SYS_lstat || call == SYS_newfstatat || call == SYS_statx;
    }
    calls.WorkDone = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return calls;
}
