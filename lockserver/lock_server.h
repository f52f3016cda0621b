#pragma once
// The lock server's network side: TCP, one connection per client, one request and one reply at
// a time. Nothing a client does may stop the others: replies are sent without blocking (a client
// that leaves more than a small buffer of them unread is dropped), dead peers are found by TCP
// keep-alive, and when the descriptors run out the longest-idle connection that holds no lock
// makes room for a new one (its client simply connects again).
//
// Many workstations lock at once, so the connections are shared among a few threads, each
// waiting on its own epoll set for its own connections; the first also accepts and hands the
// new connections round. All answer from the one lock table, one request at a time under its
// mutex, so a request sees the table as the one before it left it, whichever thread served it;
// and whatever came on any connection before a new one was accepted is answered before
// anything of the new one, as with one thread.
#include "lockserver/lock_table.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
        int Threads = 0;  // that serve the connections; 0: as the machine's processors allow
    };

    explicit tLockServer(tOptions options);
    ~tLockServer();
    tLockServer(const tLockServer&) = delete;
    tLockServer& operator=(const tLockServer&) = delete;

    // '' when listening, else what failed. Raises the descriptor limit to the hard limit first.
    std::string Listen();
    int Port() const { return BoundPort; }
    void Run();            // serves until Stop(), on this thread and the others it starts
    void Stop();           // from any thread or a signal handler

private:
    struct tConnection {
        std::string Request;  // bytes of a request not yet whole
        std::string Replies;  // replies the client has not taken yet
        int64_t LastActive = 0;
        bool Writing = false;  // waits for room to send Replies
    };
    // A thread's connections: it alone reads and answers them, under Lock, which others take
    // only to hand it a new connection or to drop an idle one.
    struct tGroup {
        int Epoll = -1;
        std::mutex Lock;
        std::map<int, tConnection> Connections;
    };

    void Serve(tGroup& group);  // a thread's loop
    // Under the group's Lock: what a wait found ready. False once the server stops.
    bool AnswerReady(tGroup& group, const epoll_event* events, int ready, bool& newConnections);
    void AnswerEarlier();
    void Accept();
    void Adopt(int fd);
    bool MakeRoom();     // drops the longest-idle connection without locks; false when none
    bool Answer(tGroup& group, int fd, tConnection& connection);  // false when the connection is to end
    bool Flush(tGroup& group, int fd, tConnection& connection);   // false when the connection is to end
    void Drop(tGroup& group, int fd);
    bool HoldsLocks(int fd);
    void PauseAccepting();
    void ResumeAccepting();

    tOptions Options;
    int ListenFd = -1;
    int WakeFds[2] = {-1, -1};
    int BoundPort = 0;
    std::atomic<bool> Stopping{false};
    std::vector<std::unique_ptr<tGroup>> Groups;
    // The first thread's: the groups that have a thread, the next to get a connection, and until
    // when accepting waits.
    std::size_t Serving = 1;
    std::size_t NextGroup = 0;
    int64_t AcceptPausedUntil = 0;
    std::mutex TableLock;
    tLockTable Table;  // under TableLock
};
