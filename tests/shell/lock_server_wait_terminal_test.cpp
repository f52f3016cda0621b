// The program itself (ravoro) in an 80 x 24 terminal (tmux) on the demo installation, its locks
// at the project's lock server, which stalls (SIGSTOP) as the program starts: the start waits in
// the red window, and once the server answers again it goes on to the main form, which takes the
// keys. The backup console's check at the start, a timer's work, asks the server only after the
// reply it waited for. Then a wait for the server in the middle of work, left with Esc: the work
// is not done, and the main form takes the keys again.
#include "lockserver/lock_server.h"
#include "tests/lockserver/restartable_server.h"
#include "tests/shell/demo_terminal_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class LockServerWaitTest : public tDemoTerminalTest {};

TEST_F(LockServerWaitTest, AServerStalledAtTheStartHoldsNobodyForGoodAndAWaitForItIsLeftWithEsc) {
    const std::string address = OwnLoopbackAddress(78);
    tRestartableServer server(5050, 0, true, address);
    NameLockServer(address);
    server.Pause();
    auto stalled = std::chrono::steady_clock::now();
    tTmux tmux("server_wait");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24);
    ASSERT_TRUE(tmux.WaitFor("Server ORVENA neodpovídá, čekám na odpověď")) << tmux.Screen();
    std::this_thread::sleep_until(stalled + std::chrono::seconds(3));
    server.Resume();
    ASSERT_TRUE(tmux.WaitFor("Uzávěrka aktuální: ")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("neodpovídá", false)) << tmux.Screen();

    // The clerk opens document entry while the server stalls again, and gives up waiting.
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej")) << tmux.Screen();
    server.Pause();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Server ORVENA neodpovídá, čekám na odpověď")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Čekání přerušeno, akce nebyla provedena")) << tmux.Screen();
    server.Resume();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Čekání přerušeno", false)) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

}  // namespace
