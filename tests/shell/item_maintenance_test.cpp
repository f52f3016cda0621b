// The deletion of stock items (SKDATA 11) and their renumbering (SKDATA 12) from the data-entry
// menu: the backup, the protocol RuseneSK, what is deleted and what stays, and the refusals.
#include "tests/shell/stock_closing_fixture.h"

#include "closing/item_maintenance.h"
#include "framework/flash_window.h"
#include "shell/stock_routines.h"
#include "stock/item_register.h"
#include "tests/golden_file.h"

namespace {

class ItemMaintenanceTest : public StockClosingTest {
protected:
    // Items of warehouse 00001: the fixture's six, a zero item 7 and item 8 with -5 on stock
    // worth 0.05; a zero item 000000002 of warehouse 00002, which the row of PR0042 names (its
    // header is of 00001).
    void SetUp() override {
        StockClosingTest::SetUp();
        tStockItem zero = ClosingItem("000000007", 0), negative = ClosingItem("000000008", -5), other = ClosingItem("000000002", 0);
        negative.Value = 0.05;
        other.Warehouse.Set("00002");
        std::vector<tStockItem> items = Records<tStockItem>(ReadBytes(Data / "sk03.dta"));
        items.insert(items.begin() + 5, {zero, negative});
        items.push_back(other);
        WriteBytes(Data / "sk03.dta", Bytes(items));
        std::vector<tDocRow> rows = Records<tDocRow>(ReadBytes(Data / "sk01r.dta"));
        rows[1].Warehouse.Set("00002");
        WriteBytes(Data / "sk01r.dta", Bytes(rows));
        for (char k : std::string("1234")) WriteBytes(Data / (std::string("sk03.dt") + k), "index");
        Before = ReadBytes(Data / "sk03.dta");
    }
    void OpenDeletion() {
        Ui().Click("SKDATA");
        for (int k = 1; k < 11; ++k) Ui().Key(vkDown);
        Ui().Key(vkEnter);
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const tStockItem& item : Records<tStockItem>(ReadBytes(Data / "sk03.dta")))
            keys.push_back(item.Warehouse.Get() + "/" + item.ItemNo.Get().substr(6));
        return keys;
    }
    std::vector<fs::path> Backups() {
        std::vector<fs::path> found;
        if (fs::is_directory(Start / "SKXXX"))
            for (const auto& folder : fs::directory_iterator(Start / "SKXXX")) found.push_back(folder.path() / "sk03.DTA");
        return found;
    }
    std::string Before;
};

// Pre-marked: the zero items 7 and 00002/2; marked by hand: item 5 (stock 4) and item 8 (-5).
TEST_F(ItemMaintenanceTest, DeletesMarkedItemsWithoutStockOrRows) {
    OpenDeletion();
    Ui().Key('A');
    Ui().Key(vkHome).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkDown).Key(vkInsert).Key(vkDown).Key(vkInsert);
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);

    EXPECT_EQ(Keys(), (std::vector<std::string>{"00001/001", "00001/002", "00001/003", "00001/004", "00001/005",
                                                "00001/008", "00001/009", "00002/002"}));
    ExpectGolden(ReadBytes(Start / "RuseneSK.TXT"), "shell/rusenesk.txt");
    std::vector<fs::path> backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(SameBytes(ReadBytes(backups[0]), Before));
    for (char k : std::string("1234")) EXPECT_FALSE(fs::exists(Data / (std::string("sk03.dt") + k))) << k;
    EXPECT_TRUE(NoLockLeft());
}

// The backup cannot be made (a file stands where its folder must be): nothing is marked or
// deleted, no report.
TEST_F(ItemMaintenanceTest, AFailedBackupDeletesNothing) {
    WriteBytes(Start / "SKXXX", "not a folder");
    OpenDeletion();
    Ui().Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(Logged("warning: " + "Chyba při kopírování Skladových položek"_cp));
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), Before);
    EXPECT_FALSE(fs::exists(Start / "RuseneSK.TXT"));
    EXPECT_TRUE(NoLockLeft());
}

// A document file or the item file whose length is no whole number of records is named and
// nothing is backed up, marked or deleted: a torn document file would hide items it names, and
// the sort would write the torn item file back as whole records.
TEST_F(ItemMaintenanceTest, AFileOfAWrongLengthRefusesTheDeletion) {
    for (const char* file : {"sk01h.dta", "sk01r.dta", "sk03.dta"}) {
        SCOPED_TRACE(file);
        std::string good = ReadBytes(Data / file), spoilt = good + "x";
        WriteBytes(Data / file, spoilt);
        Log.Log.clear();
        DeleteStockItems();
        EXPECT_TRUE(Ui().ScriptDone()) << "nothing shown";
        EXPECT_TRUE(Logged("warning: " + "Chybná délka souboru "_cp + file)) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(ReadBytes(Data / file), spoilt);
        EXPECT_EQ(ReadBytes(Data / "sk03.dta"), file == std::string("sk03.dta") ? spoilt : Before);
        EXPECT_TRUE(Backups().empty());
        EXPECT_FALSE(fs::exists(Start / "RuseneSK.TXT"));
        EXPECT_TRUE(NoLockLeft());
        WriteBytes(Data / file, good);
    }
}

// Another user in the warehouses: the wait window says so for two seconds, nothing is written.
TEST_F(ItemMaintenanceTest, AnotherUserInTheWarehousesRefusesTheDeletion) {
    gUserCode = "09";
    LockFile(DataPath("SKxxx.DTA"), "");
    gUserCode = "01";
    int64_t started = 0, ended = 0;
    Ui().Do([&] { started = TheClock().MonotonicMs(); });
    OpenDeletion();
    Ui().Do([&] { ended = TheClock().MonotonicMs(); }).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_EQ(Cp1250ToUtf8(fBlik().Label1.Caption), "Teď nemůžete rušit položky, se skladem se pracuje");
    EXPECT_FALSE(fBlik().Visible);
    EXPECT_GE(ended - started, 2000);
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), Before);
    EXPECT_TRUE(Backups().empty());
    gUserCode = "09";
    UnlockFile(DataPath("SKxxx.DTA"));
    gUserCode = "01";
}

// The row check finds each marked key once, by the row's own warehouse, and only within the rows
// that headers name.
TEST_F(ItemMaintenanceTest, TheRowCheckUsesTheRowsWarehouse) {
    tMarkedItems marked = {{"00002000000002", {9}}, {"00001000000002", {2}}, {"00001000000004", {4}},
                           {"00001000000009", {8}}};
    std::vector<std::string> found;
    FindItemsInDocuments(marked, [&](const std::string& key) { found.push_back(key); });
    EXPECT_EQ(found, (std::vector<std::string>{"00002000000002", "00001000000004"}));
    EXPECT_EQ(marked.size(), 2u);
}

// Renumbering holds the whole store exclusively while its register is shown (another
// workstation's item update waits for it) and lets it go after Esc.
TEST_F(ItemMaintenanceTest, RenumberingHoldsTheStoreUntilEsc) {
    std::string holder;
    bool renumbering = false;
    InstallStockRoutines();
    Ui().Click("SKDATA");
    for (int k = 1; k < 12; ++k) Ui().Key(vkDown);
    Ui().Key(vkEnter).Do([&] {
        renumbering = fSK().RenumberMode && fSK().ListHelpLine.find("Mezera-přečísluj položku"_cp) != std::string::npos;
        gUserCode = "09";
        holder = LockHolder(DataPath("SKxxx.DTA"));
        gUserCode = "01";
    });
    Ui().Key(vkEscape).Key(vkEscape);
    ASSERT_EQ(Run(), kExitNormal);
    EXPECT_TRUE(renumbering);
    EXPECT_EQ(holder.substr(0, 4), "W 01");
    EXPECT_FALSE(fSK().RenumberMode);
    EXPECT_TRUE(NoLockLeft());
}

}  // namespace
