// Updates under exclusive locks through a lock server that is killed and started again on its
// port at each lock request and each reply of a workstation's run (its keep-alives aside), with
// another workstation's run in between: a lock is never held by two workstations, so no update made under one is
// lost, and the server is left holding nothing.
#include "lockserver/lock_server.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "server_connection.h"
#include "tests/runtime/workstations.h"

#include <csignal>
#include <functional>

namespace {

constexpr int64_t kGraceMs = 300;

// The lock server in a process of its own, on the port given (0: a free one).
pid_t StartServer(int& port) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        tLockServer server({"127.0.0.1", port, true, kGraceMs});
        int bound = server.Listen().empty() ? server.Port() : -1;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &bound, sizeof bound);
        if (bound > 0) server.Run();
        ::_exit(0);
    }
    ::close(fds[1]);
    EXPECT_EQ(::read(fds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
    ::close(fds[0]);
    return pid;
}

void StopServer(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Two increments of COUNTER.DTA, each read and written under one exclusive lock; between
// runs between the first read and its write.
void Increments(const std::function<void()>& between = {}) {
    gProtocolOn = false;
    for (int i = 0; i < 2; ++i) {
        tRecFile f;
        OpenRecFile(f, "COUNTER.DTA", "u", 4);
        uint32_t value = 0;
        ReadRec(f, &value);
        if (i == 0 && between) between();
        ++value;
        SeekRec(f, 1);
        WriteRec(f, &value);
        CloseRecFile(f);
    }
}

class RestartWorkstationsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gLockServerAddress = "127.0.0.1";
        gLockServerLeaseMs = 80;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerLeaseMs = 10000;
        gLockServerPort = 5050;
    }
    tFastClock Fast;
    tScopedClock UseFast{Fast};
};

TEST_F(RestartWorkstationsTest, ARestartAtEveryRequestAndReplyLosesNoUpdate) {
    int port = 0;
    pid_t server = StartServer(port);
    gLockServerPort = port;
    int trials = 0;
    // -1: between the first read and its write, where no request tells of the restart.
    for (int stopAt = -1;; ++stopAt) {
        SCOPED_TRACE("the server restarted at exchange point " + std::to_string(stopAt));
        WriteBytes(Data / "COUNTER.DTA", std::string(4, '\0'));
        tSignal atPoint, go, restarted, asked;
        pid_t first = StartWorkstation("01", [&] {
            int point = 0;
            SetLockExchangeHook([&](const std::string& request, bool) {
                if (request.rfind("Client", 0) == 0 || point++ != stopAt) return;
                atPoint.Raise();
                go.Wait(30000);
            });
            Increments([&] {
                if (stopAt >= 0) return;
                atPoint.Raise();
                go.Wait(30000);
            });
        });
        bool reached = false;
        while (!reached) {
            reached = atPoint.Wait(10);
            if (!reached && ::waitpid(first, nullptr, WNOHANG) == first) break;
        }
        if (!reached) break;  // every point of the run had its restart
        ++trials;
        // Workstation 02, ready before the restart, asks the new server for a lock before 01
        // goes on.
        pid_t second = StartWorkstation("02", [&] {
            restarted.Wait(20000);
            bool told = false;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (told || !replied || request.rfind("Zamkni", 0) != 0) return;
                told = true;
                asked.Raise();
            });
            Increments();
        });
        StopServer(server);
        int again = port;
        server = StartServer(again);
        ASSERT_EQ(again, port);
        restarted.Raise();
        EXPECT_TRUE(asked.Wait(20000));
        ::usleep(50000);  // time for 02 to read and write, were it let in; well within the grace
        go.Raise();
        EXPECT_EQ(ExitStatusOf(first), 0);
        EXPECT_EQ(ExitStatusOf(second), 0);
        EXPECT_EQ(GetLe<uint32_t>(ReadBytes(Data / "COUNTER.DTA").data()), 4u);
        int fd = Connect(port);
        EXPECT_EQ(Ask(fd, "Zamkni<D:\\DATA\\>COUNTER.DTA #W$99  "), "OK");
        Ask(fd, "Odemkni<D:\\DATA\\>COUNTER.DTA #p$99  ");
        ::close(fd);
        if (HasFailure()) break;
    }
    StopServer(server);
    EXPECT_GT(trials, 5);
}

}  // namespace
