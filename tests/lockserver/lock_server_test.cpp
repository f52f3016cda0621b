/*
 * Checks the lock server from the inside out: the request parser on plain strings, the lock table
 * with requests handed to it directly, the server on a loopback socket in a thread of the test,
 * and the built program as a child process. Tests with sockets let the system choose the port, so
 * they listen first and read the port afterwards. The server is then driven either by the
 * runtime's own client functions, which find it through global settings, or by raw request texts
 * and their exact replies. A serving thread has to be stopped before it is joined.
 */
#include "lockserver/lock_server.h"

#include "platform/process.h"
#include "runtime/lock_client.h"
#include "runtime/locks.h"
#include "server_connection.h"
#include "tests/runtime/runtime_fixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>

namespace {

// The third case has every separator inside the folder and the fourth has #, $ and > inside the
// name, so a split at the first of them would cut both wrong. The name can be told only by its 12
// bytes, blanks included, and the user code by its padding to four.
TEST(LockRequestParse, FromTheRightSoTheFolderStaysWhole) {
    struct Case {
        std::string text;
        bool valid;
        tLockRequest expected;
    };
    const std::vector<Case> cases = {
        {"Zamkni<D:\\DATA\\>SK03.DTA    #W$07  ", true, {"Zamkni", "D:\\DATA\\", "SK03.DTA    ", "W", "07  "}},
        {"Zamkni<D:\\DATA\\>SK03.DTA    #$07  ", true, {"Zamkni", "D:\\DATA\\", "SK03.DTA    ", "", "07  "}},
        {"Odemkni<D:\\A<B>#$\\>ZAPIS P-V   #p$01  ", true, {"Odemkni", "D:\\A<B>#$\\", "ZAPIS P-V   ", "p", "01  "}},
        {"IfVolny<D:\\X\\>A#B$C>D#E$FG#$01  ", true, {"IfVolny", "D:\\X\\", "A#B$C>D#E$FG", "", "01  "}},
        {"Client<Vata>#$", true, {"Client", "Vata", "", "", ""}},
        {"Zamkni<D:\\DATA\\>SK03.DTA    #W$07", false, {}},  // the user not yet whole
        {"Zamkni<D:\\DATA\\>SK03.DTA#W$07  ", false, {}},      // a name of other than 12 bytes
        {"ZamkniD:\\DATA\\>SK03.DTA    #W$07  ", false, {}},    // no "<"
    };
    for (const Case& c : cases) {
        auto request = ParseLockRequest(c.text);
        ASSERT_EQ(request.has_value(), c.valid) << c.text;
        // A text that is rightly refused has no fields to compare, and reading them from the empty
        // optional would be undefined.
        if (!request) continue;
        EXPECT_EQ(request->Command, c.expected.Command) << c.text;
        EXPECT_EQ(request->Folder, c.expected.Folder) << c.text;
        EXPECT_EQ(request->Name, c.expected.Name) << c.text;
        EXPECT_EQ(request->Mode, c.expected.Mode) << c.text;
        EXPECT_EQ(request->User, c.expected.User) << c.text;
    }
}

// The steps run in order on one table, so each reply depends on what the earlier ones left and a
// step cannot be moved alone. A refusal gives the mode and user of an entry in the way, without
// the user's padding: "R 01".
TEST(LockTable, GrantsAndRefusesAsTheShareTableDoes) {
    struct Step {
        std::string command, folder, mode, user, reply;
        // No step sets another connection, so users 01, 02 and 03 all come over connection 1 and
        // are told apart by their code alone.
        int connection = 1;
    };
    const std::string name = "SK03.DTA    ";
    const std::vector<Step> steps = {
        {"Zamkni", "D:\\DATA\\", "", "01  ", "OK"},
        {"Zamkni", "D:\\DATA\\", "R", "02  ", "OK"},       // shared beside shared
        {"Zamkni", "D:\\DATA\\", "W", "02  ", "R 01"},     // exclusive against any entry
        {"Zamkni", "E:\\DATA\\", "W", "02  ", "OK"},       // another folder is another lock
        {"IfVolny", "D:\\DATA\\", "p", "01  ", "R 02"},
        {"Premkni", "D:\\DATA\\", "p", "01  ", "R 02"},
        {"Odemkni", "D:\\DATA\\", "p", "02  ", "OK"},
        {"Odemkni", "D:\\DATA\\", "p", "02  ", "OK"},      // nothing left to release: still OK
        {"IfVolny", "D:\\DATA\\", "p", "01  ", "OK"},
        {"Zamkni", "D:\\DATA\\", "", "01  ", "OK"},
        {"Premkni", "D:\\DATA\\", "p", "01  ", "OK"},      // both of 01's entries become one W
        {"Zamkni", "D:\\DATA\\", "", "02  ", "W 01"},      // shared against W
        {"Zamkni", "D:\\DATA\\", "W", "01  ", "W 01"},     // the same user's own entry counts too
        {"Odemkni", "D:\\DATA\\", "p", "01  ", "OK"},
        {"Zamkni", "D:\\DATA\\", "W", "03  ", "OK"},
        {"Client", "Vata", "", "", "OK"},
        {"Smaz", "D:\\DATA\\", "p", "01  ", "ERR"},
    };
    tLockTable table;
    for (const Step& step : steps) {
        // A Client request carries no file name, as when it is parsed from "Client<Vata>#$"; its
        // folder column holds the text between the brackets.
        tLockRequest request{step.command, step.folder, step.command == "Client" ? "" : name, step.mode, step.user};
        EXPECT_EQ(table.Handle(request, step.connection), step.reply)
            << step.command << " " << step.folder << " " << step.mode << " " << step.user;
    }
    EXPECT_EQ(table.Entries().size(), 2u);
}

// The entries a user's ended connections left in a folder go at one request; those of the
// user's running connection, of other users and of other folders stay.
TEST(LockTable, TheEntriesOfAUsersEndedConnectionsGoTogether) {
    tLockTable table;
    auto lock = [&](const std::string& folder, const std::string& name, const std::string& user, int connection) {
        EXPECT_EQ(table.Handle({"Zamkni", folder, name, "W", user}, connection), "OK");
    };
    lock("D:\\DATA\\", "ZAPIS P-V   ", "02  ", 1);
    lock("D:\\DATA\\", "SK03.DTA    ", "02  ", 1);
    lock("E:\\DATA\\", "SK03.DTA    ", "02  ", 1);
    lock("D:\\DATA\\", "SK02.DTA    ", "03  ", 2);
    // Ending a connection this way keeps its entries in the table; only the later request with the
    // name * takes some of them out.
    table.OrphanConnection(1);
    table.OrphanConnection(2);
    // Same user and folder as the entries that are to go, so only its running connection 3 can
    // save it.
    lock("D:\\DATA\\", "SK01H.DTA   ", "02  ", 3);
    // The * is padded to 12 bytes like any other name.
    EXPECT_EQ(table.Handle({"Odemkni", "D:\\DATA\\", "*           ", "p", "02  "}, 3), "OK");
    std::vector<std::string> left;
    for (const tLockTable::tEntry& entry : table.Entries()) left.push_back(entry.Folder + entry.Name + entry.User);
    EXPECT_EQ(left, (std::vector<std::string>{"E:\\DATA\\SK03.DTA    02  ", "D:\\DATA\\SK02.DTA    03  ",
                                              "D:\\DATA\\SK01H.DTA   02  "}));
}

// A server that serves for as long as the object lives, so a test can talk to it from its own
// thread.
class ServerThread {
public:
    explicit ServerThread(bool releaseOnDisconnect = false)
        : Server({"127.0.0.1", 0, releaseOnDisconnect}) {
        // Listening is done here, before the thread starts, so the port is known and connections
        // can be made as soon as the constructor returns.
        EXPECT_EQ(Server.Listen(), "");
        Thread = std::thread([this] { Server.Run(); });
    }
    // Stop has to come first, as the join waits for Run to return; without the join, destroying a
    // running std::thread would end the whole test program.
    ~ServerThread() {
        Server.Stop();
        Thread.join();
    }
    tLockServer Server;
    std::thread Thread;
};

class LockServerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        SetClock(nullptr);
        gLockServerAddress = "127.0.0.1";
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        // The port is global and the test's server is gone by now, so a later test must not
        // inherit it.
        gLockServerPort = 5050;
    }
    // Swaps the global user code for the length of the body, so that one process can play two
    // workstations. Calls outside it act for the fixture's own user, whom the replies show as 01.
    template <typename Body>
    static void AsUser(const std::string& code, Body body) {
        std::string own = gUserCode;
        gUserCode = code;
        body();
        gUserCode = own;
    }
};

TEST_F(LockServerTest, TheClientsLockOperationsWorkAgainstOurServer) {
    ServerThread running;
    gLockServerPort = running.Server.Port();
    ASSERT_EQ(ConnectLockServer(), 0);
    const std::string path = "D:\\Data\\sk03.dta";
    LockFile(path, "R");
    AsUser("02", [&] { LockFile(path, ""); });
    AsUser("02", [&] { EXPECT_EQ(LockHolder(path), "R 01"); });
    // 02 still holds its shared lock, so 01 cannot turn its own into an exclusive one until 02
    // lets go.
    EXPECT_FALSE(LockExclusive(path));
    AsUser("02", [&] { UnlockFile(path); });
    // 01's own shared lock is still there, but the one who asks is not told of itself as a holder.
    EXPECT_EQ(LockHolder(path), "");
    EXPECT_TRUE(LockExclusive(path));
    AsUser("02", [&] { EXPECT_EQ(LockHolder(path), "W 01"); });
    UnlockFile(path);
    AsUser("02", [&] { EXPECT_EQ(LockHolder(path), ""); });
    EXPECT_TRUE(Log.Log.empty());
    EXPECT_FALSE(fs::exists(Data / "FOT.tab"));
}

TEST(LockServerConnections, EntriesOutliveTheirConnectionUnlessToldOtherwise) {
    for (bool release : {false, true}) {
        ServerThread running(release);
        int first = Connect(running.Server.Port());
        EXPECT_EQ(Ask(first, "Zamkni<D:\\DATA\\>SK03.DTA    #W$01  "), "OK");
        ::close(first);
        int second = Connect(running.Server.Port());
        std::string reply;
        // The server notices the closed connection in its own time.
        for (int i = 0; i < 100; ++i) {
            // With release the question is put up to 100 times, 10 ms apart, so the server has
            // about a second to drop the entry. Without it, "W 01" is the answer wanted and ends
            // the loop.
            reply = Ask(second, "IfVolny<D:\\DATA\\>SK03.DTA    #p$02  ");
            if (reply == (release ? "OK" : "W 01")) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(reply, release ? "OK" : "W 01") << "release " << release;
        // A request that arrives in pieces is answered once it is whole.
        std::string request = "Zamkni<D:\\DATA\\>SK01H.DTA   #$02  ";
        ::send(second, request.data(), 10, MSG_NOSIGNAL);
        // Gives the server time to read the first ten bytes, Zamkni<D:\, by themselves; the rest
        // then has to be joined to them.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(Ask(second, request.substr(10)), "OK");
        ::close(second);
    }
}

// The build root from RAVORO_BIN, else from where this test program lies (tests/lockserver/).
std::string LockServerProgram() {
    const char* bin = std::getenv("RAVORO_BIN");
    // An empty variable counts as unset. The link in /proc gives the test program's own path
    // whatever the working directory is.
    fs::path root = bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path() / ".." / "..";
    return (root / "lockserver" / "lockserver").string();
}

// The program itself: started on a free port, it says where it listens and stops on SIGTERM.
TEST(LockServerProgram, ListensOnLoopbackAndStopsOnRequest) {
    std::string program = LockServerProgram();
    int out[2];
    // Close-on-exec keeps the child from inheriting the reading end as well. The parent closes its
    // own writing end after the start, or the read would never see the pipe end if the child died.
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = 0;
    ASSERT_EQ(SpawnProgram({program, "--port", "0"}, pid, out[1]), 0);
    ::close(out[1]);
    std::string line;
    char c;
    // The line is read byte by byte, with up to 5 seconds' wait for each, until a newline, the end
    // of the pipe or a timeout; a line cut short then fails the check of its head.
    pollfd item{out[0], POLLIN, 0};
    while (::poll(&item, 1, 5000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const std::string head = "lockserver listening on 127.0.0.1:";
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    ASSERT_EQ(line.rfind(head, 0), 0u) << line;
    int fd = Connect(std::atoi(line.c_str() + head.size()));
    EXPECT_EQ(Ask(fd, "Client<Vata>#$"), "OK");
    ::close(fd);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal itself would not count as exited, so the program has to catch
    // SIGTERM and end with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The command line as a user meets it: --help on standard output with status 0, names and the
// IPv6 loopback as addresses, and a port in use named in the message.
TEST(LockServerProgram, HelpNamesIpv6AndABusyPort) {
    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    pid_t pid = 0;
    ASSERT_EQ(SpawnProgram({LockServerProgram(), "--help"}, pid, out[1]), 0);
    ::close(out[1]);
    char buffer[512];
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    ::close(out[0]);
    // A failed read gives -1, which is taken as an empty text here rather than turned into a huge
    // length.
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0).rfind("usage: lockserver", 0), 0u);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    tLockServer byName({"localhost", 0, false});
    EXPECT_EQ(byName.Listen(), "");

    tLockServer loopback6({"::1", 0, false});
    ASSERT_EQ(loopback6.Listen(), "");
    // The thread uses the server by reference, so it has to be joined before the server goes out
    // of scope.
    std::thread serving([&] { loopback6.Run(); });
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<uint16_t>(loopback6.Port()));
    address.sin6_addr = in6addr_loopback;
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(Ask(fd, "Client<Vata>#$"), "OK");
    ::close(fd);
    loopback6.Stop();
    serving.join();

    ServerThread first;
    // This asks for the very port the first server is holding, not for a free one, so Listen has
    // to return a message.
    tLockServer second({"127.0.0.1", first.Server.Port(), false});
    std::string failure = second.Listen();
    EXPECT_NE(failure.find("127.0.0.1:" + std::to_string(first.Server.Port())), std::string::npos) << failure;
    EXPECT_NE(failure.find("in use"), std::string::npos) << failure;
}

}  // namespace
