#pragma once
// The project's lock server (run in this process, keeping a workstation's locks after its
// connection ends, so that a test sees only what the program itself released) behind a relay
// that keeps every byte the workstations sent. The relay listens where the program looks for
// its server: an address of its own on the loopback network and the given port (5050, the
// program's, or 0 for a free one).
#include "lockserver/lock_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class tRecordingLockServer {
public:
    tRecordingLockServer(const std::string& address, int port) : Server({"127.0.0.1", 0, false}) {
        Ok = Server.Listen().empty();
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in where = Where(address, port);
        socklen_t length = sizeof where;
        Ok = Ok && ::bind(Listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
             ::listen(Listener, 8) == 0 && ::getsockname(Listener, reinterpret_cast<sockaddr*>(&where), &length) == 0;
        Port = ntohs(where.sin_port);
        ServerThread = std::thread([this] { Server.Run(); });
        RelayThread = std::thread([this] { Relay(); });
    }
    ~tRecordingLockServer() {
        Stopping = true;
        RelayThread.join();
        Server.Stop();
        ServerThread.join();
        ::close(Listener);
    }
    tRecordingLockServer(const tRecordingLockServer&) = delete;
    tRecordingLockServer& operator=(const tRecordingLockServer&) = delete;

    // Every byte the workstations sent, in order.
    std::string Sent() {
        std::lock_guard<std::mutex> guard(Mutex);
        return Received;
    }
    // The server's reply to one request, asked past the relay.
    std::string Ask(const std::string& request) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where = Where("127.0.0.1", Server.Port());
        std::string reply = "(no reply)";
        if (::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            pollfd item{fd, POLLIN, 0};
            char buffer[256];
            ssize_t n = ::poll(&item, 1, 5000) > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
            if (n > 0) reply.assign(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return reply;
    }

    bool Ok = false;  // both listen
    int Port = 0;     // the relay's
    std::atomic<int> Connections{0};  // that workstations opened

private:
    static sockaddr_in Where(const std::string& address, int port) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        return where;
    }
    // Passes what one side sent to the other; false when the connection ended.
    bool Pass(int from, int to, bool fromWorkstation) {
        char buffer[1024];
        ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        if (fromWorkstation) {
            std::lock_guard<std::mutex> guard(Mutex);
            Received.append(buffer, static_cast<std::size_t>(n));
        }
        return ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
    }
    void Relay() {
        std::vector<std::pair<int, int>> pairs;  // workstation, server
        while (!Stopping) {
            std::vector<pollfd> items{{Listener, POLLIN, 0}};
            for (auto [workstation, server] : pairs) {
                items.push_back({workstation, POLLIN, 0});
                items.push_back({server, POLLIN, 0});
            }
            if (::poll(items.data(), items.size(), 20) <= 0) continue;
            if (items[0].revents & POLLIN) {
                int workstation = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
                int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in where = Where("127.0.0.1", Server.Port());
                ::connect(server, reinterpret_cast<sockaddr*>(&where), sizeof where);
                pairs.emplace_back(workstation, server);
                ++Connections;
            }
            for (std::size_t i = pairs.size(); i-- > 0;) {
                auto [workstation, server] = pairs[i];
                bool open = true;
                if (items.size() > 2 * i + 1 && items[2 * i + 1].revents) open = Pass(workstation, server, true);
                if (open && items.size() > 2 * i + 2 && items[2 * i + 2].revents) open = Pass(server, workstation, false);
                if (open) continue;
                ::close(workstation);
                ::close(server);
                pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (auto [workstation, server] : pairs) {
            ::close(workstation);
            ::close(server);
        }
    }

    tLockServer Server;
    int Listener = -1;
    std::atomic<bool> Stopping{false};
    std::mutex Mutex;
    std::string Received;
    std::thread ServerThread, RelayThread;
};
