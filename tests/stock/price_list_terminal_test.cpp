// A general price list made from the SKCN menu in the program as `make run` starts it, in a
// terminal (tmux).
#include "platform/process.h"
#include "stock/price_list.h"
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

void Click(tTmux& tmux, const std::string& text) {
    int column = 0, row = 0;
    ASSERT_TRUE(FindOnScreen(tmux.Screen(), text, column, row)) << tmux.Screen();
    std::string at = std::to_string(column + 3) + ";" + std::to_string(row + 1);
    tmux.Send({"-l", "\x1b[<0;" + at + "M"});
    tmux.Send({"-l", "\x1b[<0;" + at + "m"});
}

TEST(PriceListTerminal, ANewGeneralListIsLeftSortedWithoutItsOrderFile) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    char pattern[] = "/tmp/ravoro_skcn_XXXXXX";
    fs::path demo = fs::path(mkdtemp(pattern)) / "demo";
    ASSERT_TRUE(RunProgramOutput({Binary("ravoro-demo"), demo.string()}).has_value());
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    std::string command = "cd '" + (demo / "start").string() + "' && RAVORO_DRIVES='" + (demo / "drives.conf").string() +
                          "' RAVORO_SETTINGS='" + (demo / "ravoro.conf").string() + "' '" + Binary("ravoro") +
                          "'; echo EXIT=$?; sleep 30";

    tTmux tmux("skcn");
    ASSERT_TRUE(tmux({"new-session", "-d", "-s", "demo", "-x", "132", "-y", "43", command}));
    ASSERT_TRUE(tmux.WaitFor("Ceníky")) << tmux.Screen();
    Click(tmux, "Ceníky");
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Obecné ceníky")) << tmux.Screen();
    Click(tmux, "Obecné ceníky");
    ASSERT_TRUE(tmux.WaitFor("Ceníky - seznam")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Zvolte číslo nového ceníku")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "5"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("005")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Ceník: 005")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor(" Ceník 005 aktualizace")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "00001"});
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    tmux.Send({"-l", "1003"});
    tmux.Send({"Enter"});  // the item register, on the typed item
    ASSERT_TRUE(tmux.WaitFor("30/      3")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Ceník 005 aktualizace")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "2"});
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    tmux.Send({"-l", "7,5"});
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("000001003")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Ceníky - seznam")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Obecné ceníky")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::string bytes = ReadBytes(demo / "data" / "SKCN005.dta");
    ASSERT_EQ(bytes.size(), sizeof(tPriceListRow));
    tPriceListRow row = PriceRowFromBytes(bytes.data());
    EXPECT_EQ(row.Warehouse.Get() + row.ItemNo.Get(), "00001000001003");
    EXPECT_EQ(static_cast<double>(row.FromQuantity), 2);
    EXPECT_EQ(static_cast<double>(row.Price), 7.5);
    EXPECT_FALSE(fs::exists(demo / "data" / "SKCN005.idx"));
    EXPECT_FALSE(fs::exists(demo / "data" / "skcn005.idx"));
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
