// The lock server and its client when things go wrong: replies later than the client's
// deadline, connections that break, clients that never read or never leave.
#include "lockserver/lock_server.h"

#include "runtime/lock_client.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/wait_window.h"
#include "server_connection.h"
#include "tests/runtime/runtime_fixture.h"
#include "tests/stream_bytes.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Our server in a process of its own, so that it can be paused (SIGSTOP) like a server that
// stalls, and given a descriptor limit of its own. With a grace, the server is ready once its
// start's grace has passed.
class tServerProcess {
public:
    tServerProcess(bool releaseOnDisconnect, rlim_t descriptorLimit = 0, int64_t graceMs = 0, bool awaitGrace = true) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        Pid = ::fork();
        if (Pid == 0) {
            ::close(fds[0]);
            if (descriptorLimit != 0) {
                rlimit limit{descriptorLimit, descriptorLimit};
                ::setrlimit(RLIMIT_NOFILE, &limit);
            }
            tLockServer server({"127.0.0.1", 0, releaseOnDisconnect, graceMs});
            int port = server.Listen().empty() ? server.Port() : -1;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &port, sizeof port);
            ::close(fds[1]);
            if (port > 0) server.Run();
            ::_exit(0);
        }
        ::close(fds[1]);
        EXPECT_EQ(::read(fds[0], &Port, sizeof Port), static_cast<ssize_t>(sizeof Port));
        ::close(fds[0]);
        // Serving once it answers: its start, slow under a sanitizer, is not to pass for a late
        // reply to the first request of a test.
        int fd = Connect(Port);
        EXPECT_EQ(Ask(fd, "Client<Vata>#$"), "OK");
        ::close(fd);
        if (awaitGrace) std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
    }
    ~tServerProcess() { Kill(); }
    void Kill() {
        if (Pid <= 0) return;
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
    void Pause() const { ::kill(Pid, SIGSTOP); }
    void Resume() const { ::kill(Pid, SIGCONT); }
    // Processor time the server has used so far, in clock ticks.
    long CpuTicks() const {
        std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
        std::string text = StreamBytes(stat);
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return utime + stime;
    }

    pid_t Pid = -1;
    int Port = -1;
};

class LateReplyTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        SetClock(nullptr);
        gLockServerAddress = "127.0.0.1";
        gLockServerReplyTimeoutMs = 200;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerReplyTimeoutMs = 2000;
        gLockServerPort = 5050;
    }
};

const std::string kA = "D:\\DATA\\SK03.DTA", kB = "D:\\DATA\\SK01H.DTA";
std::string Request(const std::string& command, const std::string& path, const std::string& mode,
                    const std::string& user) {
    std::string name = path.substr(path.rfind('\\') + 1);
    return command + "<D:\\DATA\\>" + (name + std::string(12, ' ')).substr(0, 12) + "#" + mode + "$" + user + "  ";
}

TEST_F(LateReplyTest, ALateReplyNeverLeavesAnUnknownLockNorDropsAHeldOne) {
    struct Case {
        std::string name;
        std::function<void()> before, late;
        bool giveUp;  // the user ends the wait in the waiting window
        std::map<std::string, char> heldAfter;  // path and mode
    };
    const std::vector<Case> cases = {
        {"exclusive", [] {}, [] { LockFile(kA, "W"); }, false, {{kA, 'W'}}},
        {"shared", [] {}, [] { LockFile(kA, ""); }, false, {{kA, 'R'}}},
        {"holding A, then B", [] { LockFile(kA, "W"); }, [] { LockFile(kB, "W"); }, false, {{kA, 'W'}, {kB, 'W'}}},
        {"exclusive turn", [] { LockFile(kA, ""); }, [] { EXPECT_TRUE(LockExclusive(kA)); }, false, {{kA, 'W'}}},
        {"unlock", [] { LockFile(kA, "W"); }, [] { UnlockFile(kA); }, false, {}},
        {"exclusive, given up", [] {}, [] { LockFile(kA, "W"); }, true, {}},
        {"holding A, then B given up", [] { LockFile(kA, "W"); }, [] { LockFile(kB, "W"); }, true, {{kA, 'W'}}},
        {"exclusive turn given up", [] { LockFile(kA, ""); }, [] { LockExclusive(kA); }, true, {{kA, 'R'}}},
        {"unlock given up", [] { LockFile(kA, "W"); }, [] { UnlockFile(kA); }, true, {}},
    };
    for (bool release : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + (release ? ", locks released on disconnect" : ", locks kept on disconnect"));
            // A wait given up closes the connection: its locks wait the grace for their reclaim.
            tServerProcess server(release, 0, release ? 300 : 0);
            gLockServerPort = server.Port;
            tWaitAnswers messages;
            tScopedMessageSink scoped(messages);
            if (c.giveUp) messages.WaitAnswers = {true};
            ASSERT_EQ(ConnectLockServer(), 0);
            c.before();
            server.Pause();
            // A wait the user gives up ends before the server goes on, however slow the machine:
            // a reply that came first would be a lock had, not one given up.
            std::thread resume;
            if (!c.giveUp) resume = std::thread([&] {
                std::this_thread::sleep_for(700ms);
                server.Resume();
            });
            c.late();
            if (resume.joinable()) resume.join();
            else server.Resume();
            EXPECT_FALSE(messages.Log.empty()) << "the waiting window showed";
            LockHolder(kB);  // the next request of the workstation goes on
            int other = Connect(server.Port);
            for (const std::string& path : {kA, kB}) {
                auto held = c.heldAfter.find(path);
                bool exclusive = held != c.heldAfter.end() && held->second == 'W';
                std::string reply = Ask(other, Request("Zamkni", path, "", "02"));
                EXPECT_EQ(reply.substr(0, 2) != "OK", exclusive) << path << ": " << reply;
                if (reply.substr(0, 2) == "OK") Ask(other, Request("Odemkni", path, "p", "02"));
                reply = Ask(other, Request("Zamkni", path, "W", "02"));
                EXPECT_EQ(reply.substr(0, 2) != "OK", held != c.heldAfter.end()) << path << ": " << reply;
                if (reply.substr(0, 2) == "OK") Ask(other, Request("Odemkni", path, "p", "02"));
            }
            for (const auto& [path, mode] : c.heldAfter) UnlockFile(path);
            // Nothing of workstation 01 is left that it does not know of.
            for (const std::string& path : {kA, kB}) {
                std::string reply = Ask(other, Request("Zamkni", path, "W", "02"));
                EXPECT_EQ(reply, "OK") << path;
                Ask(other, Request("Odemkni", path, "p", "02"));
            }
            ::close(other);
            DisconnectLockServer();
        }
    }
}

TEST_F(LateReplyTest, ASecondConnectKeepsTheLocksOfTheFirst) {
    tServerProcess server(true);
    gLockServerPort = server.Port;
    ASSERT_EQ(ConnectLockServer(), 0);
    LockFile(kA, "W");
    ASSERT_EQ(ConnectLockServer(), 0);  // the backup console connects in the same process
    int other = Connect(server.Port);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(Ask(other, Request("Zamkni", kA, "W", "02")), "W 01");
    ::close(other);
}

// The server goes away and comes back with an empty table (a new one on another port stands in
// for the restart). In its grace the workstation's next request takes its locks back, and
// nobody else is granted one meanwhile. A server without a grace refuses the reclaim, as one
// whose grace has passed: another may have had the locks meanwhile. They are lost: the
// workstation is told, writes nothing more (33) and sends no unlock for them, and once its run
// has let them go it writes again.
TEST_F(LateReplyTest, ALostConnectionTakesBackItsLocksOnlyWhereNobodyCanHaveHadThem) {
    // A shared file: those of the start folder are the workstation's own, written whatever comes.
    const std::string file = (Data / "written.tmp").string();
    auto write = [&] {
        tHostFile f;
        EXPECT_EQ(f.OpenHost(file, O_RDWR | O_CREAT), 0);
        return f.WriteAt("x", 1, 0);
    };
    for (bool release : {true, false}) {
        for (bool inGrace : {true, false}) {
            SCOPED_TRACE(std::string(release ? "released" : "kept") + " on disconnect, " + (inGrace ? "in" : "without") +
                         " a grace");
            Log.Log.clear();
            tServerProcess first(release);
            gLockServerPort = first.Port;
            ASSERT_EQ(ConnectLockServer(), 0);
            LockFile(kA, "W");
            LockFile(kB, "");
            tServerProcess second(release, 0, inGrace ? 5000 : 0, false);
            gLockServerPort = second.Port;
            first.Kill();
            int other = Connect(second.Port);
            std::string fresh = Ask(other, Request("Zamkni", kA, "W", "02"));
            EXPECT_EQ(fresh, inGrace ? std::string(kGraceRefusal) : "OK");
            EXPECT_EQ(write(), inGrace ? 0 : kErrLockViolation);
            if (inGrace) {
                EXPECT_TRUE(Log.Log.empty());
                EXPECT_EQ(Ask(other, Request("IfVolny", kA, "p", "02")), "W 01");
                UnlockFile(kB);
                UnlockFile(kA);
                EXPECT_EQ(Ask(other, Request("IfVolny", kA, "p", "02")), "OK");
            } else {
                ASSERT_EQ(Log.Log.size(), 1u);
                EXPECT_NE(Log.Log[0].find("Spojení se serverem ORVENA 127.0.0.1:"_cp), std::string::npos) << Log.Log[0];
                EXPECT_EQ(write(), kErrLockViolation);
                UnlockFile(kA);  // never sent: the server holds it for 02
                EXPECT_EQ(Ask(other, Request("IfVolny", kA, "p", "03")), "W 02");
                EXPECT_EQ(write(), kErrLockViolation);
                UnlockFile(kB);
                EXPECT_EQ(write(), 0);
                LockFile(kB, "W");  // the workstation works on
                EXPECT_EQ(write(), 0);
                UnlockFile(kB);
            }
            ::close(other);
            DisconnectLockServer();
        }
    }
}

// A lock server that cannot be reached holds nothing and is never taken for a holder: the
// question who holds a file waits for it, as a lock does, and both waits name the server and
// its address, never "Soubor je stále obsazený ERR 50"; a wait left ends the run with that text.
TEST_F(LateReplyTest, AServerThatCannotBeReachedIsNamedAndNeverTakenForAHolder) {
    gLockServerPort = 1;  // nothing listens there
    const std::string text = "Server ORVENA 127.0.0.1:1 neodpovídá"_cp;
    for (bool asksWhoHolds : {true, false}) {
        SCOPED_TRACE(asksWhoHolds ? "who holds" : "lock");
        tWaitAnswers messages;
        messages.WaitAnswers = {false, true};  // the first wait goes on, the second is left
        gIgnoreFileLocks = false;
        tScopedMessageSink scoped(messages);
        try {
            if (asksWhoHolds) ADD_FAILURE() << "held by " << LockHolder(kA);
            else LockFile(kA, "W");
            ADD_FAILURE() << "no wait left";
        } catch (const tWaitLeft& left) {
            EXPECT_EQ(left.Text, text);
        }
        ASSERT_FALSE(messages.Log.empty());
        for (const std::string& line : messages.Log) {
            EXPECT_NE(line.find(text), std::string::npos) << line;
            EXPECT_EQ(line.find("ERR"), std::string::npos) << line;
        }
    }
}

// A workstation's recovery on a new connection comes after whatever its old connection sent:
// every request that had come in on any connection when a new one arrives is answered first,
// however many connections there are.
TEST(LockServerOrder, EveryRequestWaitingOnAnOlderConnectionIsAnsweredBeforeANewConnectionsFirst) {
    constexpr int kWaiting = 200;
    tServerProcess server(true);
    std::vector<int> waiting;
    for (int i = 0; i < kWaiting; ++i) {
        waiting.push_back(Connect(server.Port));
        ASSERT_EQ(Ask(waiting.back(), "Client<Vata>#$"), "OK");
    }
    server.Pause();
    for (int i = 0; i < kWaiting; ++i) {
        std::string request = Request("Zamkni", "D:\\DATA\\F" + std::to_string(i) + ".DTA", "W", "01");
        ::send(waiting[i], request.data(), request.size(), MSG_NOSIGNAL);
    }
    int recovering = Connect(server.Port);
    std::string last = Request("Zamkni", "D:\\DATA\\F" + std::to_string(kWaiting - 1) + ".DTA", "W", "02");
    ::send(recovering, last.data(), last.size(), MSG_NOSIGNAL);
    server.Resume();
    EXPECT_EQ(Ask(recovering, ""), "W 01");  // the reply to what it sent meanwhile
    int unanswered = 0;
    for (int fd : waiting) {
        pollfd item{fd, POLLIN, 0};
        char reply[8];
        if (::poll(&item, 1, 0) != 1 || ::recv(fd, reply, sizeof reply, 0) != 2) ++unanswered;
        ::close(fd);
    }
    EXPECT_EQ(unanswered, 0);
    ::close(recovering);
}

}  // namespace

namespace {

int ConnectWithoutWaiting(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return fd;
}

// More idle connections than the server has descriptors: a workstation is still served at
// once, and the server waits idle rather than spinning on its failed accepts.
TEST(LockServerLimits, IdleConnectionsBeyondTheDescriptorLimitLockNobodyOut) {
    constexpr int kIdle = 1100;
    rlimit own{};
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_max < kIdle + 100) GTEST_SKIP() << "this process may not open enough descriptors";
    rlimit raised = own;
    raised.rlim_cur = own.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &raised);
    {
        tServerProcess server(true, 1024);
        int holder = Connect(server.Port);  // a workstation holding a lock is never the one dropped
        EXPECT_EQ(Ask(holder, Request("Zamkni", kA, "W", "01")), "OK");
        std::vector<int> idle;
        for (int i = 0; i < kIdle; ++i) idle.push_back(ConnectWithoutWaiting(server.Port));
        std::this_thread::sleep_for(3s);  // the connections the backlog refused come again
        long ticks = server.CpuTicks();
        std::this_thread::sleep_for(1s);
        EXPECT_LE(server.CpuTicks() - ticks, 20) << "the server spins";
        int workstation = Connect(server.Port);
        EXPECT_EQ(Ask(workstation, Request("Zamkni", kA, "W", "02"), 1000), "W 01");
        EXPECT_EQ(Ask(holder, Request("IfVolny", kA, "p", "01"), 1000), "OK");
        ::close(workstation);
        ::close(holder);
        for (int fd : idle) ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &own);
}

}  // namespace
