/*
 * Starts child programs with posix_spawnp and runs them in three ways: collecting their output,
 * feeding them input through a pipe, or calling back while they run. Each way starts its child
 * through SpawnProgram, which points the child's three standard descriptors at given files or at
 * /dev/null. A failed start yields an error number and no child; after a successful one the pid
 * has to be waited for, or the ended child stays as a zombie.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int SpawnProgram(const std::vector<std::string>& argv, pid_t& pid, int outputFd, int inputFd) {
    if (argv.empty()) return EINVAL;
    // The array borrows the strings of argv, so argv must stay unchanged until the spawn returns;
    // the closing null marks the end of the list.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not carry close-on-exec, so a pipe end opened with O_CLOEXEC
    // still reaches the child as descriptor 0.
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// The output goes through an unlinked temporary file rather than a pipe: a server the program
// leaves running (tmux starts one) keeps the descriptors it inherited, and a pipe would never end.
std::optional<std::string> RunProgramOutput(const std::vector<std::string>& argv) {
    FILE* out = std::tmpfile();
    if (!out) return std::nullopt;
    pid_t pid = 0;
    if (SpawnProgram(argv, pid, fileno(out)) != 0) {
        std::fclose(out);
        return std::nullopt;
    }
    waitpid(pid, nullptr, 0);
    // The child wrote through the same open file and so moved the shared offset to the end;
    // without the rewind nothing would be read.
    std::rewind(out);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
    std::fclose(out);
    return text;
}

namespace {

// A program that stops reading its input must not end this one: SIGPIPE is held back while the
// pipe is written, and a pending one is taken away before it is let through again.
class tHeldSigpipe {
public:
    tHeldSigpipe() {
        sigemptyset(&Pipe);
        sigaddset(&Pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &Pipe, &Old);
    }
    ~tHeldSigpipe() {
        timespec none{};
        // With a zero timeout this returns at once: the signal number while a SIGPIPE is pending,
        // -1 when none is left.
        while (sigtimedwait(&Pipe, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &Old, nullptr);
    }

private:
    sigset_t Pipe, Old;
};

// An exit code passes unchanged, and a death by signal 9 gives 128 + 9 = 137, as shells report it.
int ExitStatusOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

int WaitExitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return ExitStatusOf(status);
}

}  // namespace

tProgramRun RunProgramWithInput(const std::vector<std::string>& argv,
                                const std::function<void(const tInputWriter& write)>& feed) {
    tProgramRun run;
    int pipeFds[2];
    // Without O_CLOEXEC the child would inherit the write end too and, holding it open itself,
    // never see the end of its input.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        run.StartError = errno;
        return run;
    }
    pid_t pid = 0;
    run.StartError = SpawnProgram(argv, pid, -1, pipeFds[0]);
    // Once the child has the only read end, its exit makes write fail; with this copy open, a full
    // pipe would block forever.
    close(pipeFds[0]);
    if (run.StartError != 0) {
        close(pipeFds[1]);
        return run;
    }
    {
        // SIGPIPE is blocked only after the start, because a child inherits the signal mask.
        tHeldSigpipe held;
        int out = pipeFds[1];
        feed([&](const void* bytes, std::size_t size) {
            const char* at = static_cast<const char*>(bytes);
            // A short write goes on from where it stopped. After a failure InputTaken stays false,
            // so later calls return false without writing.
            while (run.InputTaken && size > 0) {
                ssize_t n = write(out, at, size);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) run.InputTaken = false;
                else at += n, size -= static_cast<std::size_t>(n);
            }
            return run.InputTaken;
        });
        // This must come before the wait: a child that reads to the end of its input would
        // otherwise never finish.
        close(out);
    }
    run.ExitStatus = WaitExitStatus(pid);
    return run;
}

tProgramRun RunProgramWaiting(const std::vector<std::string>& argv, bool withTerminal,
                              const std::function<void()>& meanwhile) {
    tProgramRun run;
    pid_t pid = 0;
    run.StartError = withTerminal ? SpawnProgram(argv, pid, STDOUT_FILENO, STDIN_FILENO) : SpawnProgram(argv, pid);
    if (run.StartError != 0) return run;
    // The descriptor of the child becomes readable when it ends; without one the wait blocks.
    int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd ended{pidFd, POLLIN, 0};
        for (;;) {
            // A timeout returns 0 and leads to meanwhile(), as does an interrupted poll, then
            // sooner than 100 ms. Other errors fall through to the blocking wait, which also reaps
            // the child.
            int ready = poll(&ended, 1, 100);
            if (ready > 0 || (ready < 0 && errno != EINTR)) break;
            meanwhile();
        }
        close(pidFd);
    }
    run.ExitStatus = WaitExitStatus(pid);
    return run;
}
