#include "lockserver/lock_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A text this long without a whole request in it is not one of ours.
constexpr std::size_t kMaxRequest = 4096;

}  // namespace

tLockServer::tLockServer(tOptions options) : Options(std::move(options)) {}

tLockServer::~tLockServer() {
    for (auto& [fd, bytes] : Pending) ::close(fd);
    if (ListenFd >= 0) ::close(ListenFd);
    for (int fd : WakeFds)
        if (fd >= 0) ::close(fd);
}

// The address may be a name ("localhost") or an IPv4 or IPv6 address; the first of its
// addresses that can be bound is used.
std::string tLockServer::Listen() {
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
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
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
    while (!Stopping) {
        std::vector<pollfd> items{{WakeFds[0], POLLIN, 0}, {ListenFd, POLLIN, 0}};
        for (auto& [fd, bytes] : Pending) items.push_back({fd, POLLIN, 0});
        if (::poll(items.data(), items.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (items[1].revents & POLLIN) Accept();
        for (std::size_t i = 2; i < items.size(); ++i)
            if (items[i].revents && !Serve(items[i].fd)) Drop(items[i].fd);
    }
}

void tLockServer::Accept() {
    int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Pending[fd];
}

bool tLockServer::Serve(int fd) {
    char buffer[1024];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) return false;
    std::string& bytes = Pending[fd];
    bytes.append(buffer, static_cast<std::size_t>(n));
    std::string reply;
    if (auto request = ParseLockRequest(bytes)) {
        reply = Table.Handle(*request, fd);
    } else if (bytes.size() > kMaxRequest) {
        reply = "ERR";
    } else {
        return true;  // the rest of the request is on its way
    }
    bytes.clear();
    return ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size());
}

void tLockServer::Drop(int fd) {
    ::close(fd);
    Pending.erase(fd);
    if (Options.ReleaseOnDisconnect) Table.ReleaseConnection(fd);
}
