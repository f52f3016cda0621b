// The listing selection and the listing in the program as `make run` starts it, in a terminal
// (tmux) of 132 x 43, which the criteria window needs (it reaches column 113).
#include "tests/stock/demo_terminal.h"

namespace {

TEST(StockReportsTerminal, AnItemPatternSelectsTheItemsTheListingShows) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_reports");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("reports");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Přehledy ze skladových položek")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Přehledy ze skladových položek"));
    ASSERT_TRUE(tmux.WaitFor(" Výběr skladových položek pro opisy")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Výběrová kritéria pro výběr skladových položek")) << tmux.Screen();
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor(" Výběrové kritérium ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    tmux.Send({"-l", "00000100*"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("00000100*")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Zadejte hranice hodnot pro výběr")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Vybírat také položky s nulovým množstvím ?")) << tmux.Screen();
    tmux.Send({"-l", "A"});
    ASSERT_TRUE(tmux.WaitFor("Skladů a názvů")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Opis skladových položek ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Skladových cen")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Stránkovat při změně skladu")) << tmux.Screen();
    tmux.Send({"-l", "N"});
    ASSERT_TRUE(tmux.WaitFor("O P I S   Z Á S O B")) << tmux.Screen();
    std::string screen = tmux.Screen();
    EXPECT_NE(screen.find("(podle NÁZVU)"), std::string::npos) << screen;
    EXPECT_NE(screen.find("1001 Šroub M6"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("1010 "), std::string::npos) << screen;
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Opis skladových položek ")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Výběr skladových položek pro opisy", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
