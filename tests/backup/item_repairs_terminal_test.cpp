// The program itself (ravoro) in a terminal (tmux), the toolbox reached by "S O S" as the
// installation shows it: the warehouses of a bridge file duplicated as a user asks for it, then
// the item file read back.
#include "runtime/codecs.h"
#include "stock/stock_item.h"
#include "tests/shell/demo_terminal_fixture.h"

namespace {

// Runs the real program in a tmux terminal against a demo folder and judges it by the item file it
// leaves behind. SetUp seeds that file with two records and a bridge list, and each test then
// steers by screen text: it waits for a text before sending the key that answers it, so no key
// reaches a window that is not open yet. The file is read back only after EXIT=0 has appeared,
// when the program can no longer be writing to it.
class ItemRepairsInTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        // A skip in the base SetUp leaves only that function, so this one has to stop by itself
        // before it writes into the demo folder.
        if (IsSkipped()) return;
        fs::create_directories(Demo / "start" / "par");
        // Any entry for the main form that forbids nothing shows its hidden buttons.
        WriteBytes(Demo / "start" / "par" / "VYBER.PAR", "*  Přehledy ze skladových položek"_cp + " : " + std::string(40, '+') + "\r\n");
        std::string items;
        for (const char* key : {"00100000000001", "00250000000001"}) {
            tStockItem item = BlankStockItem(false);
            // The 14-character key splits 5 + 9: "00100000000001" gives warehouse "00100" and item
            // "000000001".
            item.Warehouse.Set(std::string(key, 5));
            item.ItemNo.Set(std::string(key + 5, 9));
            item.Quantity = 4.0;
            items.append(reinterpret_cast<const char*>(&item), sizeof item);
        }
        WriteBytes(Demo / "data" / "sk03.dta", items);
        // The first line pairs source 00100 with target 00300. The second adds no pair, as the
        // count of 1 on the screen confirms later.
        WriteBytes(Demo / "data" / "mustek.txt", "00100 00300\r\n99999\r\n");
    }
};

TEST_F(ItemRepairsInTerminalTest, AWarehouseIsDuplicatedFromTheToolbox) {
    tTmux tmux("toolbox_items");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.Click("S O S")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("SOS ravoro")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Duplikace skladu")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Název můstku pro duplikaci skladů")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("mustek.txt")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Počet duplikovaných skladů:    1")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Opravdu provést: Duplikace skladu ?")) << tmux.Screen();
    tmux.Send({"a"});  // "Ano"
    ASSERT_TRUE(tmux.WaitFor("Hotovo")) << tmux.Screen();
    tmux.Send({"Enter"});
    // With false the wait is for the text to go, so the next key cannot land in the closing
    // message.
    ASSERT_TRUE(tmux.WaitFor("Hotovo", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("SOS ravoro", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::string bytes = ReadBytes(Demo / "data" / "sk03.dta");
    // Two seeded records and one copy. Warehouse 00300 sorts behind 00250, which puts the copy at
    // index 2.
    ASSERT_EQ(bytes.size(), 3 * sizeof(tStockItem));
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < bytes.size(); at += sizeof(tStockItem)) keys.push_back(StockKey(bytes.data() + at));
    EXPECT_EQ(keys, (std::vector<std::string>{"00100000000001", "00250000000001", "00300000000001"}));
    tStockItem copy = StockItemFromBytes(bytes.data() + 2 * sizeof(tStockItem));
    // The source held 4.0, but a duplicated item starts with no stock.
    EXPECT_EQ(static_cast<double>(copy.Quantity), 0.0);
}

// The item list of "Nuluj ozn. sklad": an item opened with Space and confirmed with F2 at once
// keeps the years of its last receipt and issue.
TEST_F(ItemRepairsInTerminalTest, AnItemSavedUnchangedFromTheToolboxsListKeepsItsDates) {
    std::string items = ReadBytes(Demo / "data" / "sk03.dta");
    tStockItem first = StockItemFromBytes(items.data());
    // The digits run day, month, year: "020126" is the 02.01.26 awaited on the screen below.
    first.LastReceipt.Set("020126");
    first.LastIssue.Set("150126");
    items.replace(0, sizeof first, reinterpret_cast<const char*>(&first), sizeof first);
    WriteBytes(Demo / "data" / "sk03.dta", items);
    // Taken after the file is seeded. Equal bytes alone would also pass if F2 had written nothing,
    // so the changed time proves the write.
    fs::file_time_type written = fs::last_write_time(Demo / "data" / "sk03.dta");
    tTmux tmux("toolbox_lookup");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 80, 24);
    ASSERT_TRUE(tmux.Click("S O S")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("SOS ravoro")) << tmux.Screen();
    ASSERT_TRUE(tmux.Click("Nuluj ozn. sklad")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor("Skladové položky")) << tmux.Screen();
    // Home moves to the first item, the one that was given the dates.
    tmux.Send({"Home"});
    tmux.Send({"Space"});
    ASSERT_TRUE(tmux.WaitFor("02.01.26")) << tmux.Screen();
    tmux.Send({"F2"});
    ASSERT_TRUE(tmux.WaitFor("Posl.příj.", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("Skladové položky", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("SOS ravoro", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    EXPECT_NE(fs::last_write_time(Demo / "data" / "sk03.dta"), written) << "F2 wrote the item";
    std::string after = ReadBytes(Demo / "data" / "sk03.dta");
    ASSERT_EQ(after.size(), items.size());
    EXPECT_EQ(after, items);
}

}  // namespace
