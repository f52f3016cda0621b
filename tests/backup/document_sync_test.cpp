// The document trees kept in step with their twin on the backup drive, from the console's
// buttons: newer files copied either way with their dates, equal dates left alone, empty files
// never copied, folders of one side made on the other, a second run idle, failures named; and
// the copy back of the transferred series' row files.
#include "tests/backup/backup_fixture.h"

#include "backup/backup_console.h"
#include "backup/document_sync.h"
#include "tests/runtime/workstations.h"

namespace {

class DocumentSyncTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        Side1 = Data / "DOKLADY";
        Side2 = Copies / "QZ3" / "DATA" / "DOKLADY";
        fs::create_directories(Side1);
        fs::create_directories(Side2);
    }
    void TearDown() override {
        DestroyBackupConsole();
        BackupTest::TearDown();
    }
    void Put(const fs::path& file, const std::string& bytes, time_t seconds) {
        fs::create_directories(file.parent_path());
        WriteBytes(file, bytes);
        SetMtime(file, seconds);
    }
    // The console's button of the tree, Start, and the window closed: the lines it listed.
    std::vector<std::string> RunFromConsole(const char* button = "bDoklady") {
        std::vector<std::string> lines;
        Ui().ExpectTop("fKopie").Click(button).ExpectTop("fKopieDokladu").Click("bStart").Do([&] {
            lines = fKopieDokladu().ListBox1.Items;
            EXPECT_EQ(fKopieDokladu().ListBox2.Items, std::vector<std::string>{"Hotovo"});
        });
        Ui().Key(vkEscape).ExpectTop("fKopie").Key(vkEscape);
        fKopie().ShowModal();
        return lines;
    }
    fs::path Side1, Side2;
};

TEST_F(DocumentSyncTest, NewerFilesGoEitherWayAndASecondRunCopiesNothing) {
    Put(Side1 / "DF24" / "a.pdf", "old scan", 1700000000);
    Put(Side2 / "DF24" / "a.pdf", "new scan", 1700000100);
    Put(Side1 / "DF24" / "same.pdf", "data side", 1700000000);
    Put(Side2 / "DF24" / "same.pdf", "backup side", 1700000000);
    // A FAT target keeps two-second times: one second apart is the same date.
    Put(Side1 / "DF24" / "odd.pdf", "odd", 1700000001);
    Put(Side2 / "DF24" / "odd.pdf", "odd", 1700000000);
    Put(Side1 / "DF24" / "sub" / "b.pdf", "only here", 1700000200);
    Put(Side2 / "ZZ" / "c.pdf", "only on backup", 1700000300);
    Put(Side1 / "empty.pdf", "", 1700000400);
    Put(Side2 / "empty2.pdf", "", 1700000400);

    std::vector<std::string> lines = RunFromConsole();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\QZ3\\DATA\\DOKLADY\\DF24\\sub\\b.pdf   ->",
                                               "D:\\DATA\\DOKLADY\\DF24\\a.pdf <-", "D:\\DATA\\DOKLADY\\ZZ\\c.pdf <-"}));
    EXPECT_EQ(ReadBytes(Side1 / "DF24" / "a.pdf"), "new scan");
    EXPECT_EQ(MtimeNs(Side1 / "DF24" / "a.pdf"), int64_t{1700000100} * 1000000000);
    EXPECT_EQ(ReadBytes(Side1 / "DF24" / "same.pdf"), "data side");
    EXPECT_EQ(ReadBytes(Side2 / "DF24" / "same.pdf"), "backup side");
    EXPECT_EQ(ReadBytes(Side2 / "DF24" / "sub" / "b.pdf"), "only here");
    EXPECT_EQ(ReadBytes(Side1 / "ZZ" / "c.pdf"), "only on backup");
    EXPECT_FALSE(fs::exists(Side2 / "empty.pdf"));
    EXPECT_FALSE(fs::exists(Side1 / "empty2.pdf"));

    EXPECT_TRUE(RunFromConsole().empty());
}

// The installation's own data folder, named relative to the start folder as the demo's is, is
// no path made from data: both trees are worked.
TEST_F(DocumentSyncTest, ARelativeDataFolderIsWorkedBothWays) {
    WriteBytes(Start / "data.adr", "..\\DATA\\\r\n");
    ResetFolderCaches();
    Put(Side1 / "DF24" / "a.pdf", "new on the data side", 1700000100);
    Put(Side2 / "DF24" / "a.pdf", "old", 1700000000);
    Put(Side2 / "DF24" / "b.pdf", "new on the backup side", 1700000100);
    Put(Data / "ZAKAZKY" / "Z1" / "plan.pdf", "plan", 1700000000);
    std::vector<std::string> lines = RunFromConsole();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"..\\DATA\\DOKLADY\\DF24\\b.pdf <-",
                                               "C:\\QZ3\\DATA\\DOKLADY\\DF24\\a.pdf   ->"}))
        << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Side2 / "DF24" / "a.pdf"), "new on the data side");
    EXPECT_EQ(ReadBytes(Side1 / "DF24" / "b.pdf"), "new on the backup side");
    EXPECT_EQ(RunFromConsole("bDokladyP"), std::vector<std::string>{"C:\\QZ3\\DATA\\ZAKAZKY\\Z1\\plan.pdf   ->"});
    EXPECT_FALSE(Logged("warning: Chybná cesta ..\\DATA\\DOKLADY\\"_cp));
}

TEST_F(DocumentSyncTest, TheJobTreeHasAButtonOfItsOwn) {
    Put(Data / "ZAKAZKY" / "Z1" / "plan.pdf", "plan", 1700000000);
    EXPECT_EQ(RunFromConsole("bDokladyP"), std::vector<std::string>{"C:\\QZ3\\DATA\\ZAKAZKY\\Z1\\plan.pdf   ->"});
    EXPECT_EQ(ReadBytes(Copies / "QZ3" / "DATA" / "ZAKAZKY" / "Z1" / "plan.pdf"), "plan");
}

// A file that cannot be written is named on its line and at the end; the run goes on.
TEST_F(DocumentSyncTest, AReadOnlyTargetAndAFullDiskAreNamedAndTheRunGoesOn) {
    Put(Side1 / "RO" / "a.pdf", "a", 1700000000);
    Put(Side1 / "BIG" / "big.pdf", std::string(5000, 'b'), 1700000000);
    Put(Side1 / "OK" / "c.pdf", "c", 1700000000);
    fs::create_directories(Side2 / "RO");
    fs::permissions(Side2 / "RO", fs::perms::owner_read | fs::perms::owner_exec);
    pid_t pid = StartWorkstation("02", [&] {
        ObeyFileModes();
        tFileSizeLimit full(1000);
        std::vector<std::string> lines;
        tTreeSyncResult result;
        tTreeSyncDisplay display;
        display.Copied = [&](const std::string& line) { lines.push_back(line); };
        result = SyncTrees("D:\\DATA\\DOKLADY\\", "C:\\QZ3\\DATA\\DOKLADY\\", display);
        std::sort(lines.begin(), lines.end());
        std::sort(result.Failed.begin(), result.Failed.end());
        return result.Failed == std::vector<std::string>{"C:\\QZ3\\DATA\\DOKLADY\\BIG\\big.pdf",
                                                         "C:\\QZ3\\DATA\\DOKLADY\\RO\\a.pdf"} &&
               lines == std::vector<std::string>{"C:\\QZ3\\DATA\\DOKLADY\\BIG\\big.pdf   -> chyba 101",
                                                 "C:\\QZ3\\DATA\\DOKLADY\\OK\\c.pdf   ->",
                                                 "C:\\QZ3\\DATA\\DOKLADY\\RO\\a.pdf   -> chyba 5"};
    });
    EXPECT_EQ(ExitStatusOf(pid), 0);
    fs::permissions(Side2 / "RO", fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(Side2 / "OK" / "c.pdf"), "c");
    EXPECT_FALSE(fs::exists(Side2 / "BIG" / "big.pdf"));

    // The window's end message names them.
    {
        tFileSizeLimit full(1000);
        RunFromConsole();
    }
    EXPECT_TRUE(Logged("warning: Nezkopírováno souborů: 1 - C:\\QZ3\\DATA\\DOKLADY\\BIG\\big.pdf"_cp))
        << ::testing::PrintToString(Log.Log);
}

TEST_F(DocumentSyncTest, TransferredSeriesGetTheirRowFilesBack) {
    WriteBytes(Data / "DFPOZN.DTA", "2024 P přenos\r\n2025 - místní\r\n");
    WriteBytes(Data / "OF25P1.DTA", "x");
    WriteBytes(Data / "OF2501.DTA", "x");
    Put(Side2 / "DF2024" / "r1.rad", "rows 1", 1700000000);
    Put(Side2 / "DF2024" / "r1.pdf", "scan", 1700000000);
    Put(Side2 / "DF2025" / "r2.rad", "rows 2", 1700000000);
    Put(Side2 / "OF25P1" / "R3.RAD", "rows 3", 1700000000);
    Put(Side2 / "OF2501" / "r4.rad", "rows 4", 1700000000);
    Ui().ExpectTop("fKopieDokladuP").Click("bStart").Do([] {
        EXPECT_EQ(fKopieDokladuP().ListBox1.Items,
                  (std::vector<std::string>{"C:\\QZ3\\DATA\\DOKLADY\\OF25P1\\R3.RAD   ->",
                                            "C:\\QZ3\\DATA\\DOKLADY\\DF2024\\r1.rad   ->"}));
    });
    Ui().Key(vkEscape);
    fKopieDokladuP().ShowModal();
    EXPECT_EQ(ReadBytes(Side1 / "DF2024" / "r1.rad"), "rows 1");
    EXPECT_EQ(ReadBytes(Side1 / "OF25P1" / "R3.RAD"), "rows 3");
    EXPECT_FALSE(fs::exists(Side1 / "DF2024" / "r1.pdf"));
    EXPECT_FALSE(fs::exists(Side1 / "DF2025"));
    EXPECT_FALSE(fs::exists(Side1 / "OF2501"));
}

// A series line that is no plain folder name leads the copy nowhere: here it would have taken
// the row files of the whole tree.
TEST_F(DocumentSyncTest, ASeriesThatIsNoPlainNameIsLeftOut) {
    WriteBytes(Data / "DFPOZN.DTA", "\\..\\ P\r\n");
    Put(Side2 / "r1.rad", "rows of the root", 1700000000);
    Ui().ExpectTop("fKopieDokladuP").Click("bStart").Do([] { EXPECT_TRUE(fKopieDokladuP().ListBox1.Items.empty()); });
    Ui().Key(vkEscape);
    fKopieDokladuP().ShowModal();
    EXPECT_FALSE(fs::exists(Side1 / "r1.rad"));
    EXPECT_FALSE(fs::exists(Side1 / "DF"));
}

}  // namespace
