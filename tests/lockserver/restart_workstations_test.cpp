// Updates under exclusive locks through a lock server that is killed and started again on its
// port at each lock request and each reply of a workstation's run (its keep-alives aside), with
// another workstation's run in between: a lock is never held by two workstations, so no update made under one is
// lost, and the server is left holding nothing.
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "server_connection.h"
#include "restartable_server.h"
#include "tests/runtime/workstations.h"

#include <functional>

namespace {

// The server's grace, and the workstations' lease just below it: a workstation stopped across a
// restart, its work since the server's last answer included, takes its locks back.
constexpr int64_t kGraceMs = 400;
constexpr int kLeaseMs = 380;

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
        gLockServerLeaseMs = kLeaseMs;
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
    tRestartableServer server(0, kGraceMs);
    const int port = server.Port;
    gLockServerPort = port;
    int trials = 0;
    // -1: between the first read and its write, where no request tells of the restart.
    for (int stopAt = -1;; ++stopAt) {
        SCOPED_TRACE("the server restarted at exchange point " + std::to_string(stopAt));
        WriteBytes(Data / "COUNTER.DTA", std::string(4, '\0'));
        tSignal atPoint, go, restarted, asked;
        server.Prepare();
        // Workstation 02, ready before the restart, asks the new server for a lock before 01
        // goes on.
        pid_t second = StartWorkstation("02", [&] {
            LockHolder(DataPath("COUNTER.DTA"));  // a fresh process's first steps are slow
            restarted.Wait(30000);
            bool told = false;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (told || !replied || request.rfind("Zamkni", 0) != 0) return;
                told = true;
                asked.Raise();
            });
            Increments();
        });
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
        if (!reached) {  // every point of the run had its restart
            ::kill(second, SIGKILL);
            ::waitpid(second, nullptr, 0);
            break;
        }
        ++trials;
        server.Restart();
        restarted.Raise();
        EXPECT_TRUE(asked.Wait(20000));
        ::usleep(20000);  // time for 02 to read and write, were it let in; well within the grace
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
    EXPECT_GT(trials, 5);
}

}  // namespace
