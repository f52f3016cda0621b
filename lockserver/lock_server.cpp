#include "lockserver/lock_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A text this long without a whole request in it is not one of ours.
constexpr std::size_t kMaxRequest = 4096;
// Replies a client may leave unread: far more than a workstation, which reads each reply
// before its next request, ever leaves.
constexpr std::size_t kMaxUnreadReplies = 4096;
// With no descriptor free and no connection to drop, accepting waits this long.
constexpr int64_t kAcceptPauseMs = 100;
// Reads of a closed peer's last input, each of up to 1 KiB, taken at once.
constexpr int kReadsAtPeersEnd = 64;

// The grace and the kept entries count the time the machine slept suspended too: they are
// weighed against the workstations' leases, which run on in real time.
int64_t NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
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
    for (auto& [fd, connection] : Connections) ::close(fd);
    if (Epoll >= 0) ::close(Epoll);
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
    Epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (Epoll < 0 || !Watch(Epoll, WakeFds[0], EPOLLIN) || !Watch(Epoll, ListenFd, EPOLLIN)) return std::strerror(errno);
    // From the moment a workstation can connect: none can have been granted anything before.
    GraceUntil = NowMs() + Options.GraceMs;
    return {};
}

void tLockServer::Stop() {
    Stopping = true;
    if (WakeFds[1] >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(WakeFds[1], &byte, 1);
    }
}

int tLockServer::WaitTimeout(int64_t now) {
    int64_t until = 0;
    if (AcceptPausedUntil != 0) {
        if (AcceptPausedUntil > now) until = AcceptPausedUntil;
        else ResumeAccepting();
    }
    if (NextExpiry != 0 && NextExpiry <= now) NextExpiry = Table.ExpireKept(now);
    if (NextExpiry != 0 && (until == 0 || NextExpiry < until)) until = NextExpiry;
    return until == 0 ? -1 : static_cast<int>(until - now);
}

void tLockServer::Run() {
    while (!Stopping) {
        int timeout = WaitTimeout(NowMs());
        // Room for every descriptor, so that no connection with input is left for a later wait.
        if (Ready.size() < Connections.size() + 2) Ready.resize(Connections.size() + 2);
        int ready = ::epoll_wait(Epoll, Ready.data(), static_cast<int>(Ready.size()), timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        int64_t now = NowMs();
        bool newConnections = false;
        for (int i = 0; i < ready; ++i) {
            int fd = Ready[i].data.fd;
            if (fd == ListenFd) newConnections = true;
            else if (fd != WakeFds[0] && !AnswerReady(Ready[i], now)) Drop(fd);
        }
        if (newConnections) Accept(now);
    }
}

bool tLockServer::AnswerReady(const epoll_event& event, int64_t now) {
    tConnection& connection = Connections[event.data.fd];
    if ((event.events & EPOLLOUT) && !Flush(event.data.fd, connection)) return false;
    if (!(event.events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
        return !(event.events & EPOLLIN) || Serve(event.data.fd, connection, now);
    // The peer closed. A workstation closes its old connection before it opens a new one, whose
    // reclaims take back only the locks of an ended connection: what the old one still brought is
    // answered and its end taken now, before this wait's later events (the new connection's
    // requests may be among them). A peer that keeps sending after all is ended by a later wait.
    for (int reads = 0; reads < kReadsAtPeersEnd; ++reads)
        if (!Serve(event.data.fd, connection, now)) return false;
    return true;
}

void tLockServer::Accept(int64_t now) {
    for (;;) {
        int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            WatchPeer(fd);
            if (!Watch(Epoll, fd, EPOLLIN | EPOLLRDHUP)) {
                ::close(fd);
                continue;
            }
            Connections[fd].LastActive = now;
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && MakeRoom()) continue;
        // Out of descriptors with nothing to drop, or another failure: no busy loop on it.
        if (errno != EAGAIN && errno != EWOULDBLOCK) PauseAccepting(now);
        return;
    }
}

// The listening socket stays ready while a connection waits, so the wait leaves it out.
void tLockServer::PauseAccepting(int64_t now) {
    ::epoll_ctl(Epoll, EPOLL_CTL_DEL, ListenFd, nullptr);
    AcceptPausedUntil = now + kAcceptPauseMs;
}

void tLockServer::ResumeAccepting() {
    Watch(Epoll, ListenFd, EPOLLIN);
    AcceptPausedUntil = 0;
}

bool tLockServer::MakeRoom() {
    int oldest = -1;
    for (const auto& [fd, connection] : Connections) {
        // Entries that outlive their connection are not lost with it.
        if (Options.ReleaseOnDisconnect && Table.Holds(fd)) continue;
        if (oldest < 0 || connection.LastActive < Connections.at(oldest).LastActive) oldest = fd;
    }
    if (oldest < 0) return false;
    Drop(oldest);
    return true;
}

bool tLockServer::Serve(int fd, tConnection& connection, int64_t now) {
    char buffer[1024];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return false;
    connection.LastActive = now;
    // A request nearly always comes in one read: it is parsed where it lies, without a copy.
    // A read may also bring more than one, each answered in turn.
    std::string_view text(buffer, static_cast<std::size_t>(n));
    if (!connection.Request.empty()) text = connection.Request.append(text);
    bool answered = false;
    for (std::size_t length; (length = WholeRequestLength(text)) != 0; text.remove_prefix(length)) {
        connection.Replies += Table.Handle(*ParseLockRequest(text.substr(0, length)), fd, now < GraceUntil);
        answered = true;
    }
    if (text.size() > kMaxRequest) {
        connection.Replies += "ERR";
        text = {};
        answered = true;
    }
    // What is left begins a request still on its way (a copy first: it may lie in the buffer).
    connection.Request = std::string(text);
    if (!answered) return true;
    if (connection.Replies.size() > kMaxUnreadReplies) return false;
    return Flush(fd, connection);
}

// What the client does not take at once waits for room, which the wait is then told to watch.
bool tLockServer::Flush(int fd, tConnection& connection) {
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
        if (!Watch(Epoll, fd, writing ? EPOLLIN | EPOLLRDHUP | EPOLLOUT : EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD)) return false;
        connection.Writing = writing;
    }
    return true;
}

void tLockServer::Drop(int fd) {
    // Out of the wait before the close: a process forked meanwhile may hold the socket open, and
    // the wait would go on reporting it under a number a new connection may get.
    ::epoll_ctl(Epoll, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    Connections.erase(fd);
    if (!Options.ReleaseOnDisconnect) return Table.OrphanConnection(fd);
    int64_t keptUntil = Options.GraceMs > 0 ? NowMs() + Options.GraceMs : 0;
    Table.ReleaseConnection(fd, keptUntil);
    if (keptUntil != 0 && (NextExpiry == 0 || keptUntil < NextExpiry)) NextExpiry = keptUntil;
}
