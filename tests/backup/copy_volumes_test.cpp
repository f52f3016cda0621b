// Copies on diskette volumes: a fake drive A of 1,457,664 bytes whose diskette changes at each
// prompt to the one of the number asked for, written and read back as a series.
#include "tests/backup/backup_fixture.h"

#include "backup/archiver.h"
#include "backup/copy_volumes.h"

namespace {

// With 5000 bytes kept free a diskette takes 1452664 bytes. Two take 2905328, less than the
// 3000000 of sk04.dta, so the series needs a third.
constexpr int64_t kDiskette = 1457664;

// The drive: each "Vložte do mechaniky A: disketu NNN" puts diskette NNN (a folder of its own)
// into it, or the one Swap names instead.
class tDisketteDrive : public tRecordingMessages {
public:
    // Diskette 001 is in the drive from the start, which is why a copy begins without asking for
    // it.
    void Place(fs::path root) {
        Root = std::move(root);
        Insert("001");
    }
    // The diskette changes before this returns, so the code that showed the prompt finds the new
    // one when it goes on. The number is the last three characters of the prompt; other warnings
    // are just recorded.
    void ShowWarning(const std::string& text) override {
        tRecordingMessages::ShowWarning(text);
        std::string prompt = "Vložte do mechaniky A: disketu "_cp;
        if (text.rfind(prompt, 0) != 0) return;
        std::string number = text.substr(text.size() - 3);
        Insert(Swap.count(number) ? Swap[number] : number);
    }
    // A folder that already exists keeps its files, so a diskette written during a copy can be put
    // back in for the restore.
    void Insert(const std::string& disk) {
        fs::create_directories(Root / ("disk" + disk));
        SetDriveRoot('A', (Root / ("disk" + disk)).string());
    }
    fs::path Disk(const std::string& number) const { return Root / ("disk" + number); }
    // The number asked for, mapped to the diskette that goes in instead. An entry stays in force
    // until the map is changed.
    std::map<std::string, std::string> Swap;
    int Fault = 0;  // 19 write-protected, 21 no diskette

private:
    fs::path Root;
};

class CopyVolumesTest : public BackupTest {
protected:
    void SetUp() override {
        BackupTest::SetUp();
        WriteBytes(Data / "sk04.dta", Pattern(3000000));
        Drive.Place(Root / "A");
        // Messages now go to the drive, which has to see the prompts, so the tests look for them
        // in Drive.Log and not in Log.
        SetMessageSink(&Drive);
        // Drive A is the diskette; a folder elsewhere has room enough.
        SetVolumeSpace([this](const std::string& host) -> int64_t {
            if (host.rfind((Root / "A").string(), 0) != 0) return int64_t{1} << 40;
            // A fault is reported as a negative number in place of the free space, 21 as -21.
            if (Drive.Fault) return -Drive.Fault;
            int64_t used = 0;
            for (const auto& entry : fs::directory_iterator(host)) used += static_cast<int64_t>(entry.file_size());
            return kDiskette - used;
        });
    }
    void TearDown() override {
        // The callback refers to this fixture and its Drive, and the sink is Drive itself, so both
        // are taken out before they are destroyed.
        SetVolumeSpace({});
        SetMessageSink(&Log);
        BackupTest::TearDown();
    }
    static std::string Pattern(std::size_t size) {
        std::string bytes(size, '\0');
        // Gives 0, 16, 32, 49 and so on, repeating after 2048 bytes, so pieces joined in the wrong
        // order or with a few bytes lost are likely to differ from the original.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 >> 3);
        return bytes;
    }
    // The copy's flash message of its end let go.
    void CopyTo(const std::string& drive, const std::string& folder = "", bool compress = false) {
        Ui().Wait(3500);
        StartCopy("ORVENA", "out", drive, compress, folder);
    }
    std::vector<std::string> Names(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Said(const std::string& entry) const {
        return std::find(Drive.Log.begin(), Drive.Log.end(), entry) != Drive.Log.end();
    }
    tDisketteDrive Drive;
};

TEST_F(CopyVolumesTest, ASeriesOfThreeSplitsTheLargeFileAndRestoresWhole) {
    std::map<std::string, std::string> copied;
    CopyTo("A");
    // Taken after the copy, so that whatever the copy itself changed in the data folder is already
    // counted in.
    copied = DataFiles();
    std::string pieces;
    for (const char* number : {"001", "002", "003"}) {
        std::string marker = ReadBytes(Drive.Disk(number) / (std::string("__ORVENA.") + number));
        // The check below reads characters 4 to 12: three for the flag of the last volume, six for
        // the code.
        ASSERT_GE(marker.size(), 13u) << number;
        EXPECT_EQ(marker.substr(4, 9), std::string(number) == "003" ? " P ORVENA" : "   ORVENA") << number;
        // Each piece carries the name of the whole file, and joining them in the order of the
        // volumes must give it back.
        pieces += ReadBytes(Drive.Disk(number) / "sk04.dta");
        int64_t used = 0;
        for (const auto& entry : fs::directory_iterator(Drive.Disk(number))) used += static_cast<int64_t>(entry.file_size());
        EXPECT_LE(used, kDiskette - 5000) << number;  // a volume is full with 5000 bytes left
    }
    EXPECT_FALSE(fs::exists(Drive.Disk("004")));
    EXPECT_TRUE(SameBytes(pieces, Pattern(3000000)));
    EXPECT_TRUE(Said("warning: Vložte do mechaniky A: disketu 002"_cp));
    EXPECT_FALSE(Said("warning: Vložte do mechaniky A: disketu 001"_cp));  // a caller's run

    WriteBytes(Data / "sk04.dta", "changed");
    fs::remove(Data / "sk03.dta");
    // The last diskette is left in, so the series comes back whole only if the restore has 001 put
    // in first.
    Drive.Insert("003");
    StartRestore("ORVENA", "A");
    std::map<std::string, std::string> restored = DataFiles();
    for (const auto& [name, bytes] : copied) EXPECT_TRUE(restored.count(name) && restored.at(name) == bytes) << name;
    EXPECT_TRUE(Said("message: Obnova číslo 003 je OK"_cp)) << ::testing::PrintToString(Drive.Log);
}

TEST_F(CopyVolumesTest, WrongVolumesAndMediumErrorsLeaveTheDataAsTheyWere) {
    CopyTo("A");
    fs::create_directories(Drive.Disk("900"));
    // The right name for a second volume, but with the number of a foreign series inside, so the
    // marker's content must be checked and not just its name.
    WriteBytes(Drive.Disk("900") / "__ORVENA.002", MarkerLine("9999", false, "ORVENA", "") + "\r\n");
    WriteBytes(Data / "sk04.dta", "changed");
    std::map<std::string, std::string> before = DataFiles();
    struct Case {
        const char* Name;
        std::map<std::string, std::string> Swap;
        int Fault;
        const char* Said;
        const char* Error;
    };
    std::vector<Case> cases = {
        {"out of order", {{"001", "002"}}, 0, "warning: Toto není disketa 001", "#2"},
        {"another series", {{"002", "900"}}, 0, "warning: Toto je disketa serie 9999", "#77"},
        {"no diskette", {}, 21, "warning: V mechanice není disketa", "#21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Drive.Log.clear();
        Drive.Swap = c.Swap;
        Drive.Fault = c.Fault;
        // Scripted before the restore starts, because the question appears while StartRestore is
        // still running.
        Ui().ExpectTop("fDotaz").Click("Button2");
        StartRestore("ORVENA", "A");
        EXPECT_TRUE(Said(Utf8ToCp1250(c.Said))) << ::testing::PrintToString(Drive.Log);
        EXPECT_TRUE(Said("warning: V disketové mechanice došlo k chybě "_cp + c.Error)) << ::testing::PrintToString(Drive.Log);
        // In the second case volume 001 was accepted before 002 was refused, and still nothing in
        // the data folder has changed.
        EXPECT_EQ(DataFiles(), before);
    }
    Drive.Swap.clear();
    Drive.Fault = 19;
    Drive.Log.clear();
    Ui().ExpectTop("fDotaz").Click("Button2");
    // Called directly and not through CopyTo, whose wait is meant for the message that ends a
    // successful copy.
    StartCopy("ORVENA", "out", "A", false, "");
    EXPECT_TRUE(Said("warning: Disketa má zablokován zápis"_cp));
    EXPECT_TRUE(Said("warning: V disketové mechanice došlo k chybě #19"_cp));
}

// A series refused for what it holds says so once: no diskette error follows its own words.
TEST_F(CopyVolumesTest, ARefusedSeriesIsSaidOnce) {
    CopyTo("A");
    // A file that does not belong to the series, found on its second volume after the first has
    // passed.
    WriteBytes(Drive.Disk("002") / "=sk03.dta", "evil");
    WriteBytes(Data / "sk04.dta", "changed");
    std::map<std::string, std::string> before = DataFiles();
    Drive.Log.clear();
    StartRestore("ORVENA", "A");
    EXPECT_TRUE(Said("warning: Kopie je poškozená =sk03.dta"_cp)) << ::testing::PrintToString(Drive.Log);
    for (const std::string& said : Drive.Log)
        EXPECT_EQ(said.find("V disketové mechanice"_cp), std::string::npos) << said;
    EXPECT_EQ(DataFiles(), before);
}

TEST_F(CopyVolumesTest, AFolderTakesASeriesOnlyWhileEmpty) {
    fs::create_directories(Copies / "VOL");
    CopyTo("C", "\\VOL\\");
    // The folder reports 1 TiB free, so the whole set fits into volume 001, which is therefore
    // also the last.
    EXPECT_EQ(ReadBytes(Copies / "VOL" / "__ORVENA.001").substr(4, 9), " P ORVENA");
    EXPECT_TRUE(SameBytes(ReadBytes(Copies / "VOL" / "sk04.dta"), Pattern(3000000)));
    StartCopy("ORVENA", "out", "C", false, "\\VOL\\");
    EXPECT_TRUE(Said("warning: Složka C:\\VOL\\ není prázdná, kopie nevznikla"_cp));
}

TEST_F(CopyVolumesTest, APackedSeriesCarriesOneArchiveAndRestoresWhole) {
    WriteBytes(Data / "sk04.dta", Pattern(1000) + std::string(3000000, 'z'));  // packs onto one diskette
    fs::create_directories(Data / "kopie.wrk.Xq3a1Z");  // left by a packed copy cut off
    WriteBytes(Data / "kopie.wrk.Xq3a1Z" / kArchiveName, "half an archive");
    CopyTo("A", "", true);
    std::map<std::string, std::string> copied = DataFiles();
    EXPECT_EQ(Names(Drive.Disk("001")), (std::vector<std::string>{"__ORVENA.001", kArchiveName}));
    EXPECT_EQ(ReadBytes(Drive.Disk("001") / "__ORVENA.001").substr(4, 9), " P ORVENA");
    EXPECT_EQ(Key("COPYOK"), "");
    // Neither the leftover folder nor a working folder of this copy may remain among the data.
    for (const auto& entry : fs::directory_iterator(Data)) EXPECT_FALSE(entry.is_directory()) << entry.path();

    WriteBytes(Data / "sk04.dta", "changed");
    fs::remove(Data / "sk03.dta");
    StartRestore("ORVENA", "A");
    std::map<std::string, std::string> restored = DataFiles();
    for (const auto& [name, bytes] : copied) EXPECT_TRUE(restored.count(name) && restored.at(name) == bytes) << name;
}

TEST_F(CopyVolumesTest, AFailingArchiverLeavesTheSeriesUnpackedAndSaysSo) {
    Settings("ArchiverPath=/bin/false\n");
    SetKey("COPYOK", "A");
    fs::create_directories(Copies / "VOL");
    CopyTo("C", "\\VOL\\", true);
    EXPECT_TRUE(Said("warning: Komprese skončila chybou"_cp));
    // With packing failed the large file lies there whole and no archive is left beside it, while
    // COPYOK keeps its value.
    EXPECT_TRUE(SameBytes(ReadBytes(Copies / "VOL" / "sk04.dta"), Pattern(3000000)));
    EXPECT_FALSE(fs::exists(Copies / "VOL" / kArchiveName));
    EXPECT_EQ(Key("COPYOK"), "A");
}

}  // namespace
