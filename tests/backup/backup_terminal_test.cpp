// A copy and its restore as a user makes them, in the terminal (tmux): the program on the demo
// installation, Ctrl+K on the main form, "Kopie dat" to drive C, a file changed, "Obnova dat",
// Enter on the copy the list selects, "Opravdu obnovit", the final message.
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class BackupTerminalTest : public tDemoTerminalTest {
protected:
    fs::path Data() const { return Demo / "data"; }
};

TEST_F(BackupTerminalTest, CtrlKCopiesTheDataAndRestoresTheCopy) {
    std::string items = ReadBytes(Data() / "sk03.dta");
    tTmux tmux("backup");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24);
    tmux.Send({"C-k"});
    ASSERT_TRUE(tmux.WaitFor("Automatické zabezpečení")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Kopie dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Vyberte zařízení kam")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "C"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Kopie číslo 001 je OK")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Kopie číslo 001 je OK", false)) << tmux.Screen();
    WriteBytes(Data() / "sk03.dta", "changed after the copy");

    ASSERT_TRUE(tmux.Click("Obnova dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Vyberte zařízení odkud")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "C"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("kopie.001")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu obnovit")) << tmux.Screen();
    tmux.Send({"Left"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Obnova dat z čísla kopie 001 je OK")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Od tohoto momentu platí období")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Automatické zabezpečení")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Automatické zabezpečení", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_TRUE(SameBytes(ReadBytes(Data() / "sk03.dta"), items));
}

// The folder tools as a user reaches them: Ctrl with the right mouse button on the console,
// "Kopie dokladů", a new folder made in the picker and chosen, the message of the end.
TEST_F(BackupTerminalTest, CtrlRightClickOpensTheToolsThatCopyTheDocumentFolders) {
    fs::create_directories(Data() / "doklady" / "2019");
    WriteBytes(Data() / "doklady" / "2019" / "f1.dta", "faktura");
    tTmux tmux("backup");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 100, 30);
    tmux.Send({"C-k"});
    ASSERT_TRUE(tmux.WaitFor("Verze 26.7.2024")) << tmux.Screen();
    constexpr int kCtrlRight = 2 + 16;
    ASSERT_TRUE(tmux.Click("Verze 26.7.2024", "demo", kCtrlRight, -2)) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Kopie dokladů")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Urči složku pro kopii dokladů")) << tmux.Screen();
    tmux.Send({"F4"});
    tmux.Send({"-l", "ZALOHA"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("ZALOHA")) << tmux.Screen();
    tmux.Send({"Home"});
    for (int i = 0; i < 4; ++i) tmux.Send({"Down"});  // ".", "..", "DATA", "START", "ZALOHA"
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("c:\\ZALOHA\\")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("OK")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Doklady jsou zkopírovány do c:\\ZALOHA\\")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Doklady jsou zkopírovány", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Verze 26.7.2024", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    EXPECT_EQ(ReadBytes(Demo / "ZALOHA" / "2019" / "f1.dta"), "faktura");
}

}  // namespace
