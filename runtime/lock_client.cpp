#include "runtime/lock_client.h"

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "platform/ui/timer.h"
#include "runtime/lost_lock.h"
#include "runtime/wait_window.h"
#include "runtime/workstation_session.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

std::string gLockServerAddress;
int gLockServerPort = 5050;
int gLockServerReplyTimeoutMs = 2000;
int gLockServerConnectTimeoutMs = 3000;
int gLockServerLeaseMs = 10000;
std::string gLockServerReply;

namespace {

constexpr std::size_t kMaxReply = 255;
constexpr int kRequestsBetweenMessages = 51;
constexpr int64_t kKeepAliveMs = 10000;
const char* const kNoReply = "ERR 50";
// What our server answers a lock request in the grace after its start (lockserver/lock_table.h):
// only the locks its workstations take back are granted then.
const char* const kRestartRefusal = "Server ORVENA obnovuje zamky";

int gSocket = -1;
bool gKeepAliveOn = false;
bool gRecoveryDue = false;  // the connection was lost while the server held something of ours
int64_t gKeepAliveDue = 0;
// The lease: the sending of the last request the server answered while it held every lock of
// gHeld (a recovery's own requests come before that), in real time since the boot: it is
// measured against the server's grace, which counts a suspended machine's sleep too.
int64_t gAnsweredAt = 0;
bool gRecovering = false;  // a new connection takes the locks back
// The thread that speaks to the server; the only one that touches the client's other state.
std::atomic<std::thread::id> gSpeaker;
tLockExchangeHook gExchangeHook;
bool gExchanging = false;  // see tExchangeScope
// The user left the wait for the reply of the request just made (Esc): the work that waited ends.
bool gReplyWaitLeft = false;
bool gLostTold = false;  // the message of a lost lock was shown: the program is ending

int64_t LeaseClockMs() { return TheClock().SinceBootMs(); }

// Within the lease the server still holds what it held at its last answer.
bool LeaseRuns() { return LeaseClockMs() - gAnsweredAt < gLockServerLeaseMs; }

// The connection in use, from a request's sending to its reply (or a new connection's recovery):
// nothing else may speak to the server meanwhile. A second request would go out while the first
// waits, and the server, which cannot tell where one ends, would answer only one of them. The
// timers that the waiting window's loop would run are held back; its own writes ask nothing.
class tExchangeScope {
public:
    tExchangeScope() {
        if (gExchanging) throw std::logic_error("a lock-server request inside another");
        gExchanging = true;
    }
    ~tExchangeScope() { gExchanging = false; }
    tExchangeScope(const tExchangeScope&) = delete;
    tExchangeScope& operator=(const tExchangeScope&) = delete;

private:
    tTimerHold Hold;
};

void CloseConnection() {
    if (gSocket >= 0) ::close(gSocket);
    gSocket = -1;
}

// Waits for the socket until the Clock's deadline: on the socket itself, so a reply is taken
// the moment it comes. A virtual clock lets the socket wait only a slice at a time and moves
// by a sleep between, so its deadline comes too.
bool WaitReady(int fd, short events, int64_t deadline) {
    for (;;) {
        int64_t before = TheClock().MonotonicMs();
        int64_t slice = TheClock().RealWaitSliceMs(std::clamp<int64_t>(deadline - before, 0, 60'000));
        pollfd item{fd, events, 0};
        int ready = ::poll(&item, 1, static_cast<int>(slice));
        if (ready > 0 || (ready < 0 && errno != EINTR)) return true;
        int64_t after = TheClock().MonotonicMs();
        if (after >= deadline) return false;
        if (after == before) TheClock().SleepMs(1);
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

// Drops whatever is waiting on the connection: the rest of an earlier reply, or bytes nobody
// asked for. False when the server closed the connection.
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

enum class tOutcome {
    Replied,  // the reply is in gLockServerReply
    Lost,     // the connection broke: the request may or may not have been carried out
    GivenUp,  // the user stopped waiting for a late reply: its fate is unknown too
};

// The reply: at least the two bytes that tell "OK" from a refusal, then whatever else has
// arrived by then, at most 255 bytes. The server answers every request, so a reply later than
// the deadline is still awaited on this connection, in the waiting window: sending the request
// again on a new connection could take a lock twice or drop one the workstation holds. The
// user may leave that wait (Esc, or a right click and yes): the request's fate is then unknown.
tOutcome ReceiveReply() {
    std::string reply;
    int64_t deadline = TheClock().MonotonicMs() + gLockServerReplyTimeoutMs;
    char buffer[kMaxReply];
    while (reply.size() < 2) {
        if (!WaitReady(gSocket, POLLIN, deadline)) {
            ShowTimedMessage("Server ORVENA neodpovídá, čekám na odpověď"_cp, 1000, tWaitEscape::IgnoreProtection);
            if (FileLocksIgnored()) return tOutcome::GivenUp;
            if (gWaitLeft) {
                gReplyWaitLeft = true;
                return tOutcome::GivenUp;
            }
            deadline = TheClock().MonotonicMs() + 1000;
            continue;
        }
        // Each read takes all that has arrived, so no further read follows the one that
        // completes the two bytes; what comes later is dropped before the next request.
        ssize_t n = ::recv(gSocket, buffer, kMaxReply - reply.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return tOutcome::Lost;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    gLockServerReply = reply;
    return tOutcome::Replied;
}

tOutcome Exchange(const std::string& text) {
    if (gExchangeHook) gExchangeHook(text, false);
    int64_t sentAt = LeaseClockMs();
    if (!SendAll(text)) return tOutcome::Lost;
    tOutcome outcome = ReceiveReply();
    if (outcome != tOutcome::Replied) return outcome;
    if (!gRecovering) gAnsweredAt = sentAt;
    if (gExchangeHook) gExchangeHook(text, true);
    return outcome;
}

bool StartsWithOk(const std::string& reply) { return reply.compare(0, 2, "OK") == 0; }

// What the server holds for this workstation, as its replies granted it, in the order taken.
struct tHeldLock {
    std::string Folder, Name, Mode, User;
    bool Same(const std::string& folder, const std::string& name, const std::string& user) const {
        return Folder == folder && Name == name && User == user;
    }
};
std::vector<tHeldLock> gHeld;
// Names whose state on the server is unknown: a request on them got no reply. Until they are
// cleared on the server, no request on them may be sent again.
std::vector<tHeldLock> gUnknown;
// Locks the workstation held whose reclaim the server refused: another may have had them since.
// Their unlocks end here (the server may hold them for another workstation of the same user);
// while any is left, nothing is written.
std::vector<tHeldLock> gLost;

void Remember(std::vector<tHeldLock>& list, const tHeldLock& lock) {
    for (const tHeldLock& item : list)
        if (item.Same(lock.Folder, lock.Name, lock.User)) return;
    list.push_back(lock);
}

void DropFirstHeld(const tHeldLock& lock) {
    auto found = std::find_if(gHeld.begin(), gHeld.end(),
                              [&](const tHeldLock& item) { return item.Same(lock.Folder, lock.Name, lock.User); });
    if (found != gHeld.end()) gHeld.erase(found);
}

// Keeps gHeld as the server does: a grant adds an entry, an unlock drops the first entry of
// the name, the exclusive turn leaves one "W".
void Record(const std::string& command, const tHeldLock& lock) {
    if (command == "Zamkni" && StartsWithOk(gLockServerReply)) {
        gHeld.push_back(lock);
    } else if (command == "Odemkni" && StartsWithOk(gLockServerReply)) {
        DropFirstHeld(lock);
    } else if (command == "Premkni" && gLockServerReply == "OK") {
        std::erase_if(gHeld, [&](const tHeldLock& item) { return item.Same(lock.Folder, lock.Name, lock.User); });
        gHeld.push_back({lock.Folder, lock.Name, "W", lock.User});
    }
}

void RecordUnknown(const std::string& command, const tHeldLock& lock) {
    if (command == "Client" || command == "IfVolny") return;
    Remember(gUnknown, lock);
    // An unlock the user asked for stays asked for: the recovery leaves the lock out.
    if (command == "Odemkni") DropFirstHeld(lock);
}

bool Replied(const std::string& text) { return Exchange(text) == tOutcome::Replied; }

bool Granted(const std::string& command, const tHeldLock& lock, const std::string& mode) {
    return Replied(LockRequestText(command, lock.Folder, lock.Name, mode, lock.User)) && StartsWithOk(gLockServerReply);
}

std::string ReclaimMode(const std::string& mode) { return mode == "W" ? "W" : "R"; }

// The locks whose reclaim was refused: the run under them ends before it writes anything more,
// and the next run finds what it left as after a crash.
void LoseLocks(const std::vector<tHeldLock>& lost) {
    for (const tHeldLock& lock : lost) {
        DropFirstHeld(lock);
        gLost.push_back(lock);
    }
    std::vector<std::string> paths;
    for (const tHeldLock& lock : lost) paths.push_back(lock.Folder + lock.Name);
    Messages().ShowWarning(LostLockMessage(LockServerPlace(), paths));
    gLostTold = true;
}

// On a new connection, before anything else: the locks the workstation held are taken back
// where the server can vouch that nobody had them meanwhile; the others are lost. Each asks for
// the holder's word only while the lease runs, at its own sending: a server that started later
// may follow one that gave the lock to another after its grace. A request that got no reply may
// have left an entry of its own: where the server still has it for this workstation it is taken
// back and let go; on the word, it could take a name that a holder is about to take back. False
// when the connection failed meanwhile: the next request starts again.
bool Recover() {
    gRecovering = true;
    struct tDone {
        ~tDone() { gRecovering = false; }
    } done;
    std::vector<tHeldLock> lost;
    for (const tHeldLock& lock : gHeld) {
        const char* reclaim = LeaseRuns() ? "Obnov" : "Vrat";
        if (!Replied(LockRequestText(reclaim, lock.Folder, lock.Name, ReclaimMode(lock.Mode), lock.User))) return false;
        if (!StartsWithOk(gLockServerReply)) lost.push_back(lock);
    }
    for (const tHeldLock& name : gUnknown) {
        if (!Granted("Vrat", name, "R")) continue;
        if (!Replied(LockRequestText("Odemkni", name.Folder, name.Name, "p", name.User))) return false;
    }
    gUnknown.clear();
    if (!lost.empty()) LoseLocks(lost);
    return true;
}

// Takes one lost lock of the name off the list: true when there was one.
bool ForgetLost(const tHeldLock& lock) {
    auto found = std::find_if(gLost.begin(), gLost.end(),
                              [&](const tHeldLock& item) { return item.Same(lock.Folder, lock.Name, lock.User); });
    if (found == gLost.end()) return false;
    gLost.erase(found);
    return true;
}

void LoseConnection() {
    CloseConnection();
    gRecoveryDue = !gHeld.empty() || !gUnknown.empty();
}

// A usable connection, recovered when an earlier one was lost. False when the server cannot be
// reached or the connection fails again during the recovery.
bool EnsureConnection() {
    if (gSocket >= 0 && !DiscardUnreadInput()) LoseConnection();
    if (gSocket >= 0) return true;
    if (!OpenConnection()) return false;
    gSpeaker.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (gRecoveryDue && !Recover()) {
        CloseConnection();
        return false;
    }
    gRecoveryDue = false;
    return true;
}

// A refusal that names a workstation gone without unlocking (from a server that keeps locks
// after a disconnect): its entry is released for it. True when one was.
bool ReleaseStaleHolder(const std::string& folder, const std::string& name) {
    std::string refusal = gLockServerReply;
    if (refusal.size() < 4 || (refusal[0] != 'R' && refusal[0] != 'W') || refusal[1] != ' ') return false;
    std::string holder = refusal.substr(2, 2) + "  ";
    if (!SessionGone(folder, holder)) return false;
    LockServerRequest("Odemkni", folder, name, "p", holder);
    if (!StartsWithOk(gLockServerReply)) return false;
    NoteStaleLock(name, refusal.substr(0, 1), holder);
    return true;
}

std::string NoServerText() { return "Server ORVENA "_cp + LockServerPlace() + " neodpovídá"_cp; }

bool RestartRefusal() { return gLockServerReply.rfind(kRestartRefusal, 0) == 0; }

std::string RestartText() {
    return "Server ORVENA "_cp + LockServerPlace() +
           " po svém startu vrací pracovištím jejich zámky a nové přidělí až potom (při výchozím nastavení "
           "serveru nejvýše 30 s)"_cp;
}

// The words of a wait for the last refusal: who holds the lock, or why the server gives none.
std::string LockWaitText() {
    if (gLockServerReply == kNoReply) return NoServerText();
    if (RestartRefusal()) return RestartText() + ", čekám"_cp;
    return "Soubor je stále obsazený "_cp + gLockServerReply;
}

void RequestUntilOk(const std::string& command, const std::string& folder, const std::string& name,
                    const std::string& mode, const std::string& user) {
    for (;;) {
        for (int i = 0; i < kRequestsBetweenMessages; ++i) {
            LockServerRequest(command, folder, name, mode, user);
            if (StartsWithOk(gLockServerReply)) return;
            if (command == "Zamkni" && ReleaseStaleHolder(folder, name)) continue;
            // The user stopped waiting for a server that does not answer: no lock, as with a
            // blocked share table.
            if (gLockServerReply == kNoReply && FileLocksIgnored()) return;
            // Left, or nobody can answer: the lock is not had, and an unlock is left to the server.
            if (gLockServerReply == kNoReply && (gReplyWaitLeft || WaitGivenUp())) {
                if (command == "Zamkni") throw tWaitLeft{NoServerText()};
                return;
            }
        }
        // A lock may be left waiting for; an unlock is waited for to its end, where somebody can
        // answer. A server that does not answer holds nothing: the wait says so, and where.
        std::string wait = LockWaitText();
        if (command == "Zamkni") ShowLockWait(wait, 2000);
        else ShowTimedMessage(wait, 2000);
        if (WaitGivenUp()) return;
    }
}

}  // namespace

std::string LockRequestText(const std::string& command, const std::string& folder, const std::string& name,
                            const std::string& mode, const std::string& user) {
    return command + "<" + folder + ">" + name + "#" + mode + "$" + user;
}

int ConnectLockServer() {
    // A second call while connected (the backup console's) keeps the connection: a new one would
    // drop the locks the first holds.
    if (gLockServerAddress.empty() || gSocket >= 0) return 0;
    tExchangeScope exchange;  // a recovery's requests wait for their replies too
    if (!EnsureConnection()) {
        Messages().ShowMessage("Server ORVENA není spuštěn, obraťte se na správce sítě."_cp);
        return 99;
    }
    gKeepAliveOn = true;
    gKeepAliveDue = TheClock().MonotonicMs() + kKeepAliveMs;
    return 0;
}

void DisconnectLockServer() {
    gKeepAliveOn = false;
    if (gLockServerAddress.empty()) return;
    CloseConnection();
    gHeld.clear();
    gUnknown.clear();
    gLost.clear();
    gRecoveryDue = false;
    gLostTold = false;
}

void LockServerRequest(const std::string& command, const std::string& folder, const std::string& name,
                       const std::string& mode, const std::string& user) {
    tExchangeScope exchange;
    gKeepAliveOn = false;
    gReplyWaitLeft = false;
    tHeldLock lock{folder, name, mode, user};
    // A request whose connection broke is sent once more, after the recovery has cleared its name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool connected = EnsureConnection();
        gLockServerReply = kNoReply;  // the recovery's replies are not this request's
        if (!connected) return;
        // The recovery found the lock lost: its unlock is not this workstation's to send.
        if (command == "Odemkni" && ForgetLost(lock)) {
            gLockServerReply = "OK";
            return;
        }
        tOutcome outcome = Exchange(LockRequestText(command, folder, name, mode, user));
        if (outcome == tOutcome::Replied) return Record(command, lock);
        RecordUnknown(command, lock);
        LoseConnection();
        if (outcome == tOutcome::GivenUp) return;
    }
}

// While locks are held, the lease is renewed too: a workstation that rests under a lock (a user
// at a window) finds a restarted server within the grace and takes its locks back.
void LockServerTimer() {
    if (gLockServerAddress.empty() || gExchanging) return;
    bool renew = !gHeld.empty() && LeaseClockMs() - gAnsweredAt >= gLockServerLeaseMs / 2;
    if (!renew && (!gKeepAliveOn || TheClock().MonotonicMs() < gKeepAliveDue)) return;
    LockServerRequest("Client", "Vata", "", "", "");
}

void ServerLock(const std::string& folder, const std::string& name, const std::string& mode, const std::string& user) {
    RequestUntilOk("Zamkni", folder, name, mode, user);
}

void ServerUnlock(const std::string& folder, const std::string& name, const std::string& user) {
    if (ForgetLost({folder, name, "", user})) return;
    RequestUntilOk("Odemkni", folder, name, "p", user);
}

std::optional<std::string> ServerLockHolderIfAnswered(const std::string& folder, const std::string& name,
                                                      const std::string& user) {
    LockServerRequest("IfVolny", folder, name, "p", user);
    if (gLockServerReply == kNoReply) return std::nullopt;
    if (!StartsWithOk(gLockServerReply)) return gLockServerReply;
    gLockServerReply.clear();
    return std::string();
}

// A server that does not answer names nobody: the question waits for it as a lock does, and a
// wait left says which server does not answer.
std::string ServerLockHolder(const std::string& folder, const std::string& name, const std::string& user) {
    for (;;) {
        if (std::optional<std::string> holder = ServerLockHolderIfAnswered(folder, name, user)) return *holder;
        if (gReplyWaitLeft) throw tWaitLeft{NoServerText()};
        ShowTimedMessage(NoServerText() + ", čekám"_cp, 1000, tWaitEscape::Leave);
        if (gWaitLeft || gIgnoreFileLocks) throw tWaitLeft{NoServerText()};
    }
}

void ServerReleaseGoneWorkstations(const std::string& folder, const std::string& user) {
    // The name no file bears, which our server reads as every entry of the user there whose
    // connection ended.
    LockServerRequest("Odemkni", folder, "*           ", "p", user);
}

bool ServerLockExclusive(const std::string& folder, const std::string& name, const std::string& user) {
    LockServerRequest("Premkni", folder, name, "p", user);
    return gLockServerReply == "OK";
}

void SetLockExchangeHook(tLockExchangeHook hook) { gExchangeHook = std::move(hook); }

std::string LockServerPlace() {
    std::string host = gLockServerAddress.find(':') != std::string::npos ? "[" + gLockServerAddress + "]" : gLockServerAddress;
    return host + ":" + std::to_string(gLockServerPort);
}

int LockServerWriteCheck(int leaseLeftMs, bool mayAsk) {
    static bool checking = false;  // the waiting window's own writes
    // Another thread's write is told apart first: what follows is the speaking thread's state.
    if (gLockServerAddress.empty() || std::this_thread::get_id() != gSpeaker.load(std::memory_order_relaxed)) return 0;
    if ((gHeld.empty() && gLost.empty()) || checking || gExchanging) return 0;
    if (!gLost.empty()) return kErrLockViolation;
    // Within the lease, on a connection the server has not closed, the server holds the locks.
    if (LeaseClockMs() - gAnsweredAt < gLockServerLeaseMs - leaseLeftMs && gSocket >= 0 && DiscardUnreadInput()) return 0;
    if (!mayAsk) return kErrLeaseLapsed;
    checking = true;
    struct tDone {
        ~tDone() { checking = false; }
    } done;
    // A keep-alive answered, the lost connection's locks taken back on the way, or lost.
    for (;;) {
        LockServerRequest("Client", "Vata", "", "", "");
        if (!gLost.empty()) return kErrLockViolation;
        if (StartsWithOk(gLockServerReply)) return 0;
        bool left = gReplyWaitLeft;  // the wait for the keep-alive's reply
        if (!left) {
            ShowTimedMessage(NoServerText() + ", čekám"_cp, 1000, tWaitEscape::Leave);
            left = gWaitLeft || gIgnoreFileLocks;
        }
        if (!left) continue;
        // Left: the locks cannot be vouched for any more.
        LoseLocks(std::vector<tHeldLock>(gHeld));
        return kErrLockViolation;
    }
}

bool LockServerLocksLost() { return gLostTold; }

tServerRefusal LockServerRefusal() {
    if (gLockServerAddress.empty()) return tServerRefusal::Holder;
    if (gLockServerReply == kNoReply) return tServerRefusal::NoAnswer;
    return RestartRefusal() ? tServerRefusal::Restarting : tServerRefusal::Holder;
}
