// Copies of the data folder into the numbered copy folders of a copy root.
#include "tests/backup/backup_fixture.h"

#include "backup/archiver.h"
#include "backup/copy_set.h"

namespace {

class CopyFoldersTest : public BackupTest {};

// The copy uses up the cover note: its text ends the marker line and the file is gone from the
// data folder afterwards. An empty source file is left out of the copy, and a copied file keeps
// the modification time of its source.
TEST_F(CopyFoldersTest, ACopyHoldsTheSetWithItsDatesAndAMarkerEndingTheSeries) {
    WriteBytes(Data / kCoverNoteFile, "DATA D:14.12.26 Čas:09:05:03 Obd:12 Rok:2026\r\n"_cp);
    CopyNow();
    fs::path copy = CopyRootHost() / "kopie.001";
    ASSERT_TRUE(fs::is_directory(copy)) << ::testing::PrintToString(Log.Log);
    for (const char* name : {"sk03.dta", "sk01h.dta", "sk01r.dta", "sk02.dta", "ucall.001", "master.dta", "protokol.dta"})
        EXPECT_TRUE(SameBytes(ReadBytes(copy / name), ReadBytes(Data / name))) << name;
    EXPECT_FALSE(fs::exists(copy / "empty.dta"));
    EXPECT_EQ(MtimeNs(copy / "sk03.dta"), MtimeNs(Data / "sk03.dta"));
    std::string marker = ReadBytes(copy / kMarkerName);
    // The first four characters are the series number, which the test does not fix. " P " flags
    // the volume that closes a series, here the first and last at once.
    EXPECT_EQ(marker.substr(4), " P ORVENA | DATA D:14.12.26 Čas:09:05:03 Obd:12 Rok:2026\r\n"_cp);
    EXPECT_FALSE(fs::exists(Data / kCoverNoteFile));
    EXPECT_EQ(ReadBytes(CopyRootHost() / "CISLO.TXT"), "001\r\n");
    EXPECT_EQ(Key("COPYOK"), "");
    EXPECT_TRUE(Protocolled("Kopie číslo 001 je OK"_cp));
}

// CISLO.TXT holds the number of the last copy, so 007 leads to kopie.008 and 020 wraps to
// kopie.001. 2147483647 is the largest int, where adding one before the range check would
// overflow, and 99999999999 does not fit an int at all.
TEST_F(CopyFoldersTest, TheNumberGoesRoundTheTwentySlots) {
    struct Case {
        const char* Cislo;  // nullptr: no CISLO.TXT
        const char* Next;
    };
    // Anything but a number of a slot counts as 0: no copy lands outside the ring.
    for (const Case& c : std::vector<Case>{{nullptr, "001"},
                                           {"007\r\n", "008"},
                                           {"020\r\n", "001"},
                                           {"", "001"},
                                           {"2147483647\r\n", "001"},
                                           {"99999999999\r\n", "001"},
                                           {"-5\r\n", "001"},
                                           {"021\r\n", "001"},
                                           {"7x\r\n", "001"}}) {
        SCOPED_TRACE(c.Cislo ? c.Cislo : "none");
        // Without a fresh root the case with no CISLO.TXT could find a counter from an earlier
        // run, and the count of folders below would include older slots.
        fs::remove_all(CopyRootHost());
        fs::create_directories(CopyRootHost() / ("kopie." + std::string(c.Next)));
        // The slot that is due already holds a file foreign to the set, so a copy laid over the
        // old folder instead of replacing it would leave old.dta behind.
        WriteBytes(CopyRootHost() / ("kopie." + std::string(c.Next)) / "old.dta", "old copy");
        if (c.Cislo) WriteBytes(CopyRootHost() / "CISLO.TXT", c.Cislo);
        CopyNow();
        fs::path slot = CopyRootHost() / ("kopie." + std::string(c.Next));
        EXPECT_FALSE(fs::exists(slot / "old.dta"));
        EXPECT_TRUE(fs::exists(slot / "sk03.dta"));
        EXPECT_EQ(ReadBytes(CopyRootHost() / "CISLO.TXT"), std::string(c.Next) + "\r\n");
        int folders = 0;
        for (const auto& entry : fs::directory_iterator(CopyRootHost())) folders += entry.is_directory();
        EXPECT_EQ(folders, 1);  // no temporary left
    }
}

// A full ring made in the order of slots 8 .. 20, 1 .. 7 (7 the newest, 8 the oldest): whatever
// became of CISLO.TXT, the next copy replaces the oldest one, never the newest.
TEST_F(CopyFoldersTest, TheRingWithoutItsCounterReplacesItsOldestCopy) {
    struct Case {
        const char* What;
        const char* Cislo;  // nullptr: no CISLO.TXT
    };
    // Slot 8 is due in every case. A counter of 006 would by itself pick slot 7, the newest copy,
    // and 005 would pick slot 6, so in a full ring the age of the copies has to outweigh the
    // counter.
    for (const Case& c : std::vector<Case>{{"as the last copy left it", "007\r\n"},
                                           {"its last number lost in a power cut", "006\r\n"},
                                           {"the last two numbers lost", "005\r\n"},
                                           {"lost", nullptr},
                                           {"damaged", "7x\r\n"}}) {
        SCOPED_TRACE(c.What);
        fs::remove_all(CopyRootHost());
        for (int k = 0; k < kCopySlots; ++k) {
            // k counts from the oldest copy: k = 0 gives slot 8, k = 12 gives 20, k = 13 wraps to
            // 1 and k = 19 gives 7.
            fs::path slot = CopyRootHost() / CopyFolderName((7 + k) % kCopySlots + 1);
            fs::create_directories(slot);
            WriteBytes(slot / "sk03.dta", "old copy");
            WriteBytes(slot / kMarkerName, "0042 P ORVENA\r\n");
            // The time is set after the marker is written, since writing would reset it. The
            // markers stand an hour apart, which makes the order of age plain whatever the speed
            // of this loop.
            SetMtime(slot / kMarkerName, 1700000000 + 3600 * k);
        }
        if (c.Cislo) WriteBytes(CopyRootHost() / "CISLO.TXT", c.Cislo);
        CopyNow();
        EXPECT_EQ(ReadBytes(CopyRootHost() / "kopie.007" / "sk03.dta"), "old copy");
        EXPECT_EQ(ReadBytes(CopyRootHost() / "kopie.008" / "sk03.dta"), ReadBytes(Data / "sk03.dta"));
        EXPECT_EQ(ReadBytes(CopyRootHost() / "CISLO.TXT"), "008\r\n");
    }
}

TEST_F(CopyFoldersTest, AFullDiskLeavesTheOldSlotAndNoTemporary) {
    fs::create_directories(CopyRootHost() / "kopie.005");
    WriteBytes(CopyRootHost() / "CISLO.TXT", "004\r\n");
    WriteBytes(CopyRootHost() / "kopie.005" / "sk03.dta", "the old copy");
    // Written before the limit applies, as this file is itself larger than the 150000 bytes
    // allowed inside the block.
    WriteBytes(Data / "sk04.dta", std::string(200000, 'B'));
    {
        tFileSizeLimit full(150000);
        CopyNow();
    }
    EXPECT_TRUE(Logged("warning: Na disku došlo místo, kopie nevznikla"_cp));
    // The old slot and the counter stay as they were, so the next attempt aims at slot 5 again.
    EXPECT_EQ(ReadBytes(CopyRootHost() / "kopie.005" / "sk03.dta"), "the old copy");
    EXPECT_EQ(ReadBytes(CopyRootHost() / "CISLO.TXT"), "004\r\n");
    for (const auto& entry : fs::directory_iterator(CopyRootHost()))
        EXPECT_TRUE(entry.path().filename() == "kopie.005" || entry.path().filename() == "CISLO.TXT") << entry.path();
}

TEST_F(CopyFoldersTest, APackedCopyHoldsOneTestedArchiveAndTheMarker) {
    CopyNow(true);
    fs::path copy = CopyRootHost() / "kopie.001";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(copy)) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kMarkerName, kArchiveName}));
    EXPECT_TRUE(ArchiveTestsGood((copy / kArchiveName).string()));
    std::vector<tArchiveMember> members;
    ASSERT_TRUE(ListArchive((copy / kArchiveName).string(), members));
    // The same seven files that the unpacked copy holds in the first test.
    EXPECT_EQ(members.size(), 7u);
    EXPECT_EQ(Key("COPYOK"), "");
}

TEST_F(CopyFoldersTest, AFailingArchiverLeavesTheCopyUnpackedAndSaysSo) {
    Settings("ArchiverPath=/bin/false\n");
    // Set beforehand so that a key left alone can be told from one cleared: a good copy blanks
    // COPYOK, a failed packing keeps the "A" although the files themselves were copied.
    SetKey("COPYOK", "A");
    CopyNow(true);
    EXPECT_TRUE(Logged("warning: Komprese skončila chybou"_cp));
    EXPECT_TRUE(fs::exists(CopyRootHost() / "kopie.001" / "sk03.dta"));
    EXPECT_EQ(Key("COPYOK"), "A");
}

TEST_F(CopyFoldersTest, TheSetOfAListFileKeepsItsOrderOnceEachAndRefusesBadCodes) {
    fs::create_directories(Root / "PROG" / "2");
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    // Dropped after prog.adr is written, so that the list file is looked for in the folder named
    // there.
    ResetFolderCaches();
    WriteBytes(Root / "PROG" / "2" / "SKC.bck", "sk01*.dta\r\nsk0*.dta\r\n");
    std::optional<std::vector<std::string>> names = CopySetNames("SKC");
    ASSERT_TRUE(names);
    // The second pattern matches sk01h.dta and sk01r.dta again, but they keep the place the first
    // pattern gave them and are not repeated.
    EXPECT_EQ(*names, (std::vector<std::string>{"sk01h.dta", "sk01r.dta", "sk02.dta", "sk03.dta"}));
    EXPECT_FALSE(CopySetNames("XYZ"));
    EXPECT_TRUE(Logged("warning: Chybí soubor XYZ.bck"_cp));

    // A set code becomes part of file and folder names, so an empty one, a path step, a space,
    // nine characters or small letters are refused.
    for (const char* code : {"", "../X", "A B", "TOOLONGXX", "ab"}) EXPECT_FALSE(IsSetCode(code)) << code;
    for (const char* code : {"ORVENA", "SKC", "UZAV_2", "A1"}) EXPECT_TRUE(IsSetCode(code)) << code;
    // A bad code stops the copy before even the qz3 folder is made on the target drive.
    StartCopy("..\\x", "out", "C", false, "");
    EXPECT_FALSE(fs::exists(Copies / "qz3"));
}

TEST_F(CopyFoldersTest, MoreThanFiveThousandNamesStopTheCopy) {
    // These files alone are one over the limit, whatever else the data folder holds.
    for (int i = 0; i < 5001; ++i) WriteBytes(Data / ("f" + std::to_string(i) + ".dta"), "x");
    CopyNow();
    EXPECT_TRUE(Logged("warning: Souborů ke kopírování je víc než 5000, kopie nevznikla"_cp));
    EXPECT_FALSE(fs::exists(CopyRootHost() / "kopie.001"));
}

TEST(CopyPaths, TheDataSubpathAndTheCopyRoot) {
    EXPECT_EQ(DataSubpath("F:\\FIRMA\\DATA2024\\"), "DATA2024\\");
    EXPECT_EQ(DataSubpath("F:\\DATA\\"), "");
    EXPECT_EQ(CopyRoot('E', "DATA2024\\", "ORVENA"), "E:\\qz3\\DATA2024\\ORVENA\\");
    // The false leaves the P out, so three blanks stand between the series number and the code.
    EXPECT_EQ(MarkerLine("0042", false, "SKC", ""), "0042   SKC   ");
}

}  // namespace
