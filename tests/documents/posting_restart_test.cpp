// Postings through a lock server that is killed and started again on its port (as an
// administrator or a service manager restarts it), at each lock request and each reply of a
// posting, with a second workstation posting in between: no lock is held by two workstations,
// so the stock equals the rows, every number comes once and in order, the server is left
// holding nothing, and nobody is told of a crash that did not happen. A clerk that has been out
// of touch longer than its lease while another posted (two restarts, or a broken line and a
// restart) loses its posting lock instead of taking it back.
#include "documents/posting.h"

#include "documents/entry_recovery.h"
#include "documents/posting_engine.h"
#include "documents_fixture.h"
#include "platform/codepage.h"
#include "runtime/lock_client.h"
#include "tests/lockserver/cut_proxy.h"
#include "tests/lockserver/restartable_server.h"
#include "tests/lockserver/server_connection.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

// The server's grace, and the clerks' lease just below it: a clerk stopped across one restart,
// its work since the server's last answer included, takes its locks back.
constexpr int64_t kGraceMs = 400;
constexpr int kLeaseMs = 380;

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
        gLockServerLeaseMs = kLeaseMs;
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

    // Clerk 02, started before clerk 01 stops (a fresh process's first steps are slow): once
    // the server has restarted, it posts, and tells when the new server answered its first
    // lock request.
    struct tClerk02 {
        tSignal Restarted, Asked;
        pid_t Pid = -1;
    };
    void StartClerk02(tClerk02& clerk) {
        clerk.Pid = StartWorkstation("02", [this, &clerk] {
            LockHolder(PostingLockPath());
            clerk.Restarted.Wait(30000);
            bool told = false;
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                if (told || !replied || request.rfind("Zamkni", 0) != 0) return;
                told = true;
                clerk.Asked.Raise();
            });
            return PostsIt(log);
        });
    }

    // The server killed and started again on its port: clerk 02 asks the new server for a lock,
    // and only then clerk 01 goes on (the grace covers the restart and one request).
    void RestartWithClerk02Between(tRestartableServer& server, tClerk02& clerk, const tSignal& go) {
        server.Restart();
        clerk.Restarted.Raise();
        EXPECT_TRUE(clerk.Asked.Wait(20000));
        go.Raise();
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
    tRestartableServer server(0, kGraceMs);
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
        server.Prepare();
        tClerk02 second;
        StartClerk02(second);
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
            ::kill(second.Pid, SIGKILL);
            ::waitpid(second.Pid, nullptr, 0);
            ASSERT_EQ(first, -1) << "clerk 01 neither stopped nor ended";
            break;  // every point of the posting had its restart
        }
        ++trials;
        RestartWithClerk02Between(server, second, go);
        EXPECT_EQ(RestartExitOf(first), 0) << "clerk 01";
        EXPECT_EQ(RestartExitOf(second.Pid), 0) << "clerk 02";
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
    tRestartableServer server(0, kGraceMs);
    gLockServerPort = server.Port;
    server.Prepare();
    tClerk02 second;
    StartClerk02(second);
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
    RestartWithClerk02Between(server, second, go);
    EXPECT_EQ(RestartExitOf(first), 0) << "clerk 01";
    EXPECT_EQ(RestartExitOf(second.Pid), 0) << "clerk 02";
    ExpectBothPosted(before);
}

// Clerk 01 holds the posting lock and has read the warehouse state when it falls out of touch
// with the server (a process stopped, a line broken) for longer than the grace: the server's
// grace passes, clerk 02 posts VY0001, and the server restarts. Clerk 01's word that it held the
// lock is then no good: it loses the lock, writes nothing, and its next run posts VY0002.
TEST_F(PostingRestartTest, AClerkOutOfTouchPastTheGraceLosesItsPostingToTheOneWhoPostedMeanwhile) {
    struct Case {
        std::string name;
        bool cut;  // its line broken, the server living on; else the server restarted twice
    };
    WriteTwoIssues();
    std::map<std::string, std::string> files = FolderFiles(folder / "DATA");
    std::vector<tStockItem> before = ReadItems();
    for (const Case& c : std::vector<Case>{{"two restarts", false}, {"a broken line, then a restart", true}}) {
        SCOPED_TRACE(c.name);
        RestoreFolder(folder / "DATA", files);
        tRestartableServer server(0, kGraceMs);
        gLockServerPort = server.Port;
        std::unique_ptr<tCutProxy> line;
        if (c.cut) line = std::make_unique<tCutProxy>(server.Port);
        int firstPort = c.cut ? line->Port : server.Port;
        tSignal held, go;
        pid_t first = StartWorkstation("01", [&] {
            gLockServerPort = firstPort;
            bool stopped = false;
            // The state read, the journal about to be built: its rows' file is locked next.
            SetLockExchangeHook([&](const std::string& request, bool replied) {
                bool rowsLock = request.rfind("Zamkni", 0) == 0 && request.find(">SK01R.DTA") != std::string::npos;
                if (stopped || replied || !rowsLock) return;
                stopped = true;
                held.Raise();
                go.Wait(30000);
            });
            tNumberSnapshot snapshot{"PR0041", "000000"};
            return PostDocument(snapshot).Outcome == tPostOutcome::Failed;
        });
        ASSERT_TRUE(held.Wait(20000));
        if (c.cut) line->Cut();
        else server.Restart();
        std::this_thread::sleep_for(std::chrono::milliseconds(kGraceMs + 100));
        EXPECT_EQ(ExitStatusOf(StartWorkstation("02", [this] { return PostsIt(log); })), 0) << "clerk 02";
        server.Restart();
        if (c.cut) line->Mend();
        go.Raise();
        EXPECT_EQ(RestartExitOf(first), 0) << "clerk 01 lost its posting";
        EXPECT_EQ(ExitStatusOf(StartWorkstation(
                      "01", [this] { return RecoverAtEntry() == tEntryRecovery::Nothing && PostsIt(log); })),
                  0)
            << "clerk 01's next run";
        ExpectBothPosted(before);
        if (HasFailure()) break;
    }
}

}  // namespace
