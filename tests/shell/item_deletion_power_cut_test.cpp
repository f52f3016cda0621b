// The deletion of stock items cut off by a power cut before each of its syncs and after its end,
// with nothing, the item file or the start folder's names written back early. The deleted items
// live on only in the backup copy SKXXX\<time>\sk03.DTA: whatever the cut kept, every item is in
// the item file or, whole, in a backup copy, the item file is as before the deletion or as after
// it, and no temporary is left in the data folder after the next start.
#include "tests/shell/stock_closing_fixture.h"

#include "closing/item_maintenance.h"
#include "stock/item_archive.h"
#include "tests/runtime/power_cut.h"

#include <set>

namespace {

class ItemDeletionPowerCutTest : public StockClosingTest {
protected:
    void SetUp() override {
        StockClosingTest::SetUp();
        std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
        items.insert(items.begin() + 5, {ClosingItem("000000007", 0), ClosingItem("000000008", 0)});
        WriteBytes(Data / "sk03.dta", Bytes(items));
        Before = ReadBytes(Data / "sk03.dta");
    }

    static std::set<std::string> Cards(const std::string& bytes) {
        std::set<std::string> cards;
        for (std::size_t at = 0; at + sizeof(tStockItem) <= bytes.size(); at += sizeof(tStockItem))
            cards.insert(bytes.substr(at, sizeof(tStockItem)));
        return cards;
    }

    // The items in the item file; those not there found whole in a backup copy.
    void Judge(const std::string& after) {
        RecoverInterruptedItemMove();  // as the next start removes the item file's temporaries
        std::string items = ReadBytes(Data / "sk03.dta");
        EXPECT_TRUE(items == Before || items == after) << "the item file neither as before nor as after";
        std::set<std::string> kept = Cards(items);
        if (fs::is_directory(Start / "SKXXX"))
            for (const auto& folder : fs::directory_iterator(Start / "SKXXX"))
                if (fs::exists(folder.path() / "sk03.DTA")) kept.merge(Cards(ReadBytes(folder.path() / "sk03.DTA")));
        for (const std::string& card : Cards(Before)) EXPECT_TRUE(kept.count(card)) << "an item lost from both";
        EXPECT_EQ(ReplacementTemporaries(Data), std::vector<std::string>{});
    }

    std::string Before;
};

TEST_F(ItemDeletionPowerCutTest, EveryCutKeepsEachItemInTheFileOrItsBackup) {
    gUserCode = "04";  // the next start; the deletion runs as workstation 02
    auto deletion = [&] {
        TallScreen();
        Ui().Key('A').Key(vkEscape).Key(vkEscape);  // the items without stock pre-marked, deleted
        DeleteStockItems();
        return true;
    };
    tFolderTree fixture = SaveFolderTree(Root);
    ASSERT_EQ(ExitStatusOf(StartWorkstation("02", deletion)), 0);
    std::string after = ReadBytes(Data / "sk03.dta");
    ASSERT_EQ(Cards(after).size(), Cards(Before).size() - 2) << "the two items without stock deleted";
    PutFolderTree(Root, fixture);
    int trials = 0;
    for (const fs::path& kept : {fs::path(), Data / "sk03.dta", Start, Start / "SKXXX"}) {
        SCOPED_TRACE(kept.empty() ? std::string("nothing written back early") : kept.string() + " written back early");
        trials += SweepPowerCuts(
            Root, {}, [&](int cut) { return RunWithPowerCut("02", {{Root}, cut, kept, {}}, deletion); },
            [&](int) { Judge(after); });
    }
    RecordProperty("trials", trials);
}

}  // namespace
