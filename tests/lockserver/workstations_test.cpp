// The workstation scenarios with the locks on our lock server instead of FOT.tab.
#include "lockserver/lock_server.h"
#include "runtime/lock_client.h"
#include "tests/runtime/workstations.h"

#include <csignal>

namespace {

class ServerWorkstationsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        Server = ::fork();
        if (Server == 0) {
            tLockServer server({"127.0.0.1", 0, false});
            int port = server.Listen().empty() ? server.Port() : 0;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &port, sizeof port);
            if (port != 0) server.Run();
            ::_exit(0);
        }
        int port = 0;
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
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

TEST_F(ServerWorkstationsTest, ExclusiveWaitsForShared) { AnExclusiveOpenWaitsForTheSharedOne(); }

TEST_F(ServerWorkstationsTest, TwoThousandIncrementsUnderExclusiveLocks) {
    ExclusiveUpdatesNeverLoseAnIncrement(Data);
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

}  // namespace
