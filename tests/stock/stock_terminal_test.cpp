// The item register in the program as `make run` starts it, in a terminal (tmux).
#include "demo_terminal.h"
#include "stock/stock_item.h"

namespace {

// Starts the program on the demo and takes "Aktualizace skladových položek" of "Vstup dat".
bool OpenItemUpdate(tTmux& tmux, const fs::path& demo) {
    // Each step waits for the screen to show the previous one's result, since keys sent too early
    // would go to whatever is in front at that moment.
    if (!StartDemo(tmux, demo) || !tmux.WaitFor("Vstup dat") || !ClickText(tmux, "Vstup dat")) return false;
    if (!tmux.WaitFor(" Aktualizace skladových položek ")) return false;
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    // True means only that the menu line was taken. The register may still be opening, so callers
    // wait for a text of its own before they send keys.
    return true;
}

// Esc out of the register, the menu and the program, which must end well.
void LeaveItemUpdate(tTmux& tmux) {
    // Each Escape is sent only after the screen has answered the last one: the menu shows again,
    // then it disappears, and at the end the exit code 0 is printed.
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

TEST(StockTerminal, ANewItemFromTheDataEntryMenuIsSortedIn) {
    // Without tmux there is no terminal to drive, so the test is skipped, not failed.
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_stock");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("stock");
    ASSERT_TRUE(OpenItemUpdate(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Oceňování")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor(" Skladová položka ")) << tmux.Screen();
    tmux.Send({"C-a"});
    // With -l tmux sends the characters as literal text and does not look them up as key names.
    // The Ctrl+A before it selects the old content, which the text replaces.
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
    // The number was typed as 777 and comes back filled with zeros to nine digits.
    ASSERT_TRUE(tmux.WaitFor("000000777")) << tmux.Screen();
    LeaveItemUpdate(tmux);

    std::string bytes = ReadBytes(demo / "data" / "sk03.dta");
    // The file is read after the program has ended, because the sort happens when the register
    // closes. One record has joined the 30 of the demo.
    ASSERT_EQ(bytes.size(), 31 * sizeof(tStockItem));
    EXPECT_EQ(StockKey(bytes.data()), "00001000000777") << "sorted in before the demo's items";
    RemoveProgramFolder(demo.parent_path());
}

// The demo keeps reservations (SKREZERV): one added with F6 shows in the item's row.
TEST(StockTerminal, AReservationMadeWithF6ShowsInTheItemsRow) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_stock");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("reserve");
    ASSERT_TRUE(OpenItemUpdate(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Rez.množství")) << tmux.Screen();
    tmux.Send({"Home"});
    // From the first row to the second, the item 000001002 that the checks below look for.
    tmux.Send({"Down"});
    tmux.Send({"F6"});
    // This text belongs to a reservation the demo already has. Its appearance shows that the list
    // is open, and its disappearance further down that the list has closed.
    ASSERT_TRUE(tmux.WaitFor("Stavba Sever")) << tmux.Screen();
    tmux.Send({"F4"});
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor(" Rezervace ")) << tmux.Screen();
    for (int i = 0; i < 3; ++i) tmux.Send({"Down"});
    tmux.Send({"C-a"});
    tmux.Send({"-l", "7"});
    tmux.Send({"F2"});
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Stavba Sever", false)) << tmux.Screen();
    std::string screen = tmux.Screen();
    int column = 0, row = 0;
    ASSERT_TRUE(FindOnScreen(screen, "000001002", column, row)) << screen;
    std::istringstream lines(screen);
    std::string line;
    // The row counts from zero, so row + 1 reads leave the item's own line in the variable.
    for (int i = 0; i <= row; ++i) std::getline(lines, line);
    // The blank in front keeps a quantity such as 17.00 from passing as 7.00.
    EXPECT_NE(line.find(" 7.00"), std::string::npos) << screen;
    LeaveItemUpdate(tmux);

    std::string bytes = ReadBytes(demo / "data" / "skrez.dta");
    // Records are 108 bytes, and the new one is the third, starting at byte 216. Within it the
    // warehouse takes five bytes from offset 1 and the number nine from offset 7, with one byte
    // ahead of each.
    ASSERT_EQ(bytes.size(), 3 * 108u);
    EXPECT_EQ(bytes.substr(2 * 108 + 1, 5), "00001");
    EXPECT_EQ(bytes.substr(2 * 108 + 7, 9), "000001002");
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
