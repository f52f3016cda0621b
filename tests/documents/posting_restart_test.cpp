// Postings through a lock server that is killed and started again on its port (as an
// administrator or a service manager restarts it), at each lock request and each reply of a
// posting, with a second workstation posting in between: no lock is held by two workstations,
// so the stock equals the rows, every number comes once and in order, the server is left
// holding nothing, and nobody is told of a crash that did not happen.
#include "documents/posting.h"

#include "documents_fixture.h"
#include "platform/codepage.h"
#include "lockserver/lock_server.h"
#include "runtime/lock_client.h"
#include "tests/lockserver/server_connection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>

namespace {

constexpr int64_t kGraceMs = 400;  // the server's; the clerks' lease is well below it

// The lock server in a process of its own, on the port given (0: a free one).
class tServerProcess {
public:
    explicit tServerProcess(int port) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        Pid = ::fork();
        if (Pid == 0) {
            ::close(fds[0]);
            tLockServer server({"127.0.0.1", port, true, kGraceMs});
            int bound = server.Listen().empty() ? server.Port() : -1;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &bound, sizeof bound);
            ::close(fds[1]);
            if (bound > 0) server.Run();
            ::_exit(0);
        }
        ::close(fds[1]);
        EXPECT_EQ(::read(fds[0], &Port, sizeof Port), static_cast<ssize_t>(sizeof Port));
        ::close(fds[0]);
    }
    ~tServerProcess() { Kill(); }
    tServerProcess(const tServerProcess&) = delete;
    tServerProcess& operator=(tServerProcess&& other) noexcept {
        Kill();
        std::swap(Pid, other.Pid);
        Port = other.Port;
        return *this;
    }
    void Kill() {
        if (Pid <= 0) return;
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

    pid_t Pid = -1;
    int Port = -1;
};

int RestartExitOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Posts the user's document, once more when another took its number meanwhile; told of no
// crash. What went wrong goes to the test's output.
bool PostsIt(const tRecordingMessages& log) {
    tNumberSnapshot snapshot{"PR0041", "000000"};
    tPostOutcome outcome = PostDocument(snapshot).Outcome;
    if (outcome == tPostOutcome::Renumbered) outcome = PostDocument(snapshot).Outcome;
    bool crashTold = false;
    for (const std::string& line : log.Log) crashTold = crashTold || line.find("havárií"_cp) != std::string::npos;
    if (outcome == tPostOutcome::Posted && !crashTold) return true;
    std::fprintf(stderr, "clerk %s: outcome %d\n", gUserCode.c_str(), static_cast<int>(outcome));
    for (const std::string& line : log.Log) std::fprintf(stderr, "  %s\n", Cp1250ToUtf8(line).c_str());
    return false;
}

class PostingRestartTest : public tPostingTest {
protected:
    void SetUp() override {
        tPostingTest::SetUp();
        gLockServerAddress = "127.0.0.1";
        gLockServerLeaseMs = 100;
    }
    void TearDown() override {
        SetLockExchangeHook({});
        gLockServerLeaseMs = 10000;
        gLockServerPort = 5050;
        tPostingTest::TearDown();
    }

    // Three items of 100 each; each clerk's issue VY0001 takes 1, 2 and 3 of them.
    void WriteTwoIssues() {
        WriteGoldenFixture();
        std::vector<tStockItem> items;
        for (const char* no : {"000000123", "000000456", "000000789"}) {
            tStockItem item = TestItem("00001", no, "Zboží"_cp, 100);
            item.Price = 2.0;
            item.Value = 200.0;
            items.push_back(item);
        }
        WriteItems(items);
        WriteSlots({});
        for (const char* user : {"01", "02"}) {
            tDocHeader issue = TestHeader("201", "VY0001", "160124", 12);
            issue.RowCount = 3;
            WriteDocument(issue,
                          {TestEditRow("000000123", 1, 2, 2), TestEditRow("000000456", 2, 2, 4),
                           TestEditRow("000000789", 3, 2, 6)},
                          user);
        }
    }

    // Every lock the postings took is free on the server.
    void ExpectNothingHeld(int port, const std::set<std::string>& requests) {
        int fd = Connect(port);
        for (std::string request : requests) {
            if (request.rfind("Zamkni", 0) != 0) continue;
            std::string name = request.substr(6, request.find('#') - 6);
            EXPECT_EQ(Ask(fd, "Zamkni" + name + "#W$99  "), "OK") << name;
            Ask(fd, "Odemkni" + name + "#p$99  ");
        }
        ::close(fd);
    }

    // The server killed and started again on its port, with clerk 02 posting: ready before the
    // restart, it asks the new server for a lock, and only then clerk 01 goes on (the grace
    // covers the restart and one request). Clerk 02's process is the result.
    pid_t RestartWithClerk02Between(tServerProcess& server, const tSignal& go) {
        tSignal restarted, asked;
        pid_t second = StartWorkstation("02", [this, &restarted, &asked] {
            restarted.Wait(20000);
            bool told = false;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (told || !replied || request.rfind("Zamkni", 0) != 0) return;
                told = true;
                asked.Raise();
            });
            return PostsIt(log);
        });
        int port = server.Port;
        server.Kill();
        server = tServerProcess(port);
        EXPECT_EQ(server.Port, port);
        restarted.Raise();
        EXPECT_TRUE(asked.Wait(20000));
        go.Raise();
        return second;
    }

    void ExpectBothPosted(const std::vector<tStockItem>& before) {
        std::vector<tDocHeader> headers = Headers();
        ASSERT_EQ(headers.size(), 3u);
        EXPECT_EQ(headers[1].DocNo.Get(), "VY0001");
        EXPECT_EQ(headers[2].DocNo.Get(), "VY0002");
        EXPECT_EQ(ReadState().LastIssueNo.Get(), "VY0002");
        std::vector<tDocRow> rows = Rows();
        ASSERT_EQ(rows.size(), 9u);
        std::map<std::string, double> issued;
        for (std::size_t i = 3; i < rows.size(); ++i) issued[rows[i].ItemNo.Get()] += double(rows[i].Quantity);
        std::vector<tStockItem> after = ReadItems();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(double(before[i].Quantity) - double(after[i].Quantity), issued[after[i].ItemNo.Get()])
                << after[i].ItemNo.Get();
        EXPECT_EQ(Marker(), "");
    }
};

TEST_F(PostingRestartTest, ARestartAtEveryRequestAndReplyLetsNobodyIntoAnotherOnesPosting) {
    WriteTwoIssues();
    std::map<std::string, std::string> files = FolderFiles(folder / "DATA");
    std::vector<tStockItem> before = ReadItems();
    const std::string requestLog = (folder / "requests.txt").string();
    tServerProcess server(0);
    const int port = server.Port;
    gLockServerPort = port;
    auto clerk = [&](int stopAt, const tSignal* atPoint, const tSignal* go) {
        return [=, this] {
            int point = 0;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (!replied) std::ofstream(requestLog, std::ios::app) << request << "\n";
                if (point++ != stopAt) return;
                atPoint->Raise();
                go->Wait(30000);
            });
            return PostsIt(log);
        };
    };
    int trials = 0;
    for (int stopAt = 0;; ++stopAt) {
        SCOPED_TRACE("the server restarted at exchange point " + std::to_string(stopAt));
        RestoreFolder(folder / "DATA", files);
        tSignal atPoint, go;
        pid_t first = StartWorkstation("01", clerk(stopAt, &atPoint, &go));
        bool reached = false;
        for (int waited = 0; waited < 30000 && !reached; waited += 10) {
            reached = atPoint.Wait(10);
            int status = 0;
            if (!reached && ::waitpid(first, &status, WNOHANG) == first) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                first = -1;
                break;
            }
        }
        if (!reached) {
            ASSERT_EQ(first, -1) << "clerk 01 neither stopped nor ended";
            break;  // every point of the posting had its restart
        }
        ++trials;
        pid_t second = RestartWithClerk02Between(server, go);
        EXPECT_EQ(RestartExitOf(first), 0) << "clerk 01";
        EXPECT_EQ(RestartExitOf(second), 0) << "clerk 02";
        ExpectBothPosted(before);
        std::ifstream log(requestLog);
        std::set<std::string> requests;
        for (std::string line; std::getline(log, line);) requests.insert(line);
        ExpectNothingHeld(port, requests);
        if (HasFailure()) break;
    }
    EXPECT_GT(trials, 10);
}

// Clerk 01 has set its posting marker and appended its first row when the server restarts:
// clerk 02, waiting for the posting, is told of no crash and posts after it.
TEST_F(PostingRestartTest, AClerkWaitingThroughARestartIsToldOfNoCrash) {
    WriteTwoIssues();
    std::vector<tStockItem> before = ReadItems();
    tServerProcess server(0);
    gLockServerPort = server.Port;
    tSignal held, go;
    pid_t first = StartWorkstation("01", [&] {
        SetPostingHook([&](tPostingPoint at, int row) {
            if (at != tPostingPoint::RowAppended || row != 1) return;
            held.Raise();
            go.Wait(30000);
        });
        return PostsIt(log);
    });
    ASSERT_TRUE(held.Wait(20000));
    pid_t second = RestartWithClerk02Between(server, go);
    EXPECT_EQ(RestartExitOf(first), 0) << "clerk 01";
    EXPECT_EQ(RestartExitOf(second), 0) << "clerk 02";
    ExpectBothPosted(before);
}

}  // namespace
