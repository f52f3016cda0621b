// A copy and a restore killed at each of their steps: a new process finds the old copy or the
// new one in the slot, and the data folder as it was or restored whole, never a mixture, and no
// work folder of the killed restore.
#include "tests/backup/backup_fixture.h"

#include "runtime/file_switch.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"

namespace {

using tPoint = std::pair<tSwitchPoint, int>;

void KillAt(tPoint point) {
    SetFileSwitchHook([point](tSwitchPoint at, int index) {
        if (at == point.first && index == point.second) ::_exit(kCrashedExit);
    });
}

class BackupCrashTest : public BackupTest {
protected:
    // The folder the restore kept the data files it replaced in, or '' when none.
    fs::path KeptFolder() const {
        for (const auto& entry : fs::directory_iterator(Root))
            if (entry.path().filename().string().rfind("pred_obnovou.", 0) == 0) return entry.path();
        return {};
    }
    // A copy made, then the data changed since: sk03.dta rewritten, sk99.dta new, the key moved
    // on. The data files as the copy holds them.
    std::map<std::string, std::string> CopyThenChange(bool packed) {
        SetKey("SK03", "00004");
        CopyNow(packed);
        std::map<std::string, std::string> restored = DataFiles();
        WriteBytes(Data / "sk03.dta", std::string(360, 'N'));
        WriteBytes(Data / "sk99.dta", "new since the copy");
        SetKey("SK03", "00005");
        return restored;
    }
};

TEST_F(BackupCrashTest, ACopyKilledAtEachStepLeavesTheOldSlotOrTheNew) {
    fs::create_directories(CopyRootHost() / "kopie.002");
    WriteBytes(CopyRootHost() / "kopie.002" / kMarkerName, MarkerLine("0001", true, "ORVENA", "") + "\r\n");
    WriteBytes(CopyRootHost() / "kopie.002" / "sk03.dta", "old copy");
    WriteBytes(CopyRootHost() / "CISLO.TXT", "001\r\n");
    std::map<std::string, std::string> oldSlot = FolderFiles(CopyRootHost() / "kopie.002");
    for (int step : {kCopyFilled, kCopySwapped, kCopyBeforeNumber}) {
        SCOPED_TRACE(step);
        pid_t pid = StartWorkstation("02", [&] {
            KillAt({tSwitchPoint::RunStep, step});
            StartCopy("ORVENA", "out", "C", false, "");
        });
        ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
        RecoverCopyRoot("C:\\qz3\\ORVENA\\");
        std::map<std::string, std::string> slot = FolderFiles(CopyRootHost() / "kopie.002");
        if (step == kCopyFilled) {
            EXPECT_EQ(slot, oldSlot);
        } else {
            EXPECT_EQ(slot.at("sk03.dta"), ReadBytes(Data / "sk03.dta"));
            EXPECT_EQ(slot.at(kMarkerName).substr(4, 9), " P ORVENA");
        }
        int entries = 0;
        for (const auto& entry : fs::directory_iterator(CopyRootHost())) entries += entry.is_directory();
        EXPECT_EQ(entries, 1);  // the slot alone: no temporary, no old copy left
        EXPECT_EQ(ReadBytes(CopyRootHost() / "CISLO.TXT"), "001\r\n");
        fs::remove_all(CopyRootHost() / "kopie.002");
        fs::create_directories(CopyRootHost() / "kopie.002");
        for (const auto& [name, bytes] : oldSlot) WriteBytes(CopyRootHost() / "kopie.002" / name, bytes);
    }
}

TEST_F(BackupCrashTest, ARestoreKilledAtEachStepLeavesTheDataOrTheCopy) {
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        fs::remove_all(Copies / "qz3");
        std::map<std::string, std::string> restored = CopyThenChange(packed);
        std::map<std::string, std::string> changed = DataFiles();
        std::map<std::string, std::string> fixture = FolderFiles(Data);

        std::vector<tPoint> points = {{tSwitchPoint::RunStep, kRestoreStaged}, {tSwitchPoint::RunStep, kRestoreKept},
                                      {tSwitchPoint::Staged, 0}, {tSwitchPoint::Committed, 0}, {tSwitchPoint::TailDone, 0}};
        if (packed) points.push_back({tSwitchPoint::RunStep, kRestoreUnpacked});
        for (int rename = 0; rename < 7; ++rename) points.push_back({tSwitchPoint::Renamed, rename});
        for (const tPoint& point : points) {
            SCOPED_TRACE(static_cast<int>(point.first) * 100 + point.second);
            pid_t pid = StartWorkstation("02", [&] {
                KillAt(point);
                tRestorePlan plan;
                return VerifyCopyFolder((CopyRootHost() / "kopie.001").string(), "ORVENA", plan) &&
                       RestoreVerifiedCopy(plan);
            });
            ASSERT_EQ(ExitStatusOf(pid), kCrashedExit);
            RecoverInterruptedRestore();
            WaitForBackgroundReleases();  // the recovery's, before the next fork
            std::map<std::string, std::string> now = DataFiles();
            bool committed = point.first != tSwitchPoint::RunStep && point.first != tSwitchPoint::Staged;
            EXPECT_EQ(now, committed ? restored : changed);
            EXPECT_EQ(Key("SK03"), committed ? "00004" : "00005");
            EXPECT_EQ(Key("KOPW"), "");
            if (committed) {
                // The workstation's own clock names it.
                fs::path kept;
                for (const auto& entry : fs::directory_iterator(Root))
                    if (entry.path().filename().string().rfind("pred_obnovou.", 0) == 0) kept = entry.path();
                EXPECT_EQ(ReadBytes(kept / "sk03.dta"), changed.at("sk03.dta"));
                EXPECT_EQ(ReadBytes(kept / "sk99.dta"), "new since the copy");
            }
            for (const auto& entry : fs::directory_iterator(Root)) {
                std::string name = entry.path().filename().string();
                EXPECT_NE(name.rfind("obnova.", 0), 0u) << "the work folder of the killed restore, after the recovery";
                if (name.rfind("pred_obnovou.", 0) == 0) fs::remove_all(entry.path());
            }
            RestoreFolder(Data, fixture);
        }
        RestoreFolder(Data, fixture);
        fs::remove(Data / "sk99.dta");
        WriteBytes(Data / "sk03.dta", restored.at("sk03.dta"));
    }
}

// A restore cut by a power cut before each of its syncs: after the recovery, in a process of its
// own, the data are as they were or restored whole, and a restore that took effect kept the
// files it replaced. The recovery after the first cut that leaves the commit record is cut at
// each of its own syncs too.
TEST_F(BackupCrashTest, ARestoreCutByAPowerCutLeavesTheDataOrTheCopy) {
    int trials = 0;
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed);
        std::map<std::string, std::string> restored = CopyThenChange(packed);
        std::map<std::string, std::string> changed = DataFiles();
        auto restore = [&](int cut) {
            return RunWithPowerCut("02", {{Root}, cut, {}, {}}, [&] {
                tRestorePlan plan;
                return VerifyCopyFolder((CopyRootHost() / "kopie.001").string(), "ORVENA", plan) &&
                       RestoreVerifiedCopy(plan);
            });
        };
        auto recovery = [&](int cut) { return RunWithPowerCut("02", {{Root}, cut, {}, {}}, RecoverInterruptedRestore); };
        auto judged = [&](int) {
            ASSERT_EQ(ExitStatusOf(StartWorkstation("02", RecoverInterruptedRestore)), 0);
            std::map<std::string, std::string> now = DataFiles();
            bool restoredNow = now == restored;
            EXPECT_EQ(Key("SK03"), restoredNow ? "00004" : "00005");
            EXPECT_EQ(Key("KOPW"), "");
            if (!restoredNow) {
                EXPECT_EQ(now, changed);
                return;
            }
            ASSERT_FALSE(KeptFolder().empty());
            EXPECT_EQ(ReadBytes(KeptFolder() / "sk03.dta"), changed.at("sk03.dta"));
            EXPECT_EQ(ReadBytes(KeptFolder() / "sk99.dta"), "new since the copy");
        };
        bool recoveriesCut = false;
        trials += SweepPowerCuts(Root, {}, restore, [&](int cut) {
            if (!recoveriesCut && fs::exists(Data / ("~" + std::string(kRestoreSwitch) + ".swr"))) {
                recoveriesCut = true;
                trials += SweepPowerCuts(Root, {}, recovery, judged);
            }
            judged(cut);
        });
        EXPECT_TRUE(recoveriesCut);
        fs::remove(Data / "sk99.dta");
        WriteBytes(Data / "sk03.dta", restored.at("sk03.dta"));
        fs::remove_all(Copies / "qz3");
    }
    RecordProperty("trials", trials);
}

// The waiting cover note moves from the data folder into the marker of the new copy: a packed
// copy into the ring of a drive that had no copy root yet, or a series of one volume into an empty
// folder. A copy cut by a power cut before each of its syncs or after its end, with nothing or the
// data folder's names written back early, leaves the note in the data folder or in a copy's
// marker, and the next start finds no work folder.
TEST_F(BackupCrashTest, APowerCutKeepsTheCoverNoteInTheDataOrInTheCopy) {
    const std::string note = "DATA D:14.12.2026 a note for the copy";
    WriteBytes(Data / kCoverNoteFile, note + "\r\n");
    fs::path kept;
    std::string volumes;
    auto copy = [&](int cut) {
        return RunWithPowerCut("02", {{Root}, cut, kept, {}}, [&] {
            SetClock(&Ui().Clock);  // the flash of the copy's end goes on the front end's clock
            Ui().Wait(3500);
            StartCopy("ORVENA", "out", "C", volumes.empty(), volumes);
        });
    };
    bool copied = false;
    auto judged = [&](int) {
        ASSERT_EQ(ExitStatusOf(StartWorkstation("02", [] { RecoverCopyRoot("C:\\qz3\\ORVENA\\"); })), 0);
        bool waiting = fs::exists(Data / kCoverNoteFile) && ReadBytes(Data / kCoverNoteFile) == note + "\r\n";
        bool inCopy = false;
        for (const auto& entry : fs::recursive_directory_iterator(Copies)) {
            std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("kopie.tmp.", 0), std::string::npos) << entry.path();
            inCopy = inCopy || (name.rfind("__ORVENA", 0) == 0 && ReadBytes(entry.path()).find(note) != std::string::npos);
        }
        copied = copied || inCopy;
        EXPECT_TRUE(waiting || inCopy);
    };
    int trials = 0;
    for (const std::string& folder : {std::string(), std::string("\\VOL\\")})
        for (const fs::path& early : {fs::path(), Data}) {
            SCOPED_TRACE(folder + " " + early.string());
            volumes = folder;
            kept = early;
            if (!folder.empty()) fs::create_directories(Copies / "VOL");  // a folder takes a series while empty
            copied = false;
            trials += SweepPowerCuts(Root, {}, copy, judged);
            EXPECT_TRUE(copied);
        }
    RecordProperty("trials", trials);
}

}  // namespace
