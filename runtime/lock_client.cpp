#include "runtime/lock_client.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/wait_window.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::string gLockServerAddress;
int gLockServerPort = 5050;
int gLockServerReplyTimeoutMs = 2000;
int gLockServerConnectTimeoutMs = 3000;
std::string gLockServerReply;

namespace {

constexpr std::size_t kMaxReply = 255;
constexpr int kRequestsBetweenMessages = 51;
constexpr int64_t kKeepAliveMs = 10000;
const char* const kNoReply = "ERR 50";

int gSocket = -1;
bool gKeepAliveOn = false;
int64_t gKeepAliveDue = 0;

void CloseConnection() {
    if (gSocket >= 0) ::close(gSocket);
    gSocket = -1;
}

// Waits for the socket until the Clock's deadline. Each round waits up to 1 ms on the socket
// and 1 ms on the Clock, so virtual time also moves and the deadline comes.
bool WaitReady(int fd, short events, int64_t deadline) {
    for (;;) {
        pollfd item{fd, events, 0};
        int ready = ::poll(&item, 1, 1);
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        if (TheClock().MonotonicMs() >= deadline) return false;
        TheClock().SleepMs(1);
    }
}

int ConnectTo(const addrinfo& address, int64_t deadline) {
    int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (!WaitReady(fd, POLLOUT, deadline) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
        error != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool OpenConnection() {
    CloseConnection();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string host = Cp1250ToUtf8(gLockServerAddress);
    if (::getaddrinfo(host.c_str(), std::to_string(gLockServerPort).c_str(), &hints, &found) != 0) return false;
    int64_t deadline = TheClock().MonotonicMs() + gLockServerConnectTimeoutMs;
    for (addrinfo* item = found; item && gSocket < 0; item = item->ai_next) gSocket = ConnectTo(*item, deadline);
    ::freeaddrinfo(found);
    return gSocket >= 0;
}

// Drops whatever is waiting on the connection: a late reply belongs to an earlier request.
// False when the server closed the connection.
bool DiscardUnreadInput() {
    char buffer[512];
    for (;;) {
        ssize_t n = ::recv(gSocket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) return false;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

bool SendAll(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::send(gSocket, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitReady(gSocket, POLLOUT, TheClock().MonotonicMs() + gLockServerReplyTimeoutMs)) return false;
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The reply: at least the two bytes that tell "OK" from a refusal, then whatever else has
// arrived by then, at most 255 bytes. An empty result means no reply in time.
std::string ReceiveReply(bool& broken) {
    broken = false;
    std::string reply;
    int64_t deadline = TheClock().MonotonicMs() + gLockServerReplyTimeoutMs;
    char buffer[kMaxReply];
    while (reply.size() < 2) {
        if (!WaitReady(gSocket, POLLIN, deadline)) return reply;
        ssize_t n = ::recv(gSocket, buffer, kMaxReply - reply.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) {
            broken = true;
            return reply;
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ssize_t n = ::recv(gSocket, buffer, kMaxReply - reply.size(), MSG_DONTWAIT);
    if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
    return reply;
}

bool StartsWithOk(const std::string& reply) { return reply.compare(0, 2, "OK") == 0; }

void RequestUntilOk(const std::string& command, const std::string& folder, const std::string& name,
                    const std::string& mode, const std::string& user) {
    for (;;) {
        for (int i = 0; i < kRequestsBetweenMessages; ++i) {
            LockServerRequest(command, folder, name, mode, user);
            if (StartsWithOk(gLockServerReply)) return;
        }
        ShowTimedMessage("Soubor je stále obsazený "_cp + gLockServerReply, 2000);
    }
}

}  // namespace

std::string LockRequestText(const std::string& command, const std::string& folder, const std::string& name,
                            const std::string& mode, const std::string& user) {
    return command + "<" + folder + ">" + name + "#" + mode + "$" + user;
}

int ConnectLockServer() {
    if (gLockServerAddress.empty()) return 0;
    if (!OpenConnection()) {
        Messages().ShowMessage("Server ORVENA není spuštěn, obraťte se na správce sítě."_cp);
        return 99;
    }
    gKeepAliveOn = true;
    gKeepAliveDue = TheClock().MonotonicMs() + kKeepAliveMs;
    return 0;
}

void DisconnectLockServer() {
    gKeepAliveOn = false;
    if (!gLockServerAddress.empty()) CloseConnection();
}

void LockServerRequest(const std::string& command, const std::string& folder, const std::string& name,
                       const std::string& mode, const std::string& user) {
    gKeepAliveOn = false;
    gLockServerReply = kNoReply;
    // A connection the server closed, or one whose last reply did not come, is replaced.
    if (gSocket >= 0 && !DiscardUnreadInput()) CloseConnection();
    if (gSocket < 0 && !OpenConnection()) return;
    if (!SendAll(LockRequestText(command, folder, name, mode, user))) {
        CloseConnection();
        return;
    }
    bool broken = false;
    std::string reply = ReceiveReply(broken);
    // A reply cut short by the deadline may go on arriving: its tail must not open the next one.
    if (broken || reply.size() < 2) CloseConnection();
    if (!reply.empty()) gLockServerReply = reply;
}

void LockServerTimer() {
    if (!gKeepAliveOn || gLockServerAddress.empty() || TheClock().MonotonicMs() < gKeepAliveDue) return;
    LockServerRequest("Client", "Vata", "", "", "");
}

void ServerLock(const std::string& folder, const std::string& name, const std::string& mode, const std::string& user) {
    RequestUntilOk("Zamkni", folder, name, mode, user);
}

void ServerUnlock(const std::string& folder, const std::string& name, const std::string& user) {
    RequestUntilOk("Odemkni", folder, name, "p", user);
}

std::string ServerLockHolder(const std::string& folder, const std::string& name, const std::string& user) {
    LockServerRequest("IfVolny", folder, name, "p", user);
    if (!StartsWithOk(gLockServerReply)) return gLockServerReply;
    gLockServerReply.clear();
    return {};
}

bool ServerLockExclusive(const std::string& folder, const std::string& name, const std::string& user) {
    LockServerRequest("Premkni", folder, name, "p", user);
    return gLockServerReply == "OK";
}
