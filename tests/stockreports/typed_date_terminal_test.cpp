// A date refused at a prompt and typed again, in the program as `make run` starts it, in a
// terminal (tmux) of the smallest size: the date typed after the warning takes the place of the
// refused one, and the run uses it.
#include "tests/stock/demo_terminal.h"

namespace {

// The demo's item 00001/1001 holds nothing and was last received on 2.1.26: the inventory export
// counts it from a cut-off on that day, not from a later one.
TEST(TypedDateTerminal, ADateTypedAfterARefusalReplacesTheRefusedOne) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_typed_date");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("typed_date");
    ASSERT_TRUE(StartDemo(tmux, demo, 80, 24));
    ASSERT_TRUE(tmux.WaitFor("Přehledy ze skladových položek")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Přehledy ze skladových položek"));
    ASSERT_TRUE(tmux.WaitFor(" Přehledy ze skladových položek  Uzávěrka")) << tmux.Screen();
    for (int k = 1; k < 17; ++k) tmux.Send({"Down"});
    ASSERT_TRUE(tmux.WaitFor(" Export inv. soupisu do Excelu")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Datum posledního pohybu prázdných položek")) << tmux.Screen();
    tmux.Send({"-l", "31.04.26"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Chybné datum: 31.04.26")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Chybné datum: 31.04.26", false)) << tmux.Screen();
    tmux.Send({"-l", "02.01.2026"});
    ASSERT_TRUE(tmux.WaitFor("02.01.2026")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("31.04.26"), std::string::npos) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Číslo vybíraného skladu")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("je hotov")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("je hotov", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Přehledy ze skladových položek  Uzávěrka", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    std::string csv = ReadBytes(demo / "start" / "XLS" / "InvSkExc.CSV");
    EXPECT_NE(csv.find("00001;000001001;"), std::string::npos) << csv;
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
