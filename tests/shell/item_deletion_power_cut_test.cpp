// The deletion of stock items cut by a power loss: the items it drops from sk03.dta live on only
// in its backup SKXXX\<time stamp>\sk03.DTA, so after the next start each item is in the item
// file or in a whole backup, never in neither, and no temporary of the run is left.
#include "tests/shell/stock_closing_fixture.h"

#include "closing/item_maintenance.h"
#include "tests/runtime/power_cut.h"

#include <set>

namespace {

class ItemDeletionPowerCutTest : public StockClosingTest {
protected:
    // The fixture's six items and a zero item 7 without rows, which the deletion pre-marks.
    void SetUp() override {
        StockClosingTest::SetUp();
        std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
        items.insert(items.begin() + 5, ClosingItem("000000007", 0));
        WriteBytes(Data / "sk03.dta", Bytes(items));
        Before = ReadBytes(Data / "sk03.dta");
    }
    // "Ano" to pre-marking the items without stock, the list left as marked, the report closed.
    void DeleteItems() {
        SetClock(&Ui().Clock);
        Ui().Key('A').Key(vkEscape).Key(vkEscape).Key(vkEscape);
        DeleteStockItems();
    }
    static std::set<std::string> KeysOf(const std::string& bytes) {
        std::set<std::string> keys;
        for (const tStockItem& item : Records<tStockItem>(bytes)) keys.insert(item.Warehouse.Get() + item.ItemNo.Get());
        return keys;
    }
    // The next start: the main form shown and left.
    int Restart() {
        return ExitStatusOf(StartWorkstation("01", [&] {
            SetClock(&Ui().Clock);
            return Run() == kExitNormal;
        }));
    }
    // Every file name under the folder (its subfolders too) that a run writes as a temporary.
    static std::vector<std::string> Temporaries(const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && (name[0] == '~' || name.find(".swt") != std::string::npos ||
                                            name.find(".$$$") != std::string::npos))
                found.push_back(entry.path().string());
        }
        return found;
    }
    std::string Before;
};

// Cuts before each of the run's syncs and after its end, with nothing written back early, or the
// latest names of the data folder (the sort's) or of the start folder (the backup's).
TEST_F(ItemDeletionPowerCutTest, EveryCutKeepsEachItemInTheFileOrInItsBackup) {
    std::set<std::string> all = KeysOf(Before);
    int trials = 0;
    bool deletedSeen = false;
    for (const fs::path& kept : {fs::path(), Data, Start}) {
        SCOPED_TRACE("written back early: " + kept.string());
        trials += SweepPowerCuts(
            Root, {}, [&](int cut) { return RunWithPowerCut("01", {{Root}, cut, kept, {}}, [this] { DeleteItems(); }); },
            [&](int) {
                ASSERT_EQ(Restart(), 0);
                std::set<std::string> found = KeysOf(ReadBytes(Data / "sk03.dta"));
                if (fs::is_directory(Start / "SKXXX"))
                    for (const auto& folder : fs::directory_iterator(Start / "SKXXX")) {
                        fs::path backup = folder.path() / "sk03.DTA";
                        if (!fs::exists(backup)) continue;
                        EXPECT_TRUE(SameBytes(ReadBytes(backup), Before)) << backup;
                        found.merge(KeysOf(ReadBytes(backup)));
                    }
                deletedSeen = deletedSeen || ReadBytes(Data / "sk03.dta").size() < Before.size();
                EXPECT_EQ(found, all);
                EXPECT_TRUE(Temporaries(Root).empty()) << ::testing::PrintToString(Temporaries(Root));
            });
    }
    EXPECT_TRUE(deletedSeen);
    RecordProperty("trials", trials);
}

}  // namespace
