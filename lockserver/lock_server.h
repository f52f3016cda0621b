#pragma once
// The lock server's network side: TCP, one connection per client, one request and one reply at
// a time, all on one thread. Nothing a client does may stop the others: replies are sent without
// blocking (a client that leaves more than a small buffer of them unread is dropped), dead peers
// are found by TCP keep-alive, and when the descriptors run out the longest-idle connection that
// holds no lock makes room for a new one (its client simply connects again).
//
// A workstation whose connection broke clears its names on a new one and takes its locks again,
// so whatever came on its old connection must be done first. One thread keeps that order: each
// wake-up learns of every connection that has input (the wait has room for all of them), answers
// them all, and only then accepts the connections that came meanwhile.
#include "lockserver/lock_table.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct epoll_event;

class tLockServer {
public:
    struct tOptions {
        std::string Address = "127.0.0.1";
        int Port = 5050;                  // 0 takes a free port (see Port())
        // A workstation's locks go with its connection, so a crashed workstation leaves none.
        // Off, entries stay after a disconnect, as FOT.tab entries do.
        bool ReleaseOnDisconnect = true;
        // After the start, only the locks their holders take back are granted for this long, and
        // an ended connection's locks wait as long for their holder's reclaim before they go. 0:
        // none (a lost connection or a restart then costs its workstation the run under its
        // locks). The program's default is 30 s.
        int64_t GraceMs = 0;
    };

    explicit tLockServer(tOptions options);
    ~tLockServer();
    tLockServer(const tLockServer&) = delete;
    tLockServer& operator=(const tLockServer&) = delete;

    // '' when listening, else what failed. Raises the descriptor limit to the hard limit first.
    std::string Listen();
    int Port() const { return BoundPort; }
    void Run();            // serves until Stop()
    void Stop();           // from any thread or a signal handler

private:
    struct tConnection {
        std::string Request;  // bytes of a request not yet whole
        std::string Replies;  // replies the client has not taken yet
        int64_t LastActive = 0;
        bool Writing = false;  // waits for room to send Replies
    };

    bool AnswerReady(const epoll_event& event, int64_t now);  // false when the connection is to end
    void Accept(int64_t now);
    bool MakeRoom();  // drops the longest-idle connection without locks; false when none
    bool Serve(int fd, tConnection& connection, int64_t now);  // false when the connection is to end
    bool Flush(int fd, tConnection& connection);  // false when the connection is to end
    void Drop(int fd);
    void PauseAccepting(int64_t now);
    void ResumeAccepting();
    int WaitTimeout(int64_t now);

    tOptions Options;
    int ListenFd = -1;
    int WakeFds[2] = {-1, -1};
    int Epoll = -1;
    std::vector<epoll_event> Ready;  // as many as there are descriptors to wait on
    int BoundPort = 0;
    int64_t AcceptPausedUntil = 0;
    int64_t GraceUntil = 0;
    int64_t NextExpiry = 0;  // of an ended connection's kept locks
    std::atomic<bool> Stopping{false};
    std::map<int, tConnection> Connections;
    tLockTable Table;
};
