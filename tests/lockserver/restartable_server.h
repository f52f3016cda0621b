#pragma once
// The project's lock server in a process of its own, as a firm runs it: killed and started again
// on its port (a new life of the server: an empty table, its start grace running), or stopped
// (SIGSTOP) like a server that stalls. Its next life is forked ahead and only listens once told,
// so that a restart costs the kill and a listen, not a fork of the test process: a workstation
// stopped across a restart is then stopped for about as long as a restart takes.
//
// Each life keeps no descriptor of the test process: a connection the test closes ends for the
// server too.
#include "lockserver/lock_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

class tRestartableServer {
public:
    // Serving at once on the port (0: a free one, kept for every later life).
    tRestartableServer(int port, int64_t graceMs, bool releaseOnDisconnect = true,
                       std::string address = "127.0.0.1")
        : Port(port), GraceMs(graceMs), Release(releaseOnDisconnect), Address(std::move(address)) {
        Prepare();
        Listen(GraceMs);
    }
    ~tRestartableServer() {
        Kill();
        Discard();
    }
    tRestartableServer(const tRestartableServer&) = delete;
    tRestartableServer& operator=(const tRestartableServer&) = delete;

    // Forks the next life, which waits to listen.
    void Prepare() {
        if (Next.Pid > 0) return;
        int go[2], ready[2];
        EXPECT_EQ(::pipe(go), 0);
        EXPECT_EQ(::pipe(ready), 0);
        Next.Pid = ::fork();
        if (Next.Pid == 0) {
            int goAbove = ::fcntl(go[0], F_DUPFD, 100), readyAbove = ::fcntl(ready[1], F_DUPFD, 100);
            ::dup2(goAbove, 3);
            ::dup2(readyAbove, 4);
            ::close_range(5, ~0U, 0);
            int64_t grace = 0;
            if (::read(3, &grace, sizeof grace) != sizeof grace) ::_exit(0);
            tLockServer server({Address, Port, Release, grace});
            int bound = server.Listen().empty() ? server.Port() : -1;
            [[maybe_unused]] ssize_t n = ::write(4, &bound, sizeof bound);
            ::close(4);
            if (bound > 0) server.Run();
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(ready[1]);
        Next.Go = go[1];
        Next.Ready = ready[0];
    }
    // The server killed and its next life listening on the same port, with the grace given
    // (0: as a server started long ago) or the server's own.
    void Restart(int64_t graceMs = -1) {
        Kill();
        Listen(graceMs < 0 ? GraceMs : graceMs);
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
    int Port = 0;

private:
    struct tLife {
        pid_t Pid = -1;
        int Go = -1, Ready = -1;
    };

    void Listen(int64_t graceMs) {
        Prepare();
        EXPECT_EQ(::write(Next.Go, &graceMs, sizeof graceMs), static_cast<ssize_t>(sizeof graceMs));
        int bound = -1;
        EXPECT_EQ(::read(Next.Ready, &bound, sizeof bound), static_cast<ssize_t>(sizeof bound));
        EXPECT_GT(bound, 0) << "the server could not listen on port " << Port;
        if (Port == 0) Port = bound;
        Pid = Next.Pid;
        ::close(Next.Go);
        ::close(Next.Ready);
        Next = {};
    }
    void Discard() {
        if (Next.Pid <= 0) return;
        ::kill(Next.Pid, SIGKILL);  // a workstation forked since may hold its pipe open
        ::waitpid(Next.Pid, nullptr, 0);
        ::close(Next.Go);
        ::close(Next.Ready);
        Next = {};
    }

    int64_t GraceMs;
    bool Release;
    std::string Address;
    tLife Next;
};
