/*
 * Shows an information board with a gap between two texts and checks its layout on the headless
 * screen, that Enter leaves it open, and that Esc closes it and releases its labels.
 */
#include "framework/info_board.h"

#include "dialog_fixture.h"

using tInfoBoardTest = tDialogTest;

TEST_F(tInfoBoardTest, EmptyLinesStayAsGapsAndEscCloses) {
    std::array<std::string, kInfoBoardLines> lines{};
    lines[0] = "Sklad 001";
    lines[2] = "Uzávěrka 12";
    ui.Do([&] {
          tRect first = ui.CellsOf("Line1"), third = ui.CellsOf("Line3");
          EXPECT_EQ(third.Y, first.Y + 2) << ui.Dump();
          EXPECT_NE(ui.Row(third.Y).find("Uzávěrka 12"), std::string::npos) << ui.Dump();
          EXPECT_EQ(fTabule().LineCount, 2);
      })
        .Key(vkEnter)
        .ExpectTop("fTabule")
        .Key(vkEscape);
    ShowInfoBoard(10, 4, "Tabule", lines);
    EXPECT_FALSE(fTabule().Visible);
    EXPECT_EQ(fTabule().Lines[1], nullptr) << "the labels of a showing are released";
}
