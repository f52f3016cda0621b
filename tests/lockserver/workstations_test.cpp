// The workstation scenarios with the locks on our lock server instead of FOT.tab.
#include "lockserver/lock_server.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

#include <csignal>

namespace {

// Each test gets its own lock server in a forked child process. SetUp learns the server's port
// through a pipe and points the lock client at it, the shared scenarios then run in workstation
// processes against that server, and TearDown kills it. No lock state passes from one test to the
// next.
class ServerWorkstationsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        Server = ::fork();
        if (Server == 0) {
            // Port 0 lets the system pick a free port; the false keeps a workstation's locks after
            // its connection ends, which the crash test below relies on.
            tLockServer server({"127.0.0.1", 0, false});
            int port = server.Listen().empty() ? server.Port() : 0;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &port, sizeof port);
            if (port != 0) server.Run();
            ::_exit(0);
        }
        int port = 0;
        // Blocks until the child has tried to listen, so no workstation connects too early; a port
        // of 0 reports that listening failed.
        ASSERT_EQ(::read(fds[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
        ::close(fds[0]);
        ::close(fds[1]);
        ASSERT_NE(port, 0);
        gLockServerAddress = "127.0.0.1";
        gLockServerPort = port;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        ::kill(Server, SIGKILL);
        ::waitpid(Server, nullptr, 0);
        gLockServerPort = 5050;
    }

    pid_t Server = 0;
    tFastClock Fast;
    tScopedClock UseFast{Fast};
};

TEST_F(ServerWorkstationsTest, SharedLocksCoexist) {
    SharedLocksOfTwoWorkstationsCoexist(Log);
    // The table file's absence shows that the locks went through the server.
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

TEST_F(ServerWorkstationsTest, ExclusiveWaitsForShared) { AnExclusiveOpenWaitsForTheSharedOne(); }

// A server that keeps locks after a disconnect: the user of a killed workstation starts again
// and gets the locks the crash left, as FOT.tab hands them over by the session byte; another
// user's lock stays.
TEST_F(ServerWorkstationsTest, TheSameUserStartedAgainTakesOverTheLocksItsCrashLeft) {
    tSignal held, done;
    pid_t killed = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\ZAPIS P-V", "W");
        LockFile("D:\\DATA\\SK03.DTA", "");
        held.Raise();
        ::pause();
    });
    ASSERT_TRUE(held.Wait(10000));
    pid_t other = StartWorkstation("03", [&] {
        // Held until done, so 03 is still a live holder while 02 comes back.
        LockFile("D:\\DATA\\SK02.DTA", "W");
        held.Raise();
        done.Wait(30000);
    });
    ASSERT_TRUE(held.Wait(10000));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    pid_t again = StartWorkstation("02", [&] {
        LockFile("D:\\DATA\\ZAPIS P-V", "W");
        held.Raise();
        done.Wait(30000);
    });
    EXPECT_TRUE(held.Wait(20000)) << "the lock its crash left is refused";
    // The second 02 asked only for ZAPIS P-V, yet the crashed run's other lock is gone too.
    EXPECT_EQ(LockHolder("D:\\DATA\\SK03.DTA"), "");
    EXPECT_EQ(LockHolder("D:\\DATA\\SK02.DTA"), "W 03");
    // One raise for each of the two workstations waiting.
    done.Raise();
    done.Raise();
    EXPECT_EQ(ExitStatusOf(again, 20000), 0);
    EXPECT_EQ(ExitStatusOf(other, 20000), 0);
}

TEST_F(ServerWorkstationsTest, TwoThousandIncrementsUnderExclusiveLocks) {
    ExclusiveUpdatesNeverLoseAnIncrement(Data);
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

}  // namespace
