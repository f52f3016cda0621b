// The whole-file locks of shared files (master.job, PROTOKOL.PRT, a parameter file, a folder's
// creation lock) with a workstation whose lock server goes silent while it holds one: nobody
// else is held up by it, and a workstation that meets another's lock waits for it as for any
// lock, in the waiting window it can leave.
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/params.h"
#include "runtime/whole_file_lock.h"
#include "tests/lockserver/restartable_server.h"
#include "tests/runtime/workstations.h"

#include <fcntl.h>
#include <sys/file.h>

namespace {

// One shared file written under its whole-file lock, by workstation code.
struct tWholeFileCase {
    std::string Name;
    std::string HostEnd;  // how the host path of the lock ends
    std::function<void(const std::string& code)> Write;
    std::function<bool(const fs::path& data, const std::string& code)> Written;
};

std::vector<tWholeFileCase> WholeFileCases() {
    return {
        {"master.job", "/master.job",
         [](const std::string& code) { SetJobParamIn(DataPath(""), "K" + code, "v" + code); },
         [](const fs::path&, const std::string& code) {
             return GetJobParamIn(DataPath(""), "K" + code) == "v" + code;
         }},
        {"PROTOKOL.PRT", "/PROTOKOL.PRT", [](const std::string& code) { WriteProtocol("Radek " + code); },
         [](const fs::path& data, const std::string& code) {
             return ReadBytes(data / "PROTOKOL.PRT").find("Radek " + code) != std::string::npos;
         }},
        {"a parameter file", "/sys.par",
         [](const std::string& code) { SetReg(DataPath("sys.par"), "K" + code, "v" + code); },
         [](const fs::path&, const std::string& code) {
             return GetReg(DataPath("sys.par"), "K" + code) == "v" + code;
         }},
        {"the creation lock", "/DATA",
         [](const std::string& code) {
             tHostFile file;
             if (file.Open(DataPath("NOVY" + code + ".DTA"), O_RDWR | O_CREAT | O_TRUNC) != 0)
                 throw std::runtime_error("not created");
         },
         [](const fs::path& data, const std::string& code) { return fs::exists(data / ("NOVY" + code + ".DTA")); }},
    };
}

bool EndsWith(std::string text, const std::string& end) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class WholeFileLocksTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        gLockServerAddress = "127.0.0.1";
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerPort = 5050;
        gLockServerLeaseMs = 10000;
        gLockServerReplyTimeoutMs = 2000;
    }
    tFastClock Fast;
    tScopedClock UseFast{Fast};
};

// Workstation 01 holds a lock on the server and writes a shared file; the server goes silent
// just after 01 took the file's whole-file lock, and 01 stands still there for a while: briefly
// (a lease near its end when the lock was taken) or past its lease. Workstation 02 then writes
// the same file and is through at once: 01 renewed its lease before it took the lock, or lets
// the lock go to renew it. 01 finishes once the server answers again.
TEST_F(WholeFileLocksTest, AWorkstationWhoseServerFallsSilentUnderAWholeFileLockHoldsNobodyUp) {
    constexpr int kLeaseMs = 100;
    struct tStop {
        const char* Name;
        int LeaseUsedMs;  // of 01's lease before the write
        int StillMs;      // 01 stands still under the lock, the server silent
    };
    const tStop stops[] = {{"a lease near its end", 90, 30}, {"standing still past the lease", 0, 150}};
    for (const tWholeFileCase& c : WholeFileCases()) {
        for (const tStop& stop : stops) {
            SCOPED_TRACE(c.Name + ", " + stop.Name);
            for (const char* name : {"master.job", "PROTOKOL.PRT", "NOVY01.DTA", "NOVY02.DTA"}) fs::remove(Data / name);
            WriteBytes(Data / "sys.par", "PRVNI : 1\r\n");
            tRestartableServer server(0, 0);
            gLockServerPort = server.Port;
            tSignal underLock, go, start, through;
            pid_t first = StartWorkstation("01", [&] {
                gLockServerLeaseMs = kLeaseMs;
                gLockServerReplyTimeoutMs = 100;
                if (ConnectLockServer() != 0) return false;
                LockFile("D:\\DATA\\SK03.DTA", "");
                bool stopped = false;
                SetWholeFileLockHook([&](const std::string& host) {
                    if (stopped || !EndsWith(host, c.HostEnd)) return;
                    stopped = true;
                    underLock.Raise();
                    go.Wait(20000);
                });
                ::usleep(stop.LeaseUsedMs * 1000);
                c.Write("01");
                UnlockFile("D:\\DATA\\SK03.DTA");
                return true;
            });
            ASSERT_TRUE(underLock.Wait(10000));
            pid_t second = StartWorkstation("02", [&] {
                start.Wait(20000);
                c.Write("02");
                through.Raise();
            });
            server.Pause();
            ::usleep(stop.StillMs * 1000);
            go.Raise();
            start.Raise();
            EXPECT_TRUE(through.Wait(3000)) << "workstation 02 is held up by 01's wait for the server";
            server.Resume();
            EXPECT_EQ(ExitStatusOf(first, 20000), 0);
            EXPECT_EQ(ExitStatusOf(second, 20000), 0);
            EXPECT_TRUE(c.Written(Data, "01"));
            EXPECT_TRUE(c.Written(Data, "02"));
            if (HasFailure()) return;
        }
    }
}

// The test process holds each file's whole-file lock as a workstation stopped under it would.
// Another workstation waits for it in the waiting window, which names the file and no host
// folder, goes on waiting when the user lets it, and ends the run that waited when the user
// leaves the wait: nothing is written.
TEST_F(WholeFileLocksTest, AnotherWorkstationsWholeFileLockIsAwaitedInTheWindowItsUserCanLeave) {
    gLockServerAddress.clear();
    for (const tWholeFileCase& c : WholeFileCases()) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Data / "master.job", "");
        WriteBytes(Data / "PROTOKOL.PRT", "");
        WriteBytes(Data / "sys.par", "PRVNI : 1\r\n");
        fs::path held = c.HostEnd == "/DATA" ? Data : Data / c.HostEnd.substr(1);
        int fd = ::open(held.c_str(), (c.HostEnd == "/DATA" ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (c.HostEnd == "/DATA") {
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        } else {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        }
        std::string before = c.HostEnd == "/DATA" ? std::string() : ReadBytes(held);
        pid_t other = StartWorkstation("02", [&] {
            gLockServerReplyTimeoutMs = 50;
            tWaitAnswers answers;
            answers.WaitAnswers = {false, true};  // waits on once, then leaves
            tScopedMessageSink scoped(answers);
            try {
                c.Write("02");
            } catch (const tWaitLeft& left) {
                std::string named = c.HostEnd.substr(1);
                EXPECT_NE(left.Text.find(named), std::string::npos) << left.Text;
                EXPECT_EQ(left.Text.find(Root.string()), std::string::npos) << left.Text;
                EXPECT_EQ(TimedMessages(answers), 2);
                return !::testing::Test::HasFailure();
            }
            return false;
        });
        EXPECT_EQ(ExitStatusOf(other, 10000), 0) << "the wait was not left in the window";
        ::close(fd);
        EXPECT_FALSE(c.Written(Data, "02"));
        if (c.HostEnd != "/DATA") {
            EXPECT_EQ(ReadBytes(held), before);
        }
    }
}

}  // namespace
