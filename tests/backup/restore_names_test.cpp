// Copies holding a name that would reach past the data folder, or that could not be one file of
// it, are refused whole before anything changes: a copy folder, a volume series and a packed
// copy alike.
#include "tests/backup/backup_fixture.h"

#include "backup/copy_volumes.h"
#include "tests/backup/archive_bytes.h"

namespace {

class RestoreNamesTest : public BackupTest {
protected:
    // The volume folder is a folder of drive C, with room enough before it exists.
    void SetUp() override {
        BackupTest::SetUp();
        SetVolumeSpace([](const std::string&) -> int64_t { return int64_t{1} << 40; });
    }
    void TearDown() override {
        SetVolumeSpace({});
        BackupTest::TearDown();
    }
    // Every file and folder of the test's root but the copies: the data folder, the start folder
    // and the folder above them, with the bytes of each file.
    std::map<std::string, std::string> Tree() const {
        std::map<std::string, std::string> tree;
        for (auto it = fs::recursive_directory_iterator(Root); it != fs::recursive_directory_iterator(); ++it) {
            if (it->path() == Copies) {
                it.disable_recursion_pending();
                continue;
            }
            std::string name = fs::relative(it->path(), Root).string();
            tree[name] = it->is_symlink() ? "<link>" : it->is_directory() ? "<folder>" : ReadBytes(it->path());
        }
        return tree;
    }
    bool RestoreFolder(const fs::path& folder) {
        tRestorePlan plan;
        return VerifyCopyFolder(folder.string(), "ORVENA", plan) && RestoreVerifiedCopy(plan);
    }
    bool RestoreVolumeFolder() {
        tVolumeRun run;
        run.Drive = 'C';
        run.Folder = "\\VOL\\";
        run.Code = "ORVENA";
        return RestoreFromVolumes(run) == 0;
    }
};

TEST_F(RestoreNamesTest, ANameThatIsNoPlainFileOfTheDataFolderRefusesTheWholeCopy) {
    WriteBytes(Start / "JMENA.tab", "the users");
    CopyNow();
    fs::path folder = CopyRootHost() / "kopie.001";
    CopyNow(true);
    fs::path packed = CopyRootHost() / "kopie.002";
    Ui().Wait(3500);  // the flash message of the copy's end let go
    StartCopy("ORVENA", "out", "C", false, "\\VOL\\");
    fs::path volume = Copies / "VOL";
    ASSERT_TRUE(fs::exists(volume / "__ORVENA.001")) << ::testing::PrintToString(Log.Log);
    std::string archive = ReadBytes(packed / kArchiveName);
    std::map<std::string, std::string> set;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != kMarkerName) set[entry.path().filename().string()] = ReadBytes(entry.path());
    std::map<std::string, std::string> before = Tree();

    struct Case {
        const char* What;
        std::string Host;                // the name as the copy holds it
        std::vector<std::string> Shown;  // the names the refusal may give
    };
    const std::vector<Case> cases = {
        {"beside the data folder", "..\\evil.dta", {"..\\evil.dta"}},
        {"over the start folder's user table", "..\\start\\JMENA.tab", {"..\\start\\JMENA.tab"}},
        {"outside the installation", "..\\..\\x.dta", {"..\\..\\x.dta"}},
        {"into the current folder", "=JMENA.tab", {"=JMENA.tab"}},
        {"with a drive", "C:x.dta", {"C:x.dta"}},
        {"with a control character", "sk\x01.dta", {"sk\x01.dta"}},
        {"with a leading blank", " sk03.dta", {" sk03.dta"}},
        {"of dots alone", "...", {"..."}},
        {"equal to another regardless of case", "SK03.DTA", {"SK03.DTA", "sk03.dta"}},
        {"not in the code page", "日本.dta", {"??.dta"}},
        {"a link", "", {"sk04.dta"}},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"folder", "volume", "packed"}) {
            SCOPED_TRACE(std::string(c.What) + ", " + kind);
            Log.Log.clear();
            fs::path place = kind == std::string("folder") ? folder : kind == std::string("volume") ? volume : packed;
            bool link = c.Host.empty();
            if (link) {
                fs::create_symlink(Data / "sk03.dta", place / "sk04.dta");
            } else if (place == packed) {
                std::map<std::string, std::string> members = set;
                members[c.Host] = "evil";
                WriteBytes(packed / kArchiveName, ArchiveOf(Root, members));
            } else {
                WriteBytes(place / c.Host, "evil");
            }
            EXPECT_FALSE(place == volume ? RestoreVolumeFolder() : RestoreFolder(place));
            bool named = false;
            for (const std::string& shown : c.Shown)
                named = named || Logged("warning: Kopie je poškozená "_cp + Utf8ToCp1250(shown));
            EXPECT_TRUE(named) << ::testing::PrintToString(Log.Log);
            EXPECT_EQ(Tree(), before);
            fs::remove(place / (link ? std::string("sk04.dta") : c.Host));
            WriteBytes(packed / kArchiveName, archive);
        }
    }
    // The copies themselves restore.
    WriteBytes(Data / "sk03.dta", "changed");
    EXPECT_TRUE(RestoreFolder(folder)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(ReadBytes(Data / "sk03.dta"), set.at("sk03.dta"));
}

}  // namespace
