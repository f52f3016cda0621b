#pragma once
// The lock server's network side: TCP, one connection per client, one request and one reply
// (in a single write) at a time, all on one thread.
#include "lockserver/lock_table.h"

#include <atomic>
#include <map>
#include <string>

class tLockServer {
public:
    struct tOptions {
        std::string Address = "127.0.0.1";
        int Port = 5050;                   // 0 takes a free port (see Port())
        bool ReleaseOnDisconnect = false;  // entries stay, as FOT.tab entries do, unless set
    };

    explicit tLockServer(tOptions options);
    ~tLockServer();
    tLockServer(const tLockServer&) = delete;
    tLockServer& operator=(const tLockServer&) = delete;

    std::string Listen();  // '' when listening, else what failed
    int Port() const { return BoundPort; }
    void Run();            // serves until Stop()
    void Stop();           // from any thread or a signal handler

private:
    void Accept();
    bool Serve(int fd);  // false when the connection ended
    void Drop(int fd);

    tOptions Options;
    int ListenFd = -1;
    int WakeFds[2] = {-1, -1};
    int BoundPort = 0;
    std::atomic<bool> Stopping{false};
    std::map<int, std::string> Pending;  // per connection: request bytes not yet answered
    tLockTable Table;
};
