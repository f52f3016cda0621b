// The item register in the program as `make run` starts it, in a terminal (tmux).
#include "platform/process.h"
#include "stock/stock_item.h"
#include "tests/platform/ui/tmux_session.h"
#include "tests/runtime/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

std::string Binary(const std::string& name) {
    const char* bin = std::getenv("RAVORO_BIN");
    return bin ? std::string(bin) + "/app/" + name : name;
}

// The cell of the first place the text shows, counted in characters as the terminal shows them.
bool FindOnScreen(const std::string& screen, const std::string& text, int& column, int& row) {
    std::istringstream lines(screen);
    std::string line;
    for (row = 0; std::getline(lines, line); ++row) {
        std::size_t at = line.find(text);
        if (at == std::string::npos) continue;
        column = 0;
        for (std::size_t i = 0; i < at; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return true;
    }
    return false;
}

// A left click as the terminal reports it (SGR mouse mode, cells from 1).
void Click(tTmux& tmux, int column, int row) {
    std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    tmux.Send({"-l", "\x1b[<0;" + at + "M"});
    tmux.Send({"-l", "\x1b[<0;" + at + "m"});
}

// A fresh demo installation, and the terminal's settings for the program.
fs::path PrepareDemo() {
    char pattern[] = "/tmp/ravoro_stock_XXXXXX";
    fs::path demo = fs::path(mkdtemp(pattern)) / "demo";
    EXPECT_TRUE(RunProgramOutput({Binary("ravoro-demo"), demo.string()}).has_value());
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    return demo;
}

// Starts the program on the demo and takes "Aktualizace skladových položek" of "Vstup dat".
bool OpenItemUpdate(tTmux& tmux, const fs::path& demo) {
    std::string command = "cd '" + (demo / "start").string() + "' && RAVORO_DRIVES='" + (demo / "drives.conf").string() +
                          "' RAVORO_SETTINGS='" + (demo / "ravoro.conf").string() + "' '" + Binary("ravoro") +
                          "'; echo EXIT=$?; sleep 30";
    int column = 0, row = 0;
    if (!tmux({"new-session", "-d", "-s", "demo", "-x", "132", "-y", "43", command}) || !tmux.WaitFor("Vstup dat") ||
        !FindOnScreen(tmux.Screen(), "Vstup dat", column, row))
        return false;
    Click(tmux, column + 2, row);
    if (!tmux.WaitFor(" Aktualizace skladových položek ")) return false;
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    return true;
}

// Esc out of the register, the menu and the program, which must end well.
void LeaveItemUpdate(tTmux& tmux) {
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ")) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor(" Aktualizace skladových položek ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
}

TEST(StockTerminal, ANewItemFromTheDataEntryMenuIsSortedIn) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = PrepareDemo();
    tTmux tmux("stock");
    ASSERT_TRUE(OpenItemUpdate(tmux, demo));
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
    LeaveItemUpdate(tmux);

    std::string bytes = ReadBytes(demo / "data" / "sk03.dta");
    ASSERT_EQ(bytes.size(), 31 * sizeof(tStockItem));
    EXPECT_EQ(StockKey(bytes.data()), "00001000000777") << "sorted in before the demo's items";
    RemoveProgramFolder(demo.parent_path());
}

// The demo keeps reservations (SKREZERV): one added with F6 shows in the item's row.
TEST(StockTerminal, AReservationMadeWithF6ShowsInTheItemsRow) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = PrepareDemo();
    tTmux tmux("reserve");
    ASSERT_TRUE(OpenItemUpdate(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Rez.množství")) << tmux.Screen();
    tmux.Send({"Home"});
    tmux.Send({"Down"});
    tmux.Send({"F6"});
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
    for (int i = 0; i <= row; ++i) std::getline(lines, line);
    EXPECT_NE(line.find(" 7.00"), std::string::npos) << screen;
    LeaveItemUpdate(tmux);

    std::string bytes = ReadBytes(demo / "data" / "skrez.dta");
    ASSERT_EQ(bytes.size(), 3 * 108u);
    EXPECT_EQ(bytes.substr(2 * 108 + 1, 5), "00001");
    EXPECT_EQ(bytes.substr(2 * 108 + 7, 9), "000001002");
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
