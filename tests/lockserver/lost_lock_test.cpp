// A workstation whose lock server restarted or fell silent: a lock it cannot take back is told
// once, by its name and what comes next; its own files (its start folder) are written all the
// same, without waiting for the server; and the server's start grace is waited for in words that
// say what the server does and how long it may take.
#include "platform/io_error.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "tests/lockserver/restartable_server.h"
#include "tests/runtime/runtime_fixture.h"

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class LostLockTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gLockServerAddress = "127.0.0.1";
        gLockServerReplyTimeoutMs = 100;
        gLockServerLeaseMs = 50;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerPort = 5050;
        gLockServerReplyTimeoutMs = 2000;
        gLockServerLeaseMs = 10000;
    }
};

TEST_F(LostLockTest, ALostLockIsToldOnceAndTheWorkstationsOwnFilesAreWrittenWhateverTheServerDoes) {
    const std::string own = "par\\okna2.par";
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "the server restarted without a grace" : "the server silent");
        Log.Log.clear();
        tRestartableServer server(0, 0);
        gLockServerPort = server.Port;
        ASSERT_EQ(ConnectLockServer(), 0);
        LockFile("D:\\DATA\\ZAPIS P-V", "W");
        std::thread resume;
        if (lost) {
            server.Restart();
        } else {
            server.Pause();
            resume = std::thread([&] {
                std::this_thread::sleep_for(500ms);
                server.Resume();
            });
        }
        std::this_thread::sleep_for(100ms);  // past the lease
        SetReg(own, "fTest Left", "  12");
        EXPECT_EQ(GetReg(own, "fTest Left"), "  12");
        EXPECT_TRUE(Log.Log.empty()) << Log.Log.front();  // no wait for the server, no refusal
        if (lost) {
            EXPECT_EQ(SetJobParamIn(DataPath(""), "KLIC", "1"), kErrLockViolation);
            ASSERT_EQ(Log.Log.size(), 1u);
            const std::string& told = Log.Log[0];
            for (const std::string& part :
                 {"warning: Spojení se serverem ORVENA 127.0.0.1:"_cp, "zámek D:\\DATA\\ZAPIS P-V mezitím"_cp,
                  "RAVORO se ukončí"_cp, "příští spuštění programu jako po havárii"_cp})
                EXPECT_NE(told.find(part), std::string::npos) << told;
            EXPECT_EQ(told.find(Root.string()), std::string::npos) << told;
            EXPECT_TRUE(LockServerLocksLost());
            SetReg(own, "fTest Left", "  13");
            EXPECT_EQ(GetReg(own, "fTest Left"), "  13");
            EXPECT_EQ(SetJobParamIn(DataPath(""), "KLIC", "1"), kErrLockViolation);
            EXPECT_EQ(Log.Log.size(), 1u);
        }
        if (resume.joinable()) resume.join();
        UnlockFile("D:\\DATA\\ZAPIS P-V");
        DisconnectLockServer();
        EXPECT_FALSE(LockServerLocksLost());
    }
}

// In the grace after its start the server gives only the locks its workstations take back; a
// lock asked for meanwhile is waited for in words that say so, not as a file another holds.
TEST_F(LostLockTest, TheStartGraceIsWaitedForInWordsThatSayWhatTheServerDoes) {
    tRestartableServer server(0, 300);
    gLockServerPort = server.Port;
    ASSERT_EQ(ConnectLockServer(), 0);
    LockFile("D:\\DATA\\ZAPIS P-V", "W");
    UnlockFile("D:\\DATA\\ZAPIS P-V");
    ASSERT_FALSE(Log.Log.empty());
    for (const std::string& line : Log.Log) {
        EXPECT_NE(line.find("Server ORVENA 127.0.0.1:"_cp), std::string::npos) << line;
        EXPECT_NE(line.find("po svém startu vrací pracovištím jejich zámky"_cp), std::string::npos) << line;
        EXPECT_NE(line.find("nejvýše 30 s"_cp), std::string::npos) << line;
        EXPECT_EQ(line.find("obsazený"_cp), std::string::npos) << line;
    }
}

}  // namespace
