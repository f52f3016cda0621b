#include "lockserver/lock_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

std::string tLockServer::Listen() {
    if (::pipe2(WakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return std::strerror(errno);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Options.Port));
    if (::inet_pton(AF_INET, Options.Address.c_str(), &address.sin_addr) != 1) return "bad address " + Options.Address;
    ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ListenFd < 0) return std::strerror(errno);
    int on = 1;
    ::setsockopt(ListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(ListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(ListenFd, 64) != 0)
        return std::strerror(errno);
    socklen_t length = sizeof address;
    ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&address), &length);
    BoundPort = ntohs(address.sin_port);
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
