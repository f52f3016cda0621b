// The restore of a copy folder: the data folder becomes the copy's set whole, or stays as it was.
#include "tests/backup/backup_fixture.h"

#include "backup/archiver.h"
#include "platform/process.h"
#include "runtime/outside_names.h"
#include "tests/backup/archive_bytes.h"
#include "tests/runtime/other_holder.h"

namespace {

// Makes a copy of the data folder, changes the data and checks what a restore brings back, keeps
// or refuses. A restore has two steps: VerifyCopyFolder judges the copy and fills a tRestorePlan,
// and RestoreVerifiedCopy carries that plan out, so a refused copy never reaches the second step.
// Results are judged by comparing listings of the data folder with their bytes, the stored keys,
// and the warnings in the log.
class RestoreTest : public BackupTest {
protected:
    // The copy made now, then the data changed: one file rewritten, one deleted, one added.
    std::map<std::string, std::string> CopyThenChange(bool compress = false) {
        // Set before the copy so that it carries them. SK03 has to return as 00004, while UCDAT
        // has to end as 12, the period in the cover note, and not as the 11 stored here.
        SetKey("SK03", "00004");
        SetKey("UCDAT", "11");
        WriteBytes(Data / kCoverNoteFile, "DATA D:14.12.26 Čas:09:05:03 Obd:12 Rok:2026\r\n"_cp);
        CopyNow(compress);
        std::map<std::string, std::string> copied = DataFiles();
        // The cover note is no part of the expected result: the size check after the restore
        // leaves no room for it.
        copied.erase(kCoverNoteFile);
        WriteBytes(Data / "sk03.dta", std::string(360, 'N'));  // an item appended since
        fs::remove(Data / "sk01r.dta");
        // This name belongs to the set, so the restore has to move it out of the data folder,
        // while notes.txt below does not and has to stay.
        WriteBytes(Data / "sk99.dta", "new since the copy");
        WriteBytes(Data / "notes.txt", "not of the set");
        SetKey("SK03", "00005");
        // Keys set after the copy, which the restore must leave empty.
        SetKey("PV-ZAPIS", "A");
        SetKey("SKUZ", "A");
        return copied;
    }
    bool Restore(const std::string& number = "001") {
        tRestorePlan plan;
        if (!VerifyCopyFolder((CopyRootHost() / ("kopie." + number)).string(), "ORVENA", plan)) return false;
        return RestoreVerifiedCopy(plan);
    }
};

TEST_F(RestoreTest, TheDataBecomeTheCopyWithItsDatesAndKeys) {
    // The second pass copies the files the first restore put back, so the date of sk03.dta has to
    // survive both a plain and a packed round.
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        // Without older copies the new one is kopie.001 again, the number Restore takes by
        // default.
        fs::remove_all(Copies / "qz3");
        // Left over from the first pass it would enter the expected set, yet it is erased from the
        // restored one, and the sizes would differ.
        fs::remove(Data / "notes.txt");
        std::map<std::string, std::string> copied = CopyThenChange(compress);
        std::map<std::string, std::string> changed = DataFiles();
        // The date of the changed file, which its kept version must still carry after the restore.
        int64_t itemsDate = MtimeNs(Data / "sk03.dta");
        ASSERT_TRUE(Restore()) << ::testing::PrintToString(Log.Log);
        std::map<std::string, std::string> restored = DataFiles();
        restored.erase("notes.txt");
        EXPECT_EQ(restored.size(), copied.size());
        for (const auto& [name, bytes] : copied) EXPECT_TRUE(restored.count(name) && restored.at(name) == bytes) << name;
        EXPECT_EQ(ReadBytes(Data / "notes.txt"), "not of the set");
        EXPECT_EQ(MtimeNs(Data / "sk03.dta"), int64_t{1700000000} * 1000000000);
        EXPECT_EQ(Key("SK03"), "00004");
        EXPECT_EQ(Key("UCDAT"), "12");
        EXPECT_EQ(Key("UCROK"), "2026");
        for (const char* key : {"PV-ZAPIS", "SKUZ", "KOPW"}) EXPECT_EQ(Key(key), "") << key;
        // The files replaced or removed are kept for the user.
        fs::path kept = Root / "pred_obnovou.2612140905";
        EXPECT_EQ(ReadBytes(kept / "sk03.dta"), changed.at("sk03.dta"));
        EXPECT_EQ(ReadBytes(kept / "sk99.dta"), "new since the copy");
        EXPECT_EQ(MtimeNs(kept / "sk03.dta"), itemsDate);
        // Both passes expect the same folder name, so the second must not find the files of the
        // first. The digits read year, month, day, hour, minute: 2612140905 is 14.12.26 09:05.
        fs::remove_all(kept);
        // No folder whose name starts with "obnova." may remain. The kept folder's name starts
        // otherwise and would not match.
        for (const auto& entry : fs::directory_iterator(Root))
            EXPECT_EQ(entry.path().filename().string().rfind("obnova.", 0), std::string::npos);
    }
}

TEST_F(RestoreTest, AFullDiskWhileStagingChangesNothing) {
    // Larger than the 150000 bytes allowed below, so this file cannot be written whole during the
    // restore.
    WriteBytes(Data / "sk04.dta", std::string(200000, 'B'));
    CopyThenChange();
    // Taken after the changes: a failed restore must leave the changed data, not a mixture with
    // the copy.
    std::map<std::string, std::string> before = DataFiles();
    {
        // The limit starts after the copy is made and ends with the block, so it touches nothing
        // but the restore.
        tFileSizeLimit full(150000);
        EXPECT_FALSE(Restore());
    }
    EXPECT_TRUE(Logged("warning: Na disku došlo místo, nic nebylo změněno"_cp));
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(Key("KOPW"), "");
}

// Each copy that is not sound is refused before anything is locked or changed.
TEST_F(RestoreTest, CopiesThatAreNotSoundAreRefusedAndTheDataStay) {
    // The order gives the numbers: the packed copy becomes kopie.001 and the plain one kopie.002,
    // the name some cases expect in the warning.
    CopyNow(true);
    fs::path packed = CopyRootHost() / "kopie.001";
    CopyNow();
    fs::path plain = CopyRootHost() / "kopie.002";
    std::string archive = ReadBytes(packed / kArchiveName);
    std::string marker = ReadBytes(plain / kMarkerName);
    // The data now differ from both copies, so a restore that went ahead would show in the
    // comparison.
    WriteBytes(Data / "sk03.dta", "changed");
    std::map<std::string, std::string> before = DataFiles();

    // An archive holding the given member: packed by the archiver from a folder of its own,
    // with the stored name patched to the unsafe one of the same length.
    auto evilArchive = [&](const std::string& unsafe) {
        fs::path folder = Root / "evil";
        fs::create_directories(folder);
        // A run of x as long as the unsafe name, so that the patch shifts no byte of the archive:
        // "../x" is packed as "xxxx".
        std::string plainName(unsafe.size(), 'x');
        WriteBytes(folder / plainName, "evil");
        ASSERT_EQ(PackFiles({folder.string() + "/*"}, (Root / "evil.arj").string()), 0);
        std::string bytes = ReadBytes(Root / "evil.arj");
        // Every occurrence is replaced, as an archive may hold a name more than once.
        for (std::size_t at = bytes.find(plainName); at != std::string::npos; at = bytes.find(plainName, at + 1))
            bytes.replace(at, plainName.size(), unsafe);
        // The patched headers get matching checksums, so that the name is what gets refused and
        // not a damaged header.
        WriteBytes(packed / kArchiveName, WithHeaderChecksums(bytes));
        fs::remove_all(folder);
    };
    // Spoil damages one of the two copies. Shown is the name the warning must give, and also tells
    // which copy the case is about.
    struct Case {
        const char* Name;
        std::function<void()> Spoil;
        const char* Shown;
    };
    std::vector<Case> cases = {
        {"no marker", [&] { fs::remove(plain / kMarkerName); }, "kopie.002"},
        {"a volume not the last", [&] { WriteBytes(plain / kMarkerName, MarkerLine("0001", false, "ORVENA", "")); }, "kopie.002"},
        {"another set", [&] { WriteBytes(plain / kMarkerName, MarkerLine("0001", true, "SKC", "")); }, "kopie.002"},
        {"a symlink", [&] { fs::create_symlink("/etc/passwd", plain / "sk04.dta"); }, "sk04.dta"},
        {"a folder", [&] { fs::create_directories(plain / "DOKLADY"); }, "DOKLADY"},
        {"a truncated archive", [&] { WriteBytes(packed / kArchiveName, archive.substr(0, archive.size() / 2)); }, kArchiveName},
        {"a member ../x", [&] { evilArchive("../x"); }, "../x"},
        {"a member /etc/x", [&] { evilArchive("/etc/xy"); }, "/etc/xy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Several cases expect the same kopie.002 warning, so one left from an earlier case could
        // pass for this one.
        Log.Log.clear();
        c.Spoil();
        // The archive's own name and member names starting with a dot or a slash mean the packed
        // copy, any other name the plain one.
        bool isPacked = std::string(c.Shown) == kArchiveName || c.Shown[0] == '.' || c.Shown[0] == '/';
        tRestorePlan plan;
        EXPECT_FALSE(VerifyCopyFolder((isPacked ? packed : plain).string(), "ORVENA", plan));
        EXPECT_TRUE(Logged("warning: Kopie je poškozená "_cp + c.Shown)) << ::testing::PrintToString(Log.Log);
        EXPECT_EQ(DataFiles(), before);
        // Everything is put back whichever case ran, since removing a missing file does no harm.
        // For the symlink only the link goes, not its target.
        WriteBytes(packed / kArchiveName, archive);
        WriteBytes(plain / kMarkerName, marker);
        fs::remove(plain / "sk04.dta");
        fs::remove_all(plain / "DOKLADY");
    }
}

// A set of every file carries the tables of the workstations of its day, in any letter case; the
// restore keeps the running installation's own and removes none of them.
TEST_F(RestoreTest, TheLiveTablesOfTheRunningWorkstationsStay) {
    fs::create_directories(Root / "PROG" / "2");
    WriteBytes(Start / "prog.adr", "D:\\PROG\\\r\n");
    // The folder addresses are cached, so the prog.adr just written would otherwise not be read.
    ResetFolderCaches();
    WriteBytes(Root / "PROG" / "2" / "VSE.bck", "*.*\r\n");
    WriteBytes(Root / "PROG" / "2" / "VSE.del", "*.*\r\n");
    WriteBytes(Data / "UZIVATEL.tab", std::string(200, '\0'));
    WriteBytes(Data / "FOT.ses", std::string(4, '\0'));
    Ui().Wait(3500);
    StartCopy("VSE", "out", "C", false, "");
    fs::path copy = Copies / "qz3" / "VSE" / "kopie.001";
    // The host tells letter case apart, so the copy's own tables go first and only the oddly cased
    // names remain in it.
    for (const char* table : {"FOT.tab", "FOT.ses", "UZIVATEL.tab"}) fs::remove(copy / table);
    for (const char* table : {"fot.TAB", "Fot.Ses", "uzivatel.TAB"}) WriteBytes(copy / table, "damaged");
    std::string sessions = ReadBytes(Data / "UZIVATEL.tab"), workstations = ReadBytes(Data / "FOT.ses");

    tRestorePlan plan;
    ASSERT_TRUE(VerifyCopyFolder(copy.string(), "VSE", plan) && RestoreVerifiedCopy(plan)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Data / "UZIVATEL.tab"), sessions);
    EXPECT_EQ(ReadBytes(Data / "FOT.ses"), workstations);
    EXPECT_TRUE(fs::exists(Data / "FOT.tab"));
    EXPECT_NE(ReadBytes(Data / "FOT.tab"), "damaged");
    // A table restored under another case would stand beside the live one, as fot.TAB next to
    // FOT.tab. Only the three exact names may pass as live tables.
    for (const auto& entry : fs::directory_iterator(Data)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "FOT.tab" || name == "FOT.ses" || name == "UZIVATEL.tab" || !LiveTableName(name)) << name;
    }
}

TEST_F(RestoreTest, AfterARestoreAnItemAppendedBeforeTheCopyIsFound) {
    // The last 60 bytes are the appended item, counted by the key 00001. Both are taken away after
    // the copy and have to come back together.
    WriteBytes(Data / "sk03.dta", std::string(300, 'I') + std::string(60, 'A'));
    SetKey("SK03", "00001");
    CopyNow();
    WriteBytes(Data / "sk03.dta", std::string(300, 'I'));
    SetKey("SK03", "");
    ASSERT_TRUE(Restore());
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), std::string(300, 'I') + std::string(60, 'A'));
    EXPECT_EQ(Key("SK03"), "00001");  // the search reads the unsorted tail again
}

}  // namespace
