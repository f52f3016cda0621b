// The program itself (ravoro) in a terminal (tmux) after a power cut in the middle of a posting:
// a receipt with item 000000456 on rows 1 and 3, cut once sk03.dta was synced with both rows and
// before sk01r.dta was. The user enters the documents as every day: the posting is completed,
// and the register opens on it.
#include "tests/shell/demo_terminal_fixture.h"
#include "tests/shell/receipt_entry_fixture.h"

#include "documents/posting.h"
#include "platform/host_path.h"
#include "runtime/folders.h"
#include "tests/runtime/power_cut.h"

namespace {

// Builds the state of a workstation about to post a receipt, posts it under a simulated power cut,
// then starts the program and lets it finish the job. SetUp replaces the demo data with one posted
// set plus the work files of receipt PR0042. PostAndCut stops between two file syncs, which leaves
// stock quantities written but document rows missing. The test confirms that half-done state, goes
// through the entry screen, and checks that the recovery adds what is missing without counting the
// stock twice.
class PostingPowerCutTerminalTest : public tDemoTerminalTest {
protected:
    void SetUp() override {
        tDemoTerminalTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        fs::path data = Demo / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        for (const auto& [name, bytes] : OnePostedFiles()) WriteBytes(data / name, bytes);
        WriteBytes(data / "master.job", JobFile({}));
        WriteBytes(Demo / "start" / "JMENA.tab", UserNamesTable());
        // Item 000000456 comes twice, with 2 and 3 pieces; the last figure of a row is quantity
        // times price, as in 2 x 5 = 10.
        std::vector<tEditRow> rows = {TestEditRow("000000456", 2, 5, 10), TestEditRow("000000123", 4, 13, 52),
                                      TestEditRow("000000456", 3, 5, 15)};
        std::vector<tMovementSlot> slots;
        for (std::size_t i = 0; i < rows.size(); ++i)
            slots.push_back(TestSlot("01", static_cast<int>(i) + 1, rows[i].ItemNo.Get(), "101", rows[i].Quantity));
        // The live entries are padded with free slots and empty rows to the full file size;
        // RowCount in the header tells that three rows count.
        slots.resize(999, FreeTestSlot());
        rows.resize(kEditRows, EmptyEditRow());
        std::vector<tStockItem> items = EntryItems();
        // Pending receipts must agree with the rows: 4 for 000000123, and 2 + 3 = 5 for the
        // repeated item.
        items[0].PendingReceipt = 4.0;
        items[1].PendingReceipt = 5.0;
        tDocHeader header = TestHeader("101", "PR0042", "150124", 77);
        header.RowCount = 3;
        WriteBytes(data / "sk03.dta", ItemsBytes(items));
        WriteBytes(data / "skmon.dta", BytesOf(slots));
        WriteBytes(data / HeaderWorkFile("01"), BytesOf(header));
        WriteBytes(data / RowsWorkFile("01"), BytesOf(rows));
    }
    // The posting of the workstation in the demo's start folder, cut before sk01r.dta's sync.
    int PostAndCut() {
        tPowerCutPlan plan{{Demo / "data"}, 0, {}, Demo / "data" / kDocRowFile};
        return RunWithPowerCut("01", plan, [&] {
            // The folder and drive table are set before the posting, which has to find its files
            // in the demo installation.
            fs::current_path(Demo / "start");
            LoadDriveTable((Demo / "drives.conf").string());
            ResetFolderCaches();
            tNumberSnapshot snapshot{"PR0041", "VY0010"};
            PostDocument(snapshot);
        });
    }
};

TEST_F(PostingPowerCutTerminalTest, TheNextEntryCompletesAPostingWithARepeatedItem) {
    fs::path data = Demo / "data";
    // Makes sure that the cut came at the planned sync and that the posting neither finished nor
    // failed earlier.
    ASSERT_EQ(PostAndCut(), kCutAtSync);
    ASSERT_EQ(RecordsOf<tDocRow>(ReadBytes(data / kDocRowFile)).size(), 3u);  // none of the receipt's rows
    ASSERT_EQ(double(RecordsOf<tStockItem>(ReadBytes(data / "sk03.dta")).at(1).Quantity), 5.0);  // both rows in

    tTmux tmux("cut");
    StartProgram(tmux, {tDemoFolder::Program("app/ravoro")}, 132, 43);
    ASSERT_TRUE(tmux.Click("* Vstup dat")) << tmux.Screen();
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Enter"});
    // The recovery announces itself before the register opens, and Enter acknowledges it.
    ASSERT_TRUE(tmux.WaitFor("Dokončení zápisu dokladu po havárii")) << tmux.Screen();
    tmux.Send({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Posl.přijemka: PR0042")) << tmux.Screen();
    EXPECT_EQ(tmux.Screen().find("Závažná chyba"), std::string::npos) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění")) << tmux.Screen();
    tmux.Send({"Escape"});
    ASSERT_TRUE(tmux.WaitFor(" Příjem-Výdej-Přecenění", false)) << tmux.Screen();
    tmux.Send({"Escape"});
    EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Screen();

    std::vector<tStockItem> items = RecordsOf<tStockItem>(ReadBytes(data / "sk03.dta"));
    EXPECT_EQ(double(items.at(0).Quantity), 14.0);
    // Still 5, as right after the cut; adding the two rows again would give 10.
    EXPECT_EQ(double(items.at(1).Quantity), 5.0);
    EXPECT_EQ(double(items.at(1).PendingReceipt), 0.0);
    std::vector<tDocRow> rows = RecordsOf<tDocRow>(ReadBytes(data / kDocRowFile));
    // Three rows were there before and three are added; the last is the second row of the repeated
    // item.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5].ItemNo.Get(), "000000456");
    EXPECT_EQ(RecordsOf<tDocHeader>(ReadBytes(data / kDocHeaderFile)).back().DocNo.Get(), "PR0042");
    // With this key and the work files gone, no unfinished posting is left for the next start.
    EXPECT_EQ(LiveJobKeys(ReadBytes(data / "master.job")).count("PV-ZAPIS"), 0u);
    for (const char* work : {"skh01.dta", "skr01.dta", "skj01.dta"}) EXPECT_FALSE(fs::exists(data / work)) << work;
}

}  // namespace
