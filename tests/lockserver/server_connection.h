#pragma once
// A plain client connection to a lock server on this machine, for the tests that speak the
// request texts themselves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

inline int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// Sends the request and gives the reply, "(no reply)" after timeoutMs or "(closed)".
inline std::string Ask(int fd, const std::string& request, int timeoutMs = 5000) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    pollfd item{fd, POLLIN, 0};
    if (::poll(&item, 1, timeoutMs) <= 0) return "(no reply)";
    char buffer[256];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("(closed)");
}
