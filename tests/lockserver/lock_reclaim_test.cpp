// A workstation's lock through server restarts, broken lines and requests left without a reply,
// with the real server in a process of its own: the lock is taken back only where no other
// workstation can have had it since its holder last heard from a server, and where none can,
// it is. Workstation 01 is this process; the others speak the request texts, or run as
// workstations of their own. And the server answers requests that come in one read one by one.
#include "cut_proxy.h"
#include "restartable_server.h"
#include "server_connection.h"

#include "lockserver/lock_table.h"
#include "platform/io_error.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using ::testing::PrintToString;

// The server's grace, and the workstations' lease below it.
constexpr int64_t kReclaimGraceMs = 450;
constexpr int kReclaimLeaseMs = 250;
const std::string kPostingLock = "D:\\DATA\\ZAPIS P-V";

std::string PostingLockRequest(const std::string& command, const std::string& mode, const std::string& user) {
    return command + "<D:\\DATA\\>ZAPIS P-V   #" + mode + "$" + user + "  ";
}

void PauseMs(int64_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

class LockReclaimTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        SetClock(nullptr);  // the lease runs against the server's grace in real time
        gLockServerAddress = "127.0.0.1";
        gLockServerLeaseMs = kReclaimLeaseMs;
        gLockServerReplyTimeoutMs = 200;
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerLeaseMs = 10000;
        gLockServerReplyTimeoutMs = 2000;
        gLockServerPort = 5050;
    }
    // A write of this workstation: 0, or 33 once its lock is lost.
    int Write() {
        tHostFile file;
        EXPECT_EQ(file.OpenHost((Data / "written.tmp").string(), O_RDWR | O_CREAT), 0);
        return file.WriteAt("x", 1, 0);
    }
};

TEST_F(LockReclaimTest, ALockIsTakenBackOnlyWhereNobodyElseCanHaveHadIt) {
    tRestartableServer server(0, kReclaimGraceMs);
    tCutProxy line(server.Port);
    // Workstation 02 posts: the lock taken and let go.
    auto otherPosts = [&] {
        int other = Connect(server.Port);
        EXPECT_EQ(Ask(other, PostingLockRequest("Zamkni", "W", "02")), "OK");
        EXPECT_EQ(Ask(other, PostingLockRequest("Odemkni", "p", "02")), "OK");
        ::close(other);
    };
    int holder = -1;  // workstation 02's connection where it holds the lock
    // Two restarts with 02's grant between: 02 holds the lock on a connection the second ended.
    auto twoRestartsAndAHolder = [&] {
        server.Restart();
        PauseMs(kReclaimGraceMs + 50);
        holder = Connect(server.Port);
        EXPECT_EQ(Ask(holder, PostingLockRequest("Zamkni", "W", "02")), "OK");
        server.Restart();
        ::close(holder);
        holder = Connect(server.Port);
    };
    // Workstation 02 of its own, whose lock request goes to a server that stops before it
    // answers and is then started again; it lets the lock go once it has had it.
    tSignal start, sending, reclaiming;
    pid_t waiter = -1;
    std::thread resumer;
    auto startWaiter = [&] {
        waiter = StartWorkstation("02", [&] {
            gLockServerPort = server.Port;
            start.Wait(30000);
            bool sent = false, reclaimed = false;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (replied || request.find(">ZAPIS P-V") == std::string::npos) return;
                if (!sent && request.rfind("Zamkni", 0) == 0) {
                    sent = true;
                    sending.Raise();
                } else if (sent && !reclaimed && request.rfind("Zamkni", 0) != 0) {
                    reclaimed = true;
                    reclaiming.Raise();
                }
            });
            LockFile(kPostingLock, "W");
            UnlockFile(kPostingLock);
        });
    };

    struct Case {
        std::string name;
        bool throughLine;                  // 01 reaches the server through a line that breaks
        std::function<void()> prepare;     // before 01 takes the lock
        std::function<void()> meanwhile;   // after, before 01 writes again
        bool keeps;                        // 01 still holds the lock
        std::function<void()> after;       // once 01 has written
        std::string holderBefore;          // the holder named to 03 before 01 lets its lock go
    };
    const std::vector<Case> cases = {
        {"a restart within the lease", false, {},
         [&] {
             server.Restart();
             int other = Connect(server.Port);
             EXPECT_EQ(Ask(other, PostingLockRequest("Zamkni", "W", "02")), kGraceRefusal);
             ::close(other);
         },
         true, {}, "W 01"},
        {"two restarts, another's posting between", false, {},
         [&] {
             server.Restart();
             PauseMs(kReclaimGraceMs + 50);
             otherPosts();
             server.Restart();
         },
         false, {}, "OK"},
        {"a line broken past the lease, within the grace", true, {},
         [&] {
             line.Cut();
             PauseMs(kReclaimLeaseMs + 100);
             int other = Connect(server.Port);
             EXPECT_EQ(Ask(other, PostingLockRequest("Zamkni", "W", "02")), "W 01");
             ::close(other);
             line.Mend();
         },
         true, {}, "W 01"},
        {"a line broken past the grace, then a restart", true, {},
         [&] {
             line.Cut();
             PauseMs(kReclaimGraceMs + 50);
             otherPosts();
             server.Restart();
             line.Mend();
         },
         false, {}, "OK"},
        // 01, out of touch since two restarts, and 02, which held the lock at the second, both
        // take it back in the third life's grace, 01 first: only 02 has it.
        {"two reclaims of one name", false, {}, twoRestartsAndAHolder, false,
         [&] { EXPECT_EQ(Ask(holder, PostingLockRequest("Obnov", "W", "02")), "OK"); }, "W 02"},
        // 02 asks for the lock 01 holds; the server stops and restarts before it answers. 02's
        // recovery comes first in the new server's grace: a request that got no reply is no lock
        // to take back, so 01's own reclaim is granted.
        {"a request left without a reply at a restart", false, startWaiter,
         [&] {
             server.Pause();
             start.Raise();
             bool sent = sending.Wait(20000);
             EXPECT_TRUE(sent) << "workstation 02 asked for the lock";
             PauseMs(20);  // the request on its way
             server.Restart();
             server.Pause();  // 02's recovery waits in the new server, before 01's
             reclaiming.Wait(2000);
             resumer = std::thread([&] {
                 PauseMs(100);
                 server.Resume();
             });
         },
         true, [&] { resumer.join(); }, "W 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A server that has long been running; where the line breaks, one that keeps the entries
        // of an ended connection for its grace, once its start grace has passed.
        server.Restart(c.throughLine ? kReclaimGraceMs : 0);
        if (c.throughLine) PauseMs(kReclaimGraceMs);
        server.Prepare();
        if (c.prepare) c.prepare();
        gLockServerPort = c.throughLine ? line.Port : server.Port;
        ASSERT_EQ(ConnectLockServer(), 0);
        LockFile(kPostingLock, "W");
        Log.Log.clear();
        c.meanwhile();
        EXPECT_EQ(Write(), c.keeps ? 0 : kErrLockViolation);
        if (c.after) c.after();
        int other = Connect(server.Port);
        EXPECT_EQ(Ask(other, PostingLockRequest("IfVolny", "p", "03")), c.holderBefore);
        UnlockFile(kPostingLock);  // where it was lost, sent to nobody
        EXPECT_EQ(Write(), 0) << "the run let its lock go";
        EXPECT_EQ(Log.Log.size(), c.keeps ? 0u : 1u) << "the lost lock told once: " << PrintToString(Log.Log);
        if (waiter > 0) {
            EXPECT_EQ(ExitStatusOf(waiter, 20000), 0) << "workstation 02 had the lock after 01";
        }
        waiter = -1;
        ::close(other);
        if (holder >= 0) ::close(holder);
        holder = -1;
        DisconnectLockServer();
        if (HasFailure()) break;
    }
}

// Requests have no terminator: where a client sends a second before the first's reply, or the
// network joins two, the server answers each, and neither is taken for a lock in a folder made
// of the other.
TEST(LockServerReads, RequestsOfOneReadAreAnsweredOneByOne) {
    tRestartableServer server(0, 0);
    struct Case {
        std::string sent;                  // in one write
        std::string replies;               // all of them, in order
        std::string asked, answer;         // then asked on another connection
    };
    const std::vector<Case> cases = {
        {"Zamkni<D:\\DATA\\>SK02.DTA    #$01  IfVolny<D:\\DATA\\>KOPIE       #p$01  ", "OKOK",
         "IfVolny<D:\\DATA\\>SK02.DTA    #p$02  ", "R 01"},
        {"Client<Vata>#$Zamkni<D:\\DATA\\>KOPIE       #W$01  ", "OKOK", "IfVolny<D:\\DATA\\>KOPIE       #p$02  ",
         "W 01"},
        // A folder holding "<", "#" and "$" stays whole, also before another request.
        {"Zamkni<D:\\A<B#$\\>ZAPIS P-V   #W$01  Zamkni<D:\\A<B#$\\>ZAPIS P-V   #W$01  ", "OKW 01",
         "IfVolny<D:\\A<B#$\\>ZAPIS P-V   #p$02  ", "W 01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        int fd = Connect(server.Port);
        std::string replies = Ask(fd, c.sent);
        while (replies.size() < c.replies.size()) {
            std::string more = Ask(fd, "", 2000);
            if (more.front() == '(') break;
            replies += more;
        }
        EXPECT_EQ(replies, c.replies);
        int other = Connect(server.Port);
        EXPECT_EQ(Ask(other, c.asked), c.answer);
        ::close(other);
        ::close(fd);  // the next case starts with nothing held
        PauseMs(20);
    }
}

}  // namespace
