// The power-cut model itself: after the cut the folder holds what the syncs made durable, and
// nothing that was only written.
#include "tests/runtime/power_cut.h"

#include <fcntl.h>

namespace {

class PowerCutTest : public RuntimeTest {
protected:
    // old.dta and kept.dta durable before the run; the run rewrites both in place, creates
    // new.dta and replaces kept.dta's name with a renamed file, syncing as each case asks.
    int RunCase(const std::vector<std::string>& syncs, int cutAt, const fs::path& keepLatest = {}) {
        for (const auto& entry : fs::directory_iterator(Data)) fs::remove_all(entry.path());
        WriteBytes(Data / "old.dta", "old");
        WriteBytes(Data / "kept.dta", "kept");
        return RunWithPowerCut("01", {{Root}, cutAt, keepLatest, {}}, [&] {
            auto write = [](const std::string& name, const std::string& bytes) {
                tHostFile file;
                if (file.Open("D:\\DATA\\" + name, O_RDWR | O_CREAT) != 0) return false;
                return file.WriteAt(bytes.data(), bytes.size(), 0) == 0;
            };
            bool ok = write("old.dta", "OLD") && write("new.dta", "new") && write("kept.dta", "KEPT") &&
                      write("swap.dta", "swap");
            ::rename((Data / "swap.dta").c_str(), (Data / "kept.dta").c_str());
            for (const std::string& sync : syncs) {
                if (sync == "folder") ok = ok && SyncHostFolder(Data.string()) == 0;
                else if (sync == "all") ok = ok && SyncHostFileSystem(::open(Data.c_str(), O_RDONLY), Data) == 0;
                else ok = ok && SyncHostFile((Data / sync).string()) == 0;
            }
            return ok;
        });
    }
    std::string Found(const std::string& name) {
        return fs::exists(Data / name) ? ReadBytes(Data / name) : std::string("(none)");
    }
};

TEST_F(PowerCutTest, TheFolderHoldsWhatTheSyncsMadeDurable) {
    struct Case {
        std::vector<std::string> Syncs;
        int CutAt;
        std::string Old, New, Kept;
    };
    std::vector<Case> cases = {
        {{}, 0, "old", "(none)", "kept"},                                // nothing synced
        {{"old.dta", "new.dta"}, 0, "OLD", "(none)", "kept"},            // a new name needs its folder
        {{"new.dta", "folder"}, 0, "old", "new", ""},                    // the renamed file's content never synced
        {{"new.dta", "kept.dta", "folder"}, 3, "old", "(none)", "kept"},  // cut before the folder's sync
        {{"kept.dta", "folder", "old.dta"}, 0, "OLD", "", "swap"},
        {{"all"}, 0, "OLD", "new", "swap"},
        {{"old.dta", "all"}, 2, "OLD", "(none)", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Syncs) + " cut at " + std::to_string(c.CutAt));
        EXPECT_EQ(RunCase(c.Syncs, c.CutAt), c.CutAt == 0 ? kCutAtEnd : kCutAtSync);
        EXPECT_EQ(Found("old.dta"), c.Old);
        EXPECT_EQ(Found("new.dta"), c.New);
        EXPECT_EQ(Found("kept.dta"), c.Kept);
        EXPECT_EQ(Found("swap.dta"), "(none)");
        EXPECT_EQ(ReadBytes(Start / "data.adr"), "D:\\DATA\\\r\n");  // the roots' other folders stay
    }
}

TEST_F(PowerCutTest, AFileWrittenBackEarlyKeepsItsLatestContent) {
    EXPECT_EQ(RunCase({}, 0, Data / "old.dta"), kCutAtEnd);
    EXPECT_EQ(Found("old.dta"), "OLD");
    EXPECT_EQ(Found("kept.dta"), "kept");  // the file the durable name still means
    EXPECT_EQ(Found("new.dta"), "(none)");
}

TEST_F(PowerCutTest, ARunThatFailsIsNoCut) {
    WriteBytes(Data / "old.dta", "old");
    EXPECT_EQ(RunWithPowerCut("01", {{Root}, 0, {}, {}}, [] { return false; }), 1);
}

}  // namespace
