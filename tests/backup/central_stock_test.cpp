// The branches' stock sent to the central office and combined there: the branch files, the
// central item file in warehouse + item order with both branches' records of an item side by
// side, its three sort indexes, the joined reservations, the diskette transfer, and the refusals
// of a torn branch file and of paths made from data that lead outside.
#include "tests/backup/backup_fixture.h"

#include "backup/central_stock.h"
#include "backup/copy_volumes.h"
#include "backup/document_sync.h"
#include "backup/stock_to_centre.h"
#include "framework/shell_state.h"
#include "stock/stock_item.h"
#include "tests/runtime/workstations.h"

#include <cstring>

namespace {

// Gives the record as the raw bytes a branch file holds. Only the name is converted to code page
// 1250, as it alone is passed with accented letters; the other fields are plain ASCII.
std::string CentralTestItem(const char* warehouse, const char* itemNo, const char* name, const char* nomenclature,
                            const char* designation, double value) {
    tStockItem item = BlankStockItem(false);
    item.Warehouse.Set(warehouse);
    item.ItemNo.Set(itemNo);
    item.Name1.Set(Utf8ToCp1250(name));
    item.Nomenclature.Set(nomenclature);
    item.Designation.Set(designation);
    item.Value = value;
    return std::string(reinterpret_cast<const char*>(&item), sizeof item);
}

// Reads whole records only: a shorter rest at the end is dropped without a word, so a test that
// cares about the length must check it apart.
std::vector<tStockItem> CentralTestItems(const std::string& bytes) {
    std::vector<tStockItem> items;
    for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize)
        items.push_back(StockItemFromBytes(bytes.data() + at));
    return items;
}

// Each entry is eight bytes, two 32-bit numbers in the machine's own byte order, with no header
// before them.
std::string CentralTestIndex(std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    std::string bytes;
    for (auto [record, position] : entries) {
        bytes.append(reinterpret_cast<const char*>(&record), 4);
        bytes.append(reinterpret_cast<const char*>(&position), 4);
    }
    return bytes;
}

// One data folder plays every branch in turn: SendAs sets the global install number, which becomes
// the extension of the branch files (7 gives skc3.007), and overwrites the local items and
// reservations. TearDown sets the number back to 0, as it outlives the test object.
class CentralStockTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        gCurrentClosingNo = "005";
        // The records are out of key order on purpose, so the combine has to sort. Warehouse
        // 00001, item 000000001 is in both branches with different values, 1.5 here and 2.25 in
        // branch 12, which tells the two records apart afterwards.
        Branch7 = CentralTestItem("00001", "000000002", "Šroub M8", "N100", "ozn-b", 12.345678) +
                  CentralTestItem("00001", "000000001", "Matice", "N200", "OZN-A", 1.5) +
                  CentralTestItem("00002", "000000001", "Šroub M8", "N100", "OZN-C", 3);
        Branch12 = CentralTestItem("00001", "000000001", "Matice", "N200", "OZN-A", 2.25) +
                   CentralTestItem("00001", "000000003", "Ábel", "N050", "OZN-A2", 7);
    }
    void TearDown() override {
        gInstallNo = 0;
        BackupTest::TearDown();
    }
    void SendAs(int branch, const std::string& items, const std::string& reservations, const std::string& mode) {
        gInstallNo = branch;
        WriteBytes(Data / "sk03.dta", items);
        WriteBytes(Data / "skrez.dta", reservations);
        SendStockToCentre(mode);
    }
    // Stands in for the result of an earlier combine. A send that prepares new branch files must
    // remove both files, and a send that prepares nothing must leave them.
    void PlantCentralFiles() {
        WriteBytes(Start / "sk04c.wrk", std::string(216, 'c'));
        WriteBytes(Start / "skrezc.wrk", "old");
    }
    std::string Branch7, Branch12;
};

TEST_F(CentralStockTest, TwoBranchesSendByInternetAndTheCentreCombinesThem) {
    // The two keys joined give D:\PRENOS\, the folder PRENOS under Root that is read below.
    SetKey("MOD1", "D:\\PRENO");  // eight characters a key: the folder runs on into MOD2
    SetKey("MOD2", "S\\");
    PlantCentralFiles();
    SendAs(7, Branch7, "rez007;", "M");
    EXPECT_TRUE(Logged("warning: Ravoro jsou připraveny k přenosu pomocí INTERNETU"_cp));
    EXPECT_FALSE(fs::exists(Start / "sk04c.wrk"));
    EXPECT_FALSE(fs::exists(Start / "skrezc.wrk"));
    PlantCentralFiles();
    SendAs(12, Branch12, "rez012;", "P");
    EXPECT_TRUE(Logged("warning: Místní ravoro jsou přidány k centrálním "_cp));
    EXPECT_FALSE(fs::exists(Start / "sk04c.wrk"));
    // Both modes, M and P, leave the same bytes in the transfer folder and in the data folder.
    for (const char* name : {"skc3.007", "skc3.012", "skrez3.007", "skrez3.012"})
        EXPECT_EQ(ReadBytes(Root / "PRENOS" / name), ReadBytes(Data / name)) << name;
    // The branch file keeps 12.345678 as it was; rounding to four decimals happens only in the
    // combine.
    EXPECT_EQ(ReadBytes(Data / "skc3.007"), Branch7);
    EXPECT_EQ(ReadBytes(Data / "skrez3.012"), "rez012;");

    CombineCentralStock();
    std::vector<tStockItem> items = CentralTestItems(ReadBytes(Start / "sk04c.wrk"));
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::string> keys;
    for (const tStockItem& item : items) keys.push_back(StockKey(&item));
    EXPECT_EQ(keys, (std::vector<std::string>{"00001000000001", "00001000000001", "00001000000002", "00001000000003",
                                              "00002000000001"}));
    // One item of two branches: side by side, the later branch file first.
    EXPECT_EQ(double(items[0].Value), 2.25);
    EXPECT_EQ(double(items[1].Value), 1.5);
    // The expected 12.3457 takes the same way through Real6 and back, because the plain double
    // need not equal what that type can hold. The values 2.25 and 1.5 are exact in binary and need
    // no such step.
    EXPECT_EQ(double(items[2].Value), double(Real6(123457 / 10000.0)));
    // Index entry k: the record at position k, and the position of record k.
    EXPECT_BYTES(ReadBytes(Start / "sk04c.wr1"), CentralTestIndex({{4, 3}, {2, 2}, {1, 4}, {3, 1}, {5, 5}}));
    // By nomenclature: N050 is record 4, N100 records 3 and 5, N200 records 2 and 1. Of the equal
    // entries, the one from the earlier branch file comes first, the reverse of the item file.
    EXPECT_BYTES(ReadBytes(Start / "sk04c.wr2"), CentralTestIndex({{4, 5}, {3, 4}, {5, 2}, {2, 1}, {1, 3}}));
    // By designation, with case ignored: ozn-b (record 3) stands between OZN-A2 and OZN-C, where a
    // comparison of bytes would put it last.
    EXPECT_BYTES(ReadBytes(Start / "sk04c.wr3"), CentralTestIndex({{2, 2}, {1, 1}, {4, 4}, {3, 3}, {5, 5}}));
    // Reservations are joined in the order of the branch numbers with nothing put between them;
    // the semicolons are the branches' own.
    EXPECT_EQ(ReadBytes(Start / "skrezc.wrk"), "rez007;rez012;");
    EXPECT_FALSE(fs::exists(Start / "sk05c.wrk"));
}

TEST_F(CentralStockTest, ValuesAreRoundedToFourDecimals) {
    struct Case {
        double Value, Rounded;
    };
    // The half case goes up: 0.00005 is half a unit of the fourth decimal and becomes 0.0001. A
    // negative value is rounded by its size, not cut off, so -2.71828 gives -2.7183.
    for (const Case& c : std::vector<Case>{{12.345678, 12.3457}, {0.00005, 0.0001}, {-2.71828, -2.7183}, {3, 3}})
        EXPECT_EQ(RoundCentralValue(c.Value), c.Rounded) << c.Value;
}

TEST_F(CentralStockTest, ABranchWithoutItemsPreparesNothing) {
    SetKey("MOD1", "D:\\P\\");
    PlantCentralFiles();
    SendAs(7, "", "rez", "M");
    // Without items the send stops before it writes a branch file or creates the transfer folder,
    // and the earlier combined file stays valid.
    EXPECT_FALSE(fs::exists(Data / "skc3.007"));
    EXPECT_FALSE(fs::exists(Root / "P"));
    EXPECT_TRUE(fs::exists(Start / "sk04c.wrk"));
}

TEST_F(CentralStockTest, DiskettesCarryTheBranchFilesWithTheirCoverNoteToTheCentre) {
    fs::create_directories(Root / "PROG" / "2");
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    // The folder caches are dropped after prog.adr is written, so that the program folder is
    // looked up anew.
    ResetFolderCaches();
    WriteBytes(Root / "PROG" / "2" / "SKC.bck", "skc3.*\r\nskrez3.*\r\n");
    fs::create_directories(Root / "A");
    SetDriveRoot('A', (Root / "A").string());
    // A fixed 1 GiB of free space keeps the test independent of the disk it runs on; the empty
    // function below takes the override away again.
    SetVolumeSpace([](const std::string&) { return int64_t{1} << 30; });
    PlantCentralFiles();
    // The answers are queued in the order the windows open, before SendAs, which returns only when
    // the whole dialogue is over.
    Ui().ExpectTop("fDotazy").Key(vkBack).Text("x").Key(vkF2);  // not a diskette drive: asked again
    Ui().ExpectTop("fDotazy").Key(vkBack).Text("a").Key(vkF2);
    Ui().ExpectTop("fDotaz").Click("Button2").Wait(3500);
    SendAs(7, Branch7, "rez007;", "");
    SetVolumeSpace({});
    EXPECT_TRUE(Logged("warning: Vložte do mech. \"A\" disketu pro přenos skladů do centra"_cp));
    EXPECT_TRUE(Logged("warning: Na disketu(y) prosím N A P I Š T E : CENTR-RAVORO/007/005 - 14.12.26"_cp))
        << ::testing::PrintToString(Log.Log);
    EXPECT_TRUE(Protocolled("SKDOCENT: 007/005-MODEM"));
    EXPECT_EQ(Key("COPYOK"), "");
    EXPECT_FALSE(fs::exists(Start / "sk04c.wrk"));
    std::optional<tMarker> marker = ReadMarker((Root / "A" / kMarkerName).string());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->Code, "SKC");
    // The note is made of the branch number, the headless clock's date and time, and the closing
    // number set in SetUp.
    EXPECT_EQ(marker->CoverNote, "007 SKCE 14.12.26 09:05:03 005");
    EXPECT_EQ(ReadBytes(Root / "A" / "skc3.007"), Branch7);

    // The centre reads the diskette back and combines it.
    for (const char* name : {"skc3.007", "skrez3.007", "sk03.dta"}) fs::remove(Data / name);
    StartRestore("SKC", "A");
    EXPECT_EQ(ReadBytes(Data / "skc3.007"), Branch7) << ::testing::PrintToString(Log.Log);
    CombineCentralStock();
    EXPECT_EQ(CentralTestItems(ReadBytes(Start / "sk04c.wrk")).size(), 3u);
    EXPECT_EQ(ReadBytes(Start / "skrezc.wrk"), "rez007;");
}

// Each refusal names what it refuses and changes nothing.
TEST_F(CentralStockTest, TornBranchFilesAndPathsLeadingOutsideAreRefused) {
    fs::create_directories(Root / "outside");
    WriteBytes(Root / "outside" / "secret.txt", "secret");
    struct Case {
        const char* Name;
        std::function<void()> Prepare, Run;
        std::string Said;
    };
    std::vector<Case> cases = {
        {"a torn branch file",
         [&] {
             WriteBytes(Data / "skc3.007", Branch7);
             // Five extra bytes make the length no multiple of the record size. The upper-case
             // name is found all the same and reported as it is spelled on the disk, and one torn
             // file stops the whole combine, although skc3.007 is sound.
             WriteBytes(Data / "SKC3.012", Branch12 + "torn!");
         },
         [] { CombineCentralStock(); }, "warning: Chybná délka souboru SKC3.012 - centrální položky nejsou sestaveny"_cp},
        {"a transfer folder leading up",
         [&] {
             SetKey("MOD1", "..\\..\\x");
             WriteBytes(Data / "sk03.dta", Branch7);
         },
         [] { SendStockToCentre("M"); }, "warning: Chybná cesta =..\\..\\x\\"_cp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Start / "sk04c.wrk");
        c.Prepare();
        // The snapshots are taken after Prepare, so they hold the planted files and any difference
        // is the work of Run. The log is emptied for the same reason: an earlier case's message
        // must not satisfy this one.
        std::map<std::string, std::string> before = DataFiles(), startBefore = FolderFiles(Start);
        Log.Log.clear();
        c.Run();
        EXPECT_TRUE(Logged(c.Said)) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(DataFiles(), before);
        EXPECT_EQ(FolderFiles(Start), startBefore);
        EXPECT_FALSE(fs::exists(Root / "x"));
    }

    // A symbolic link in a document tree is never followed.
    fs::create_directories(Data / "DOKLADY" / "DF24");
    // The copy side has a real folder where the data side has the link. Following the link could
    // go wrong both ways: secret.txt carried into the copy, or the outside folder changed to match
    // planted.txt. The checks below cover both, and the link must be reported by its DOS path.
    fs::create_symlink(Root / "outside", Data / "DOKLADY" / "DF24" / "link");
    fs::create_directories(Copies / "QZ3" / "DATA" / "DOKLADY" / "DF24" / "link");
    WriteBytes(Copies / "QZ3" / "DATA" / "DOKLADY" / "DF24" / "link" / "planted.txt", "planted");
    tTreeSyncResult result = SyncTrees("D:\\DATA\\DOKLADY\\", "C:\\QZ3\\DATA\\DOKLADY\\", {});
    EXPECT_EQ(result.Links, std::vector<std::string>{"D:\\DATA\\DOKLADY\\DF24\\link"});
    EXPECT_EQ(FolderFiles(Root / "outside"), (std::map<std::string, std::string>{{"secret.txt", "secret"}}));
    EXPECT_FALSE(fs::exists(Copies / "QZ3" / "DATA" / "DOKLADY" / "DF24" / "secret.txt"));
}

}  // namespace
