#include "runtime/lock_client.h"

#include "platform/io_error.h"
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "platform/ui/timer.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime_fixture.h"

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A lock server that misbehaves as told: Answer gets the request's number (from 0, over all
// connections) and its text, and replies through the connection as it likes.
class FakeServer {
public:
    using tAnswer = std::function<void(int fd, int number, const std::string& request)>;

    explicit FakeServer(tAnswer answer) : Answer(std::move(answer)) {
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(Listener, 8);
        ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
        Port = ntohs(address.sin_port);
        Thread = std::thread([this] { Serve(); });
    }
    ~FakeServer() {
        Stopping = true;
        Thread.join();
        ::close(Listener);
    }

    static void Send(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> guard(Mutex);
        return Received;
    }
    int Connections = 0;
    int Port = 0;

private:
    bool Readable(int fd) {
        pollfd item{fd, POLLIN, 0};
        return ::poll(&item, 1, 10) > 0;
    }
    void Serve() {
        while (!Stopping) {
            if (!Readable(Listener)) continue;
            int fd = ::accept(Listener, nullptr, nullptr);
            ++Connections;
            while (!Stopping) {
                if (!Readable(fd)) continue;
                char buffer[512];
                ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                std::string request(buffer, static_cast<std::size_t>(n));
                int number;
                {
                    std::lock_guard<std::mutex> guard(Mutex);
                    Received.push_back(request);
                    number = static_cast<int>(Received.size()) - 1;
                }
                Answer(fd, number, request);
            }
            ::close(fd);
        }
    }

    tAnswer Answer;
    int Listener = -1;
    std::atomic<bool> Stopping{false};
    std::mutex Mutex;
    std::vector<std::string> Received;
    std::thread Thread;
};

class LockClientTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        SetClock(nullptr);  // real sockets, real time; the waits below stay short
        gLockServerAddress = "127.0.0.1";
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        gLockServerReplyTimeoutMs = 2000;
        gLockServerPort = 5050;
    }
    void Use(FakeServer& server) { gLockServerPort = server.Port; }
};

TEST_F(LockClientTest, RequestTextsAreByteExact) {
    FakeServer server([](int fd, int, const std::string&) { FakeServer::Send(fd, "OK"); });
    Use(server);
    gUserCode = "07";
    ASSERT_EQ(ConnectLockServer(), 0);
    LockFile("D:\\Data\\sk03.dta", "W");
    UnlockFile("D:\\Data\\sk03.dta");
    EXPECT_EQ(LockHolder("D:\\Data\\sk03.dta"), "");
    EXPECT_TRUE(LockExclusive("D:\\Data\\sk03.dta"));
    LockFile("D:\\Data\\sk03.dta", "");
    LockServerRequest("Client", "Vata", "", "", "");
    const std::vector<std::string> expected = {
        "Zamkni<D:\\DATA\\>SK03.DTA    #W$07  ", "Odemkni<D:\\DATA\\>SK03.DTA    #p$07  ",
        "IfVolny<D:\\DATA\\>SK03.DTA    #p$07  ", "Premkni<D:\\DATA\\>SK03.DTA    #p$07  ",
        "Zamkni<D:\\DATA\\>SK03.DTA    #$07  ",   "Client<Vata>#$",
    };
    EXPECT_EQ(server.Requests(), expected);
    EXPECT_EQ(server.Connections, 1);
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

TEST_F(LockClientTest, OkRulesDifferForTheExclusiveTurn) {
    FakeServer server([](int fd, int, const std::string&) { FakeServer::Send(fd, "OK, granted"); });
    Use(server);
    LockFile("D:\\DATA\\SK03.DTA", "W");  // a reply beginning with OK grants
    EXPECT_EQ(LockHolder("D:\\DATA\\SK03.DTA"), "");
    EXPECT_FALSE(LockExclusive("D:\\DATA\\SK03.DTA"));  // only exactly OK turns it exclusive
}

// Waits (boundedly) until the fake server has done what the test waits for.
void AwaitFlag(const std::atomic<bool>& flag) {
    for (int i = 0; i < 500 && !flag; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(10ms);  // and the bytes are through loopback
}

// A reply later than the deadline is awaited on its connection, in the waiting window: sent
// again on a new connection, the request could take a lock twice.
TEST_F(LockClientTest, ALateReplyIsAwaitedInTheWaitingWindowOnItsConnection) {
    gLockServerReplyTimeoutMs = 150;
    FakeServer server([&](int fd, int number, const std::string&) {
        if (number == 0) {  // "O" in time, "K" long after the deadline
            FakeServer::Send(fd, "O");
            std::this_thread::sleep_for(400ms);
            FakeServer::Send(fd, "K");
            return;
        }
        FakeServer::Send(fd, "W 0" + std::to_string(number));
    });
    Use(server);
    tWaitAnswers waits;
    tScopedMessageSink scoped(waits);
    LockServerRequest("Zamkni", "D:\\DATA\\", "SK03.DTA    ", "W", "01  ");
    EXPECT_EQ(gLockServerReply, "OK");
    ASSERT_FALSE(waits.Log.empty());
    EXPECT_EQ(waits.Log[0], "timed 1000: " + "Server ORVENA neodpovídá, čekám na odpověď"_cp);
    LockServerRequest("IfVolny", "D:\\DATA\\", "SK03.DTA    ", "p", "01  ");
    EXPECT_EQ(gLockServerReply, "W 01");
    EXPECT_EQ(server.Connections, 1);
}

// The user ends the wait for a server that does not answer: the lock operation ends without a
// lock, and before the next request the server is told to forget what the unanswered one may
// have taken; a reply that comes after all is never taken for another request's.
TEST_F(LockClientTest, AnEndedWaitLeavesNoLockBehindAndNoReplyForTheNextRequest) {
    gLockServerReplyTimeoutMs = 150;
    std::atomic<bool> lateSent{false};
    FakeServer server([&](int fd, int number, const std::string& request) {
        if (number == 0) {
            std::this_thread::sleep_for(400ms);  // far too late
            FakeServer::Send(fd, "OK late");
            lateSent = true;
            return;
        }
        FakeServer::Send(fd, request.rfind("IfVolny", 0) == 0 ? "W 02" : "OK");
    });
    Use(server);
    tWaitAnswers waits;
    waits.WaitAnswers = {true};
    tScopedMessageSink scoped(waits);
    LockFile("D:\\DATA\\SK03.DTA", "W");
    EXPECT_EQ(gLockServerReply, "ERR 50");
    AwaitFlag(lateSent);
    LockServerRequest("IfVolny", "D:\\DATA\\", "SK01H.DTA   ", "p", "01  ");
    EXPECT_EQ(gLockServerReply, "W 02");
    const std::vector<std::string> expected = {
        "Zamkni<D:\\DATA\\>SK03.DTA    #W$01  ",
        // On the new connection, before anything else: what the server may still have of it for
        // this workstation is taken back and let go, never on the workstation's word.
        "Vrat<D:\\DATA\\>SK03.DTA    #R$01  ",
        "Odemkni<D:\\DATA\\>SK03.DTA    #p$01  ",
        "IfVolny<D:\\DATA\\>SK01H.DTA   #p$01  ",
    };
    EXPECT_EQ(server.Requests(), expected);
    EXPECT_EQ(server.Connections, 2);
}

TEST_F(LockClientTest, SplitRepliesAreJoinedAndStrayBytesDropped) {
    std::atomic<bool> straySent{false};
    FakeServer server([&](int fd, int number, const std::string&) {
        if (number == 0) {  // a reply in two writes
            FakeServer::Send(fd, "O");
            std::this_thread::sleep_for(40ms);
            FakeServer::Send(fd, "K");
        } else if (number == 1) {  // a reply followed by stray bytes
            FakeServer::Send(fd, "OK");
            std::this_thread::sleep_for(40ms);
            FakeServer::Send(fd, "OK stray");
            straySent = true;
        } else {
            FakeServer::Send(fd, "R 0" + std::to_string(number) + std::string(300, ' '));
        }
    });
    Use(server);
    EXPECT_TRUE(ServerLockExclusive("D:\\DATA\\", "SK03.DTA    ", "01  "));
    LockServerRequest("IfVolny", "D:\\DATA\\", "SK03.DTA    ", "p", "01  ");
    EXPECT_EQ(gLockServerReply, "OK");
    AwaitFlag(straySent);
    LockServerRequest("IfVolny", "D:\\DATA\\", "SK03.DTA    ", "p", "01  ");
    EXPECT_EQ(gLockServerReply.substr(0, 4), "R 02");  // not the stray "OK stray"
    EXPECT_LE(gLockServerReply.size(), 255u);
    EXPECT_EQ(server.Connections, 1);
}

TEST_F(LockClientTest, RefusalsAreRetriedWithAMessageEveryFiftyOne) {
    FakeServer server([](int fd, int number, const std::string&) {
        FakeServer::Send(fd, number < 60 ? "W 02" : "OK");
    });
    Use(server);
    tVirtualClock waits;  // the 2-second message passes at once; the sockets still run on real time
    tScopedClock scoped(waits);
    LockFile("D:\\DATA\\SK03.DTA", "W");
    EXPECT_EQ(server.Requests().size(), 61u);
    EXPECT_EQ(Log.Log, std::vector<std::string>{"timed 2000: " + "Soubor je stále obsazený W 02"_cp});
}

// The connection breaks before the reply: whatever the server did with the request, the new
// connection first clears the name (an entry the server kept for this workstation is taken
// back and let go; a request without a reply is no lock to take back on the word), then sends
// the request again.
TEST_F(LockClientTest, AClosedConnectionIsReopenedAndTheRequestSentAgainAfterAClear) {
    FakeServer server([](int fd, int number, const std::string&) {
        if (number == 0) {
            ::shutdown(fd, SHUT_RDWR);  // the server goes away mid-request
            return;
        }
        FakeServer::Send(fd, "OK");
    });
    Use(server);
    ASSERT_EQ(ConnectLockServer(), 0);
    LockFile("D:\\DATA\\SK03.DTA", "W");
    const std::vector<std::string> expected = {
        "Zamkni<D:\\DATA\\>SK03.DTA    #W$01  ",
        "Vrat<D:\\DATA\\>SK03.DTA    #R$01  ",
        "Odemkni<D:\\DATA\\>SK03.DTA    #p$01  ",
        "Zamkni<D:\\DATA\\>SK03.DTA    #W$01  ",
    };
    EXPECT_EQ(server.Requests(), expected);
    EXPECT_EQ(server.Connections, 2);
}

TEST_F(LockClientTest, NoServerConfiguredMeansNoConnectionAndAFailedOneIsReported) {
    gLockServerAddress.clear();
    EXPECT_EQ(ConnectLockServer(), 0);
    LockServerTimer();
    gLockServerAddress = "127.0.0.1";
    gLockServerPort = 1;  // nothing listens there
    EXPECT_EQ(ConnectLockServer(), 99);
    EXPECT_EQ(Log.Log, std::vector<std::string>{"message: " + "Server ORVENA není spuštěn, obraťte se na správce sítě."_cp});
}

TEST_F(LockClientTest, TheKeepAliveGoesOnceTenSecondsAfterConnecting) {
    FakeServer server([](int fd, int, const std::string&) { FakeServer::Send(fd, "OK"); });
    Use(server);
    tVirtualClock clock;
    tScopedClock scoped(clock);
    ASSERT_EQ(ConnectLockServer(), 0);
    clock.Advance(9999);
    LockServerTimer();
    EXPECT_TRUE(server.Requests().empty());
    clock.Advance(1);
    LockServerTimer();
    clock.Advance(20000);
    LockServerTimer();
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"Client<Vata>#$"});
}

// A machine suspended (a laptop closed) while its workstation held a lock slept through the
// lease: the server may have let the lock go meanwhile, so the next write asks it first.
TEST_F(LockClientTest, TheTimeASuspendedMachineSleptCountsAgainstTheLease) {
    FakeServer server([](int fd, int, const std::string&) { FakeServer::Send(fd, "OK"); });
    Use(server);
    tVirtualClock clock;
    tScopedClock scoped(clock);
    const std::string file = (Data / "written.tmp").string();
    auto write = [&] {
        tHostFile f;
        EXPECT_EQ(f.OpenHost(file, O_RDWR | O_CREAT), 0);
        return f.WriteAt("x", 1, 0);
    };
    ASSERT_EQ(ConnectLockServer(), 0);
    LockFile("D:\\DATA\\SK03.DTA", "W");
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(server.Requests().size(), 1u) << "within the lease the write asks nothing";
    clock.Suspend(gLockServerLeaseMs);
    EXPECT_EQ(write(), 0);
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"Zamkni<D:\\DATA\\>SK03.DTA    #W$01  ", "Client<Vata>#$"}));
}

// A request waits for a late reply in the waiting window, whose loop runs the program's timers:
// what a timer wants of the server (the backup console's start check) comes after the reply,
// never as a second request on the connection while the first waits.
TEST_F(LockClientTest, WhatATimerAsksOfTheServerWaitsUntilTheReplyIsIn) {
    gLockServerReplyTimeoutMs = 100;
    std::atomic<bool> release{false}, overlapped{false};
    FakeServer server([&](int fd, int number, const std::string&) {
        if (number == 0) {
            while (!release) std::this_thread::sleep_for(1ms);
            pollfd item{fd, POLLIN, 0};
            overlapped = ::poll(&item, 1, 0) > 0;  // another request came meanwhile
        }
        FakeServer::Send(fd, "OK");
    });
    Use(server);
    tHeadless ui;
    std::string holder = "(not asked)";
    tTimer console(10, true);
    console.OnTimer = [&](tTimer& timer) {
        timer.SetEnabled(false);
        holder = LockHolder("D:\\DATA\\KOPIE");
    };
    ui.Wait(200).Do([&] { release = true; }).Wait(2000);
    LockFile("D:\\DATA\\SK02.DTA", "");
    EXPECT_EQ(holder, "(not asked)");
    Application().ProcessMessages();  // the timer's turn
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(holder, "");
    const std::vector<std::string> expected = {"Zamkni<D:\\DATA\\>SK02.DTA    #$01  ",
                                               "IfVolny<D:\\DATA\\>KOPIE       #p$01  "};
    EXPECT_EQ(server.Requests(), expected);
}

// Esc leaves the wait for a reply that does not come, also for a lock that no right click lets
// the user skip: the work that waited ends without the lock, and says which server failed it.
TEST_F(LockClientTest, EscLeavesTheWaitForAReply) {
    gLockServerReplyTimeoutMs = 100;
    FakeServer server([](int, int, const std::string&) {});
    Use(server);
    tHeadless ui;
    ui.Wait(300).Key(vkEscape);
    try {
        tUnskippableLock posting("D:\\DATA\\ZAPIS P-V");
        ADD_FAILURE() << "the lock was had";
    } catch (const tWaitLeft& left) {
        EXPECT_EQ(left.Text, "Server ORVENA "_cp + LockServerPlace() + " neodpovídá"_cp);
    }
    EXPECT_TRUE(ui.ScriptDone());
}

}  // namespace
