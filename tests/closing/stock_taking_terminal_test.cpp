// The stock-taking in the program as `make run` starts it, in a terminal (tmux).
#include "runtime/number_parse.h"
#include "runtime/text_format.h"
#include "tests/shown_cells.h"
#include "tests/stock/demo_terminal.h"

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& screen) {
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Characters from a character column of a UTF-8 line.
std::string Columns(const std::string& line, int from, int count) {
    std::string out;
    int column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (starts) ++column;
        if (column > from && column <= from + count) out += line[i];
    }
    return out;
}

// Through the menu as a clerk goes: the preparation of every warehouse of the demo, nothing
// counted yet, then the count list.
void OpenTheCountList(tTmux& tmux, const fs::path& demo, int columns, int rows) {
    ASSERT_TRUE(StartDemo(tmux, demo, columns, rows) && tmux.WaitFor("Inventura")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Inventura"));
    ASSERT_TRUE(tmux.WaitFor(" Příprava skladů pro zápis inventury ")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zjištěné množství nabít")) << tmux.Screen();
    tmux.Send({"n"});
    // Every warehouse of the demo taken into the count.
    for (int k = 0; k < 100 && tmux.Screen().find("připraveny pro zápis") == std::string::npos; ++k) {
        if (tmux.Screen().find("připravit pro inventuru") != std::string::npos) tmux.Send({"a"});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(tmux.WaitFor("připraveny pro zápis")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace inventury ")) << tmux.Screen();
    tmux.Send({"Down"});
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Zjiš. množ.")) << tmux.Screen();
}

TEST(StockTakingTerminal, ACountTypedInPlaceShowsInItsRowWithItsDifference) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_skinv");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("skinv");
    OpenTheCountList(tmux, demo, 132, 43);
    if (HasFatalFailure()) return;
    std::vector<std::string> before = Lines(tmux.Screen());
    tmux.Send({"Enter"});
    tmux.Send({"-l", "5"});
    tmux.Send({"Enter"});
    // Other rows may show "5.00" already (75.00): the count stands in the row that changed.
    std::vector<std::string> after;
    int changed = -1;
    for (int wait = 0; wait < 200 && changed < 0; ++wait) {
        if (wait > 0) TheClock().SleepMs(50);
        after = Lines(tmux.Screen());
        for (std::size_t i = 0; i < after.size() && i < before.size(); ++i)
            if (after[i] != before[i] && after[i].find("5.00") != std::string::npos) changed = static_cast<int>(i);
    }
    ASSERT_GE(changed, 0) << tmux.Screen();
    int book = 0, line = 0;
    ASSERT_TRUE(FindOnScreen(tmux.Screen(), "Evid. množ.", book, line));
    const std::string& row = after[static_cast<std::size_t>(changed)];
    double bookQuantity = StrToReal(Columns(row, book, 11));
    EXPECT_EQ(Columns(row, book + 12, 11), FormatPic("#######.##-", 5)) << row;
    EXPECT_EQ(Columns(row, book + 24, 11), FormatPic("#######.##-", 5 - bookQuantity)) << row;
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace inventury ")) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

// At 80 x 24 the difference column reaches under the scroll bar at the window's edge. Nothing is
// counted yet, so every row that holds stock is a shortage: it shows its minus, or "#" where the
// minus has no room, never a surplus of the same size.
TEST(StockTakingTerminal, AtEightyColumnsEveryShortageKeepsItsMinus) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_skinv80");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("skinv80");
    OpenTheCountList(tmux, demo, 80, 24);
    if (HasFatalFailure()) return;
    std::string screen = tmux.Screen();
    int book = 0, heading = 0;
    ASSERT_TRUE(FindOnScreen(screen, "Evid. množ.", book, heading)) << screen;
    std::vector<std::string> lines = Lines(screen);
    int shortages = 0;
    for (std::size_t i = static_cast<std::size_t>(heading) + 1; i < lines.size(); ++i) {
        double bookQuantity = StrToReal(Columns(lines[i], book, 11));
        if (bookQuantity <= 0) continue;
        ++shortages;
        // What shows of the column before the scroll bar and the frame.
        std::string shown = Columns(lines[i], book + 24, 80 - book - 24);
        while (!shown.empty() && std::string_view("0123456789.-# ").find(shown.back()) == std::string_view::npos)
            shown.pop_back();
        std::string whole = BlanksDropped(FormatPic("#######.##-", -bookQuantity));
        EXPECT_TRUE(WholeOrHashes(BlanksDropped(shown), whole)) << "\"" << shown << "\" for " << whole << "\n" << screen;
    }
    EXPECT_GT(shortages, 0) << screen;
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace inventury ")) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

// A count typed over the selected quantity key by key, as a clerk types it: the box shows each
// key from the first, and Enter stores what it showed.
TEST(StockTakingTerminal, EachKeyTypedInPlaceShowsInTheBox) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_skinvbox");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("skinvbox");
    OpenTheCountList(tmux, demo, 80, 24);
    if (HasFatalFailure()) return;
    int book = 0, heading = 0;
    ASSERT_TRUE(FindOnScreen(tmux.Screen(), "Evid. množ.", book, heading)) << tmux.Screen();
    // Some line's counted column, with the blank after it, reads the text, blanks around it dropped.
    auto counted = [&](const std::string& text) {
        for (int wait = 0; wait < 200; ++wait) {
            if (wait > 0) TheClock().SleepMs(50);
            for (const std::string& line : Lines(tmux.Screen()))
                if (BlanksDropped(Columns(line, book + 12, 12)) == text) return true;
        }
        return false;
    };
    tmux.Send({"Enter"});
    std::string typed;
    for (const char* key : {"1", "2", "3"}) {
        typed += key;
        tmux.Send({"-l", key});
        EXPECT_TRUE(counted(typed)) << typed << "\n" << tmux.Screen();
    }
    tmux.Send({"Enter"});
    EXPECT_TRUE(counted("123.00")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace inventury ")) << tmux.Screen();
    tmux.Send({"Escape"});
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
