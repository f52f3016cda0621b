// A branch's stock prepared for the internet and the central overviews opened on it, as a user
// does it in the terminal (tmux): the program on the demo installation, "Ravoro pro centrum",
// the first line of its menu with Enter, the end message; then "* Ravoro - centrum", whose
// listing menu comes up on the items just combined.
#include "tests/shell/demo_terminal_fixture.h"

namespace {

class CentralTerminalTest : public tDemoTerminalTest {};

TEST_F(CentralTerminalTest, ABranchPreparesItsStockAndTheCentralOverviewsOpenOnIt) {
    std::string items = ReadBytes(Demo / "data" / "sk03.dta");
    ASSERT_FALSE(items.empty());
    tTmux tmux("centrum");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 100, 30);
    ASSERT_TRUE(tmux.Click("Ravoro pro centrum")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Příprava skladů pro přenos INTERNETEM")) << tmux.Screen();
    tmux.Send({"Home"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Ravoro jsou připraveny k přenosu pomocí INTERNETU")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Ravoro jsou připraveny k přenosu pomocí INTERNETU", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Příprava skladů pro přenos INTERNETEM", false)) << tmux.Screen();

    ASSERT_TRUE(tmux.Click("* Ravoro - centrum")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Přehledy z centrálních skladových položek")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Přehledy z centrálních skladových položek", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    int sent = 0;
    for (const auto& entry : fs::directory_iterator(Demo / "mod")) {
        if (entry.path().filename().string().rfind("skc3.", 0) != 0) continue;
        ++sent;
        EXPECT_TRUE(SameBytes(ReadBytes(entry.path()), items));
    }
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(fs::file_size(Demo / "start" / "sk04c.wrk"), items.size());
    for (const char* index : {"sk04c.wr1", "sk04c.wr2", "sk04c.wr3"})
        EXPECT_EQ(fs::file_size(Demo / "start" / index), items.size() / 216 * 8) << index;
}

}  // namespace
