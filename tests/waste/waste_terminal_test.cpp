// The annual waste report as the batch run makes it in a terminal: the program started with
// ODPADY on the waste folder, the warehouse dialog confirmed, the two reports left; or its wait
// for a file another workstation holds, left with Esc.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/runtime/other_holder.h"
#include "waste_fixture.h"

namespace {

class WasteTerminalTest : public tDemoTerminalTest {};

TEST_F(WasteTerminalTest, TheBatchRunWritesTheLineFileAndEnds) {
    WriteWasteFolder(Demo / "data");
    tTmux tmux("waste");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro"), "ODPADY"}, 132, 43);
    ASSERT_TRUE(tmux.WaitFor("sklad12")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("00090")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Nenalezena obec")) << tmux.Screen();  // CHYBDL
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Soubor: SKODP.txt")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    ExpectGolden(ReadBytes(Demo / "data" / "ODPADY.TXT"), "waste/ODPADY.TXT");
}

// Another workstation holds the item file: the red window names it, and Esc ends the wait and
// the batch run (status 6), the old line file kept.
TEST_F(WasteTerminalTest, EscInTheWaitForAHeldFileEndsTheBatchRun) {
    WriteWasteFolder(Demo / "data");
    WriteBytes(Demo / "data" / "ODPADY.TXT", "old");
    tDemoDataReach reach(Demo);
    tOtherHolder other("sk03.dta", "W");
    ASSERT_TRUE(other.Held);
    tTmux tmux("wait");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro"), "ODPADY"}, 132, 43);
    ASSERT_TRUE(tmux.WaitFor("Soubor SK03.DTA     W užívá 02")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=6")) << tmux.Screen();
    EXPECT_EQ(ReadBytes(Demo / "data" / "ODPADY.TXT"), "old");
}

}  // namespace
