// The program ended from outside while a record window is open or a long run writes: the test
// build ravoro_fakes on the demo installation, in a terminal (tmux), with the locks in FOT.tab
// or at the project's lock server.
#include "platform/clock.h"
#include "runtime/text_format.h"
#include "tests/framework/record_form_fixture.h"
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/recording_relay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

class ShutdownTest : public tDemoTerminalTest {
protected:
    // Room for the record editor.
    void Start(tTmux& tmux, const std::string& routine) { tDemoTerminalTest::Start(tmux, routine, 120, 36); }
    // The program under the pane's shell.
    pid_t Program(tTmux& tmux) {
        std::string shell = tmux.Format("#{pane_pid}");
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = 0;
        children >> pid;
        return pid;
    }
    // The program's exit status, -1 when it has not ended within ten seconds.
    int Status() {
        for (int i = 0; i < 200; ++i) {
            std::string text = ReadBytes(Root / "status");
            if (!text.empty() && text.back() == '\n') return std::stoi(text);
            TheClock().SleepMs(50);
        }
        return -1;
    }
    std::string ShareTable() { return ReadBytes(Demo / "data" / "FOT.tab"); }
};

// An address of this test's own on the loopback network: the program always asks port 5050.

// Whether the server holds the lock on file for anybody, asked as another user. The folder
// and name are those of the program's own request.
bool ServerHolds(tRecordingLockServer& server, const std::string& file) {
    std::string sent = server.Sent();
    std::size_t name = sent.find(file + std::string(12 - file.size(), ' ') + "#");
    std::size_t request = sent.rfind("Zamkni<", name);
    if (name == std::string::npos || request == std::string::npos) return false;
    std::string folderAndName = sent.substr(request + 6, name + 12 - request - 6);
    return server.Ask("IfVolny" + folderAndName + "#p$99  ").rfind("OK", 0) != 0;
}

// A signal or the terminal's end with the record window open and a new record half typed:
// the window closes as on Esc (its order file written), so its file is left as it was and none
// of its locks stays, not even at a server that keeps the locks of a connection that ended;
// the program releases them before it lets the server go, not through a new connection.
TEST_F(ShutdownTest, ARecordWindowEndedFromOutsideLeavesItsFileAndNoLock) {
    struct Case {
        bool server;
        bool killSession;  // else SIGTERM
        int status;
    };
    const std::string data = RecordBytes(TestRecord("00001", "Šroub"_cp, 5)) + RecordBytes(TestRecord("00002", "Matice", 7));
    int run = 0;
    for (Case c : std::vector<Case>{{false, false, 143}, {true, false, 143}, {false, true, 129}, {true, true, 129}}) {
        SCOPED_TRACE(std::string(c.server ? "lock server, " : "FOT.tab, ") + (c.killSession ? "session killed" : "SIGTERM"));
        WriteBytes(Demo / "data" / "TEST.DTA", data);
        fs::remove(Demo / "data" / "master.job");
        fs::remove(Demo / "data" / "TEST.idx");
        std::unique_ptr<tRecordingLockServer> server;
        if (c.server) {
            server = std::make_unique<tRecordingLockServer>(OwnLoopbackAddress(77), 5050);
            ASSERT_TRUE(server->Ok);
            NameLockServer(OwnLoopbackAddress(77));
        }
        tTmux tmux("shutdown" + std::to_string(++run));  // a server of its own each: the last one may still be going
        Start(tmux, "window");
        ASSERT_TRUE(tmux.Click("Inventura")) << tmux.Screen();
        ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
        tmux.Send({"F4"});
        ASSERT_TRUE(tmux.WaitFor("OK-F2")) << tmux.Screen();
        tmux.Send({"-l", "77"});
        tmux.Send({"Enter"});
        tmux.Send({"-l", "Nový"});
        ASSERT_TRUE(tmux.WaitFor("Nový")) << tmux.Screen();
        bool held = c.server ? ServerHolds(*server, "TEST.DTA") : ShareTable().find("TEST.DTA") != std::string::npos;
        ASSERT_TRUE(held) << "the window holds its file";

        pid_t program = Program(tmux);
        ASSERT_GT(program, 0);
        int64_t sent = TheClock().MonotonicMs();
        if (c.killSession) tmux({"kill-session", "-t", "demo"});
        else kill(program, SIGTERM);
        EXPECT_EQ(Status(), c.status);
        if (!c.killSession) {
            EXPECT_LT(TheClock().MonotonicMs() - sent, 2000) << "SIGTERM ends the program at once";
        }
        EXPECT_TRUE(SameBytes(ReadBytes(Demo / "data" / "TEST.DTA"), data));
        EXPECT_TRUE(fs::exists(Demo / "data" / "TEST.idx"));
        EXPECT_EQ(ShareTable().find("TEST.DTA"), std::string::npos);
        if (c.server) {
            EXPECT_FALSE(ServerHolds(*server, "TEST.DTA"));
            EXPECT_EQ(server->Connections, 1);
        }
    }
}

// The lock server goes and a new one comes that knows nothing of the window's lock, so the lock
// is lost when the user leaves the window: one message names the lock and says that the program
// ends, and Enter ends it (status 6) with no other word. The window's places still go to the
// workstation's own par\okna2.par; the data file stays as it was.
TEST_F(ShutdownTest, ALostLockIsToldOnceAndEndsTheProgram) {
    const std::string data = RecordBytes(TestRecord("00001", "Šroub"_cp, 5));
    WriteBytes(Demo / "data" / "TEST.DTA", data);
    auto server = std::make_unique<tRecordingLockServer>(OwnLoopbackAddress(77), 5050);
    ASSERT_TRUE(server->Ok);
    NameLockServer(OwnLoopbackAddress(77));
    tTmux tmux("lostlock");
    Start(tmux, "window");
    ASSERT_TRUE(tmux.Click("Inventura")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Vybráno")) << tmux.Screen();
    server.reset();
    server = std::make_unique<tRecordingLockServer>(OwnLoopbackAddress(77), 5050);
    ASSERT_TRUE(server->Ok);
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("mezitím mohlo dostat")) << tmux.Screen();
    std::string told = tmux.Screen();
    EXPECT_NE(told.find("TEST.DTA"), std::string::npos) << told;
    EXPECT_NE(told.find("RAVORO se ukončí"), std::string::npos) << told;
    for (const char* cascade : {"Setreg", "Chyba"}) EXPECT_EQ(told.find(cascade), std::string::npos) << told;
    tmux.Send({"Enter"});
    EXPECT_EQ(Status(), 6) << tmux.Screen();
    std::string places = ReadBytes(Demo / "start" / "par" / "okna2.par");
    for (const char* key : {"fTest Left", "fTest Index"}) EXPECT_NE(places.find(key), std::string::npos) << key;
    EXPECT_TRUE(SameBytes(ReadBytes(Demo / "data" / "TEST.DTA"), data));
}

// A long run does not see the signal in its ProcessMessages: every record is written whole,
// the run closes its file, and the program ends at the main form's wait.
TEST_F(ShutdownTest, ASignalDuringALongRunEndsTheProgramAfterIt) {
    tTmux tmux("writes");
    Start(tmux, "writes");
    ASSERT_TRUE(tmux.Click("Inventura")) << tmux.Screen();
    EXPECT_EQ(Status(), 143);
    std::string written = ReadBytes(Demo / "data" / "WRITES.DTA");
    ASSERT_EQ(written.size(), 1000 * sizeof(tTestRecord));
    for (int n = 1; n <= 1000; ++n) {
        tTestRecord record;
        std::memcpy(&record, written.data() + (n - 1) * sizeof record, sizeof record);
        ASSERT_EQ(record.Code.Get(), FormatPicD("@@@@@", n)) << "record " << n;
    }
    EXPECT_EQ(ShareTable().find("WRITES.DTA"), std::string::npos);
}

}  // namespace
