// The item register in the program as `make run` starts it, in a terminal (tmux).
#include "demo_terminal.h"
#include "stock/stock_item.h"

namespace {

TEST(StockTerminal, ANewItemFromTheDataEntryMenuIsSortedIn) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_stock");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("stock");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Oceňování")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor(" Skladová položka ")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "00001"});
    tmux.Send({"Enter"});  // the cost centres, on the typed code
    ASSERT_TRUE(tmux.WaitFor("00001 Hlavní")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Skladová položka ")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "777"});
    for (int i = 0; i < 4; ++i) tmux.Send({"Down"});
    tmux.Send({"C-a"});
    tmux.Send({"-l", "12,5"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("000000777")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::string bytes = ReadBytes(demo / "data" / "sk03.dta");
    ASSERT_EQ(bytes.size(), 31 * sizeof(tStockItem));
    EXPECT_EQ(StockKey(bytes.data()), "00001000000777") << "sorted in before the demo's items";
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
