#pragma once
// A network cable between workstations and the lock server, in a process of its own: the
// workstations connect to its port, and it passes the bytes on to the server's. Cut() ends every
// connection through it at both ends, as a server and a workstation find a broken line, and until
// Mend() a new connection ends as soon as it is made; the server lives on meanwhile.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>
#include <vector>

class tCutProxy {
public:
    explicit tCutProxy(int serverPort) {
        int control[2], done[2];
        EXPECT_EQ(::pipe(control), 0);
        EXPECT_EQ(::pipe(done), 0);
        Pid = ::fork();
        if (Pid == 0) {
            int controlAbove = ::fcntl(control[0], F_DUPFD, 100), doneAbove = ::fcntl(done[1], F_DUPFD, 100);
            ::dup2(controlAbove, 3);
            ::dup2(doneAbove, 4);
            ::close_range(5, ~0U, 0);
            Serve(serverPort);
            ::_exit(0);
        }
        ::close(control[0]);
        ::close(done[1]);
        Control = control[1];
        Done = done[0];
        EXPECT_EQ(::read(Done, &Port, sizeof Port), static_cast<ssize_t>(sizeof Port));
    }
    ~tCutProxy() {
        ::kill(Pid, SIGKILL);  // a workstation forked since may hold its pipe open
        ::waitpid(Pid, nullptr, 0);
        ::close(Control);
        ::close(Done);
    }
    tCutProxy(const tCutProxy&) = delete;
    tCutProxy& operator=(const tCutProxy&) = delete;

    void Cut() { Tell('c'); }
    void Mend() { Tell('m'); }

    int Port = 0;  // where the workstations connect

private:
    void Tell(char command) {
        EXPECT_EQ(::write(Control, &command, 1), 1);
        char ack = 0;
        EXPECT_EQ(::read(Done, &ack, 1), 1);  // done before the test goes on
    }

    static sockaddr_in Loopback(int port) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<uint16_t>(port));
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return where;
    }

    // In the proxy's process: descriptor 3 brings the commands, 4 takes the acknowledgements.
    static void Serve(int serverPort) {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in where = Loopback(0);
        socklen_t length = sizeof where;
        ::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where);
        ::listen(listener, 64);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length);
        int port = ntohs(where.sin_port);
        if (::write(4, &port, sizeof port) != sizeof port) return;
        std::vector<std::pair<int, int>> pairs;  // workstation, server
        bool cut = false;
        auto closeAll = [&] {
            for (auto [workstation, server] : pairs) {
                ::close(workstation);
                ::close(server);
            }
            pairs.clear();
        };
        for (;;) {
            std::vector<pollfd> items{{3, POLLIN, 0}, {listener, POLLIN, 0}};
            for (auto [workstation, server] : pairs) {
                items.push_back({workstation, POLLIN, 0});
                items.push_back({server, POLLIN, 0});
            }
            if (::poll(items.data(), items.size(), -1) <= 0) continue;
            if (items[0].revents) {
                char command = 0;
                if (::read(3, &command, 1) != 1) break;
                cut = command == 'c';
                if (cut) closeAll();
                [[maybe_unused]] ssize_t n = ::write(4, &command, 1);
                continue;  // the pairs polled may be gone
            }
            std::size_t polled = pairs.size();
            if (items[1].revents & POLLIN) {
                int workstation = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (cut) {
                    ::close(workstation);
                } else if (workstation >= 0) {
                    int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in to = Loopback(serverPort);
                    if (::connect(server, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                        pairs.emplace_back(workstation, server);
                    } else {
                        ::close(workstation);
                        ::close(server);
                    }
                }
            }
            for (std::size_t i = polled; i-- > 0;) {
                auto [workstation, server] = pairs[i];
                bool open = Pass(items[2 + 2 * i].revents, workstation, server) &&
                            Pass(items[3 + 2 * i].revents, server, workstation);
                if (open) continue;
                ::close(workstation);
                ::close(server);
                pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        closeAll();
        ::close(listener);
    }
    // False when the connection ended.
    static bool Pass(short events, int from, int to) {
        if (!events) return true;
        char buffer[1024];
        ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        return n > 0 && ::send(to, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) == n;
    }

    pid_t Pid = -1;
    int Control = -1, Done = -1;
};
