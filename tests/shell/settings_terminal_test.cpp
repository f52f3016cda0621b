// The warehouse settings in the program itself (ravoro) on an 80 x 24 terminal (tmux), typed as
// a clerk types: each answer box Tab reaches stands on the screen with the cursor in it, the
// letter typed is seen there, and F2 stores that one setting and nothing else.
#include "tests/shell/demo_terminal_fixture.h"

#include "platform/codepage.h"
#include "runtime/master_job.h"

#include <cstring>
#include <map>
#include <sstream>
#include <vector>

namespace {

// The keys and values of a master.job.
std::map<std::string, std::string> JobKeys(const fs::path& file) {
    std::string bytes = ReadBytes(file);
    std::map<std::string, std::string> keys;
    for (std::size_t at = 0; at + sizeof(tJobEntry) <= bytes.size(); at += sizeof(tJobEntry)) {
        tJobEntry entry;
        std::memcpy(&entry, bytes.data() + at, sizeof entry);
        if (entry.KeyLength == 0 || entry.KeyLength > 8) continue;
        keys[std::string(entry.Key, entry.KeyLength)] = std::string(entry.Value, std::min<uint8_t>(entry.ValueLength, 8));
    }
    return keys;
}

class SettingsTerminalTest : public tDemoTerminalTest {
protected:
    void See(const std::string& text, bool present = true) {
        ASSERT_TRUE(Tmux.WaitFor(text, present)) << text << "\n" << Tmux.Screen();
    }
    // The cursor's cell, and the screen's row it stands on.
    void Cursor(int& x, int& y) {
        std::istringstream(Tmux.Format("#{cursor_x} #{cursor_y}")) >> x >> y;
    }
    // The characters of a row of the screen, one UTF-8 text a cell.
    std::vector<std::string> RowCells(int y) {
        std::istringstream lines(Tmux.Screen());
        std::string line;
        for (int i = 0; i <= y && std::getline(lines, line); ++i) {
        }
        std::vector<std::string> cells;
        for (char c : line) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) cells.emplace_back();
            if (!cells.empty()) cells.back() += c;
        }
        return cells;
    }
    std::string Row(int y) {
        std::string row;
        for (const std::string& cell : RowCells(y)) row += cell;
        return row;
    }

    tTmux Tmux{"settings"};
};

TEST_F(SettingsTerminalTest, EachAnswerIsTypedInSightAndF2StoresOnlyTheOneChanged) {
    std::map<std::string, std::string> start = JobKeys(Demo / "start" / "master.job");
    std::map<std::string, std::string> data = JobKeys(Demo / "data" / "master.job");
    ASSERT_NO_FATAL_FAILURE(StartProgram(Tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24));
    ASSERT_TRUE(Tmux.Click("* Vstup dat")) << Tmux.Screen();
    ASSERT_NO_FATAL_FAILURE(See("Nastavení parametrů"));
    ASSERT_TRUE(Tmux.Click("Nastavení parametrů")) << Tmux.Screen();
    Tmux.Send({"Enter"});
    ASSERT_NO_FATAL_FAILURE(See("Zadejte parametry"));
    // Each answer box in turn, in the last line of its caption (a caption too long for the line
    // folds, and the window scrolls to the box): one letter, A or N, in a box of four cells at
    // the line's end.
    for (int field = 1; field <= 13; ++field) {
        Tmux.Settle("demo");
        int x = -1, y = -1;
        Cursor(x, y);
        ASSERT_TRUE(x > 0 && x < 79 && y > 0 && y < 23) << "field " << field << ": " << x << "," << y << "\n" << Tmux.Screen();
        bool captioned = false;
        for (int row = y; row > 0 && row >= y - 2 && !captioned; --row)
            captioned = Row(row).substr(0, 12).find(std::to_string(field) + ". ") != std::string::npos;
        EXPECT_TRUE(captioned) << "the field's caption ends on the cursor's line, field " << field << "\n"
                               << Tmux.Screen();
        if (field == 4) {
            Tmux.Send({"-l", "N"});
            Tmux.Settle("demo");
            Cursor(x, y);
            std::vector<std::string> cells = RowCells(y);
            ASSERT_GT(static_cast<int>(cells.size()), x - 1) << Tmux.Screen();
            EXPECT_EQ(cells[static_cast<std::size_t>(x - 1)], "N") << "typed before the cursor\n" << Tmux.Screen();
        }
        if (field < 13) Tmux.Send({"Tab"});
    }
    Tmux.Send({"F2"});
    ASSERT_NO_FATAL_FAILURE(See("Zadejte parametry", false));
    Tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See("Nastavení parametrů", false));
    Tmux.Send({"Escape"});
    ASSERT_NO_FATAL_FAILURE(See("EXIT=0"));

    ASSERT_NE(data["SKZAPOR"], "N") << "the demo allows negative stocks";
    data["SKZAPOR"] = "N";
    std::map<std::string, std::string> afterData = JobKeys(Demo / "data" / "master.job");
    std::map<std::string, std::string> afterStart = JobKeys(Demo / "start" / "master.job");
    for (auto* keys : {&data, &afterData, &start, &afterStart}) keys->erase("");
    EXPECT_EQ(afterData, data) << "negative stocks no longer allowed, nothing else changed";
    EXPECT_EQ(afterStart, start);
}

}  // namespace
