#include "lockserver/lock_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A text this long without a whole request in it is not one of ours.
constexpr std::size_t kMaxRequest = 4096;
// Replies a client may leave unread: far more than a workstation, which reads each reply
// before its next request, ever leaves.
constexpr std::size_t kMaxUnreadReplies = 4096;
// With no descriptor free and no connection to drop, accepting waits this long.
constexpr int64_t kAcceptPauseMs = 100;
// A thread takes up to this many ready connections at a time.
constexpr int kEventsAtOnce = 64;
// Threads that serve when the options leave it to the machine: past a few, the workstations'
// requests wait on the lock table rather than on a thread.
constexpr int kMostThreads = 4;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ThreadsFor(int asked) {
    if (asked > 0) return asked;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostThreads);
}

bool Watch(int epoll, int fd, uint32_t events, int operation = EPOLL_CTL_ADD) {
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    return ::epoll_ctl(epoll, operation, fd, &event) == 0;
}

void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// A workstation that died without closing its connection (power cut, network gone) is noticed
// within about two minutes, and its locks go.
void WatchPeer(int fd) {
    int on = 1, idle = 60, interval = 10, count = 6;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

}  // namespace

tLockServer::tLockServer(tOptions options) : Options(std::move(options)) {}

tLockServer::~tLockServer() {
    for (auto& group : Groups) {
        for (auto& [fd, connection] : group->Connections) ::close(fd);
        if (group->Epoll >= 0) ::close(group->Epoll);
    }
    if (ListenFd >= 0) ::close(ListenFd);
    for (int fd : WakeFds)
        if (fd >= 0) ::close(fd);
}

// The address may be a name ("localhost") or an IPv4 or IPv6 address; the first of its
// addresses that can be bound is used.
std::string tLockServer::Listen() {
    RaiseDescriptorLimit();
    if (::pipe2(WakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return std::strerror(errno);
    std::string where = (Options.Address.find(':') != std::string::npos ? "[" + Options.Address + "]" : Options.Address) +
                        ":" + std::to_string(Options.Port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string port = std::to_string(Options.Port);
    if (int failed = ::getaddrinfo(Options.Address.c_str(), port.c_str(), &hints, &found); failed != 0)
        return "bad address " + Options.Address + ": " + ::gai_strerror(failed);
    std::string failure;
    for (addrinfo* a = found; a && ListenFd < 0; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            failure = std::strerror(errno);
            continue;
        }
        int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 64) == 0) {
            ListenFd = fd;
        } else {
            failure = "cannot listen on " + where + ": " + std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (ListenFd < 0) return failure;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    BoundPort = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                   : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // Every thread wakes at Stop: the byte stays in the pipe.
    for (int k = 0; k < ThreadsFor(Options.Threads); ++k) {
        auto group = std::make_unique<tGroup>();
        group->Epoll = ::epoll_create1(EPOLL_CLOEXEC);
        bool watching = group->Epoll >= 0 && Watch(group->Epoll, WakeFds[0], EPOLLIN) &&
                        (k > 0 || Watch(group->Epoll, ListenFd, EPOLLIN));
        Groups.push_back(std::move(group));
        if (!watching) return std::strerror(errno);
    }
    return {};
}

void tLockServer::Stop() {
    Stopping = true;
    if (WakeFds[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(WakeFds[1], &byte, 1);
    }
}

void tLockServer::Run() {
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < Groups.size(); ++k) {
        // A thread the system refuses leaves its share to those that run.
        try {
            threads.emplace_back([this, k] { Serve(*Groups[k]); });
        } catch (const std::system_error&) {
            break;
        }
    }
    Serving = threads.size() + 1;
    Serve(*Groups[0]);
    Stop();  // should the first thread have ended on a failure, the others end too
    for (std::thread& thread : threads) thread.join();
}

void tLockServer::Serve(tGroup& group) {
    const bool accepting = &group == Groups[0].get();
    epoll_event events[kEventsAtOnce];
    while (!Stopping) {
        int timeout = -1;
        if (accepting && AcceptPausedUntil != 0) {
            int64_t left = AcceptPausedUntil - NowMs();
            if (left > 0)
                timeout = static_cast<int>(left);
            else
                ResumeAccepting();
        }
        int ready = ::epoll_wait(group.Epoll, events, kEventsAtOnce, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bool newConnections = false;
        {
            std::lock_guard lock(group.Lock);
            if (!AnswerReady(group, events, ready, newConnections)) return;
        }
        if (newConnections) Accept();
    }
}

bool tLockServer::AnswerReady(tGroup& group, const epoll_event* events, int ready, bool& newConnections) {
    for (int k = 0; k < ready; ++k) {
        int fd = events[k].data.fd;
        if (fd == WakeFds[0]) return false;
        if (fd == ListenFd) {
            newConnections = true;
            continue;
        }
        // Dropped to make room since the wait, or so and its descriptor given to a new
        // connection: then what the wait saw is read as nothing there yet.
        auto found = group.Connections.find(fd);
        if (found == group.Connections.end()) continue;
        uint32_t seen = events[k].events;
        bool open = (!(seen & EPOLLOUT) || Flush(group, fd, found->second)) &&
                    (!(seen & (EPOLLIN | EPOLLHUP | EPOLLERR)) || Answer(group, fd, found->second));
        if (!open) Drop(group, fd);
    }
    return true;
}

// A workstation whose connection broke clears its names on a new one and takes its locks
// again, so the requests (and the end) that came on the old one must be done first, as one
// thread that serves all connections in turn does them: every thread's connections are
// answered as far as they have come before the new ones are handed out.
void tLockServer::AnswerEarlier() {
    for (std::size_t k = 0; k < Serving; ++k) {
        tGroup& group = *Groups[k];
        std::lock_guard lock(group.Lock);
        // A wait reports at most kEventsAtOnce, those it skips the next time.
        std::size_t waits = group.Connections.size() / kEventsAtOnce + 1;
        epoll_event events[kEventsAtOnce];
        bool newConnections = false;
        for (std::size_t wait = 0; wait < waits; ++wait) {
            int ready = ::epoll_wait(group.Epoll, events, kEventsAtOnce, 0);
            if (ready <= 0 || !AnswerReady(group, events, ready, newConnections)) break;
        }
    }
}

void tLockServer::Accept() {
    for (;;) {
        int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            WatchPeer(fd);
            // The connections taken at once too are handed out one by one, in the order they
            // came.
            AnswerEarlier();
            Adopt(fd);
            continue;
        }
        int error = errno;
        if (error == EINTR || error == ECONNABORTED) continue;
        if ((error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) && MakeRoom()) continue;
        // Out of descriptors with nothing to drop, or another failure: no busy loop on it.
        if (error != EAGAIN && error != EWOULDBLOCK) PauseAccepting();
        return;
    }
}

// The threads take the new connections in turn.
void tLockServer::Adopt(int fd) {
    tGroup& group = *Groups[NextGroup++ % Serving];
    std::lock_guard lock(group.Lock);
    if (!Watch(group.Epoll, fd, EPOLLIN)) {
        ::close(fd);
        return;
    }
    group.Connections[fd].LastActive = NowMs();
}

void tLockServer::PauseAccepting() {
    ::epoll_ctl(Groups[0]->Epoll, EPOLL_CTL_DEL, ListenFd, nullptr);
    AcceptPausedUntil = NowMs() + kAcceptPauseMs;
}

void tLockServer::ResumeAccepting() {
    Watch(Groups[0]->Epoll, ListenFd, EPOLLIN);
    AcceptPausedUntil = 0;
}

bool tLockServer::MakeRoom() {
    for (;;) {
        tGroup* oldestGroup = nullptr;
        int oldest = -1;
        int64_t oldestActive = 0;
        for (std::size_t k = 0; k < Serving; ++k) {
            tGroup& group = *Groups[k];
            std::lock_guard lock(group.Lock);
            for (const auto& [fd, connection] : group.Connections) {
                // Entries that outlive their connection are not lost with it.
                if (Options.ReleaseOnDisconnect && HoldsLocks(fd)) continue;
                if (oldest < 0 || connection.LastActive < oldestActive) {
                    oldestGroup = &group;
                    oldest = fd;
                    oldestActive = connection.LastActive;
                }
            }
        }
        if (oldest < 0) return false;
        std::lock_guard lock(oldestGroup->Lock);
        auto found = oldestGroup->Connections.find(oldest);
        // Served or gone since it was found: the search starts again.
        if (found == oldestGroup->Connections.end() || found->second.LastActive != oldestActive ||
            (Options.ReleaseOnDisconnect && HoldsLocks(oldest)))
            continue;
        Drop(*oldestGroup, oldest);
        return true;
    }
}

bool tLockServer::HoldsLocks(int fd) {
    std::lock_guard lock(TableLock);
    return Table.Holds(fd);
}

bool tLockServer::Answer(tGroup& group, int fd, tConnection& connection) {
    char buffer[1024];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return false;
    connection.LastActive = NowMs();
    connection.Request.append(buffer, static_cast<std::size_t>(n));
    std::string reply;
    if (auto request = ParseLockRequest(connection.Request)) {
        std::lock_guard lock(TableLock);
        reply = Table.Handle(*request, fd);
    } else if (connection.Request.size() > kMaxRequest) {
        reply = "ERR";
    } else {
        return true;  // the rest of the request is on its way
    }
    connection.Request.clear();
    connection.Replies += reply;
    if (connection.Replies.size() > kMaxUnreadReplies) return false;
    return Flush(group, fd, connection);
}

// What the client does not take at once waits for room, which the thread is then woken for.
bool tLockServer::Flush(tGroup& group, int fd, tConnection& connection) {
    std::string& replies = connection.Replies;
    while (!replies.empty()) {
        ssize_t n = ::send(fd, replies.data(), replies.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (n < 0) break;
        replies.erase(0, static_cast<std::size_t>(n));
    }
    bool writing = !replies.empty();
    if (writing != connection.Writing) {
        if (!Watch(group.Epoll, fd, writing ? EPOLLIN | EPOLLOUT : EPOLLIN, EPOLL_CTL_MOD)) return false;
        connection.Writing = writing;
    }
    return true;
}

// The connection's entries go (or lose it) before its descriptor does: a new connection may
// get the same number as soon as it is closed.
void tLockServer::Drop(tGroup& group, int fd) {
    {
        std::lock_guard lock(TableLock);
        if (Options.ReleaseOnDisconnect)
            Table.ReleaseConnection(fd);
        else
            Table.OrphanConnection(fd);
    }
    ::close(fd);  // which also takes it out of the thread's epoll set
    group.Connections.erase(fd);
}
