#pragma once
// The project's lock server in a process of its own, on a free port or the one given, so that a
// test can stop it (SIGSTOP) like a server whose cable was pulled, kill it, and start it again.
#include "lockserver/lock_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

class tPausableServer {
public:
    explicit tPausableServer(int64_t graceMs = 0, int port = 0) { Start(graceMs, port); }
    ~tPausableServer() { Kill(); }
    tPausableServer(const tPausableServer&) = delete;
    tPausableServer& operator=(const tPausableServer&) = delete;

    // A new life of the server on the same port, with its start's grace.
    void Restart(int64_t graceMs = 0) {
        Kill();
        Start(graceMs, Port);
    }
    void Kill() {
        if (Pid <= 0) return;
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
    void Pause() const { ::kill(Pid, SIGSTOP); }
    void Resume() const { ::kill(Pid, SIGCONT); }

    pid_t Pid = -1;
    int Port = -1;

private:
    void Start(int64_t graceMs, int port) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        Pid = ::fork();
        if (Pid == 0) {
            ::close(fds[0]);
            tLockServer server({"127.0.0.1", port, true, graceMs});
            int bound = server.Listen().empty() ? server.Port() : -1;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &bound, sizeof bound);
            if (bound > 0) server.Run();
            ::_exit(0);
        }
        ::close(fds[1]);
        EXPECT_EQ(::read(fds[0], &Port, sizeof Port), static_cast<ssize_t>(sizeof Port));
        ::close(fds[0]);
    }
};
