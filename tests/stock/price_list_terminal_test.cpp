// A general price list made from the SKCN menu in the program as `make run` starts it, in a
// terminal (tmux).
#include "demo_terminal.h"
#include "stock/price_list.h"

namespace {

// Walks from the menu into a new list, adds one row and leaves again window by window. After a key
// that changes the window the test waits for a text of the new one, because the program draws in
// its own time and a key sent early could land in the window before. A failed wait prints the
// screen as it stood.
TEST(PriceListTerminal, ANewGeneralListIsLeftSortedWithoutItsOrderFile) {
    // A machine without tmux skips the test and does not fail it.
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_skcn");
    ASSERT_FALSE(demo.empty());
    tTmux tmux("skcn");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Ceníky")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Ceníky")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Obecné ceníky")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Obecné ceníky")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Ceníky - seznam")) << tmux.Screen();
    tmux.Send({"F4"});
    ASSERT_TRUE(tmux.WaitFor("Zvolte číslo nového ceníku")) << tmux.Screen();
    tmux.Send({"C-a"});
    // With -l tmux sends the characters as they are and does not look them up as key names.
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
    // Text from the register's line for item 1003, so the next Enter picks that item and not a
    // neighbour.
    ASSERT_TRUE(tmux.WaitFor("30/      3")) << tmux.Screen();
    tmux.Send({"Enter"});
    // Back in the row's form, with the item taken over; the quantity 2 and the price come next.
    ASSERT_TRUE(tmux.WaitFor(" Ceník 005 aktualizace")) << tmux.Screen();
    tmux.Send({"C-a"});
    tmux.Send({"-l", "2"});
    tmux.Send({"Down"});
    tmux.Send({"C-a"});
    // Typed with a decimal comma and stored as 7.5.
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
    // Passing false turns the wait round: it ends when the text is gone. The Escape after it is
    // meant for the main form and must not reach the menu.
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    // The exit code printed in the terminal. The files are read after it, when the program has
    // closed them.
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::string bytes = ReadBytes(demo / "data" / "SKCN005.dta");
    ASSERT_EQ(bytes.size(), sizeof(tPriceListRow));
    tPriceListRow row = PriceRowFromBytes(bytes.data());
    // Both codes are stored at full width: warehouse 00001 followed by item 000001003.
    EXPECT_EQ(row.Warehouse.Get() + row.ItemNo.Get(), "00001000001003");
    EXPECT_EQ(static_cast<double>(row.FromQuantity), 2);
    EXPECT_EQ(static_cast<double>(row.Price), 7.5);
    // File names are matched by case here, so both spellings of the order file are checked.
    EXPECT_FALSE(fs::exists(demo / "data" / "SKCN005.idx"));
    EXPECT_FALSE(fs::exists(demo / "data" / "skcn005.idx"));
    RemoveProgramFolder(demo.parent_path());
}

// The CSV import picked from the menu as a person picks it: a file with a price the program
// cannot hold is refused in the import's words and stays, the good file after it goes in.
TEST(PriceListTerminal, AnImportRefusesABadFileByItsLineAndTakesTheGoodOne) {
    if (!tTmux::Installed()) GTEST_SKIP() << "tmux is not installed";
    fs::path demo = MakeDemo("ravoro_csv");
    ASSERT_FALSE(demo.empty());
    WriteBytes(demo / "data" / "a.csv", "CENIK;021;A;B;C\r\n1;1003;" + std::string(41, '9') + "\r\n");
    WriteBytes(demo / "data" / "b.csv", "CENIK;022;A;B;C\r\n1;1003;12,5\r\n");
    tTmux tmux("csv");
    ASSERT_TRUE(StartDemo(tmux, demo));
    ASSERT_TRUE(tmux.WaitFor("Ceníky")) << tmux.Screen();
    ASSERT_TRUE(ClickText(tmux, "Ceníky")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ")) << tmux.Screen();
    // The menu opens on its first line, so five steps down reach the sixth, the CSV import.
    for (int line = 1; line <= 5; ++line) tmux.Send({"Down"});
    tmux.Send({"Enter"});
    // The refusal of a.csv appears by itself and waits for Enter; b.csv goes in after that, and
    // the count that follows is 1.
    ASSERT_TRUE(tmux.WaitFor("Soubor a.csv, řádek 2: chybná cena")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Naimportováno   1 ceníků")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Aktualizace ceníků ", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    EXPECT_TRUE(fs::exists(demo / "data" / "a.csv"));
    // Nothing of the refused file may be left as a list, while its CSV stays for correction.
    EXPECT_FALSE(fs::exists(demo / "data" / "skcn021.dta"));
    // A CSV that went in is deleted.
    EXPECT_FALSE(fs::exists(demo / "data" / "b.csv"));
    std::string bytes = ReadBytes(demo / "data" / "skcn022.dta");
    ASSERT_EQ(bytes.size(), sizeof(tPriceListRow));
    tPriceListRow row = PriceRowFromBytes(bytes.data());
    EXPECT_EQ(row.Warehouse.Get() + row.ItemNo.Get(), "00001000001003");
    // 12,5 in the file, with a decimal comma.
    EXPECT_EQ(static_cast<double>(row.Price), 12.5);
    RemoveProgramFolder(demo.parent_path());
}

}  // namespace
