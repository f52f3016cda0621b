// The norm listing's sheets and the norm archive killed at every step of their replacement: a
// new process, recovering first as the next reader or run does, finds the old pair or the new
// one, never a mixture.
#include "tests/production/norm_sheets_fixture.h"

#include "runtime/file_switch.h"
#include "production/norm_archive.h"
#include "runtime/locks.h"
#include "tests/runtime/workstations.h"

namespace {

using tPoint = std::pair<tSwitchPoint, int>;

const std::vector<tPoint>& SwitchPoints() {
    static const std::vector<tPoint> points = {{tSwitchPoint::Staged, 0},  {tSwitchPoint::Committed, 0},
                                               {tSwitchPoint::Renamed, 0}, {tSwitchPoint::Renamed, 1},
                                               {tSwitchPoint::TailDone, 0}};
    return points;
}

void KillAt(tPoint point) {
    SetFileSwitchHook([point](tSwitchPoint at, int index) {
        if (at == point.first && index == point.second) ::_exit(kCrashedExit);
    });
}

class ListingCrashTest : public tNormSheetTest {
protected:
    std::map<std::string, std::string> Files(std::initializer_list<const char*> names) const {
        std::map<std::string, std::string> files;
        for (const char* name : names) files[name] = ReadBytes(name);
        return files;
    }
    void Restore(const std::map<std::string, std::string>& files) {
        for (const auto& [name, bytes] : files) WriteBytes(name, bytes);
    }
};

TEST_F(ListingCrashTest, TheSheetsOfAKilledListingAreTheOldOnesOrTheNew) {
    auto sheets = [this] { return Files({"ml01h.dta", "ml01r.dta"}); };
    std::map<std::string, std::string> before = sheets();
    std::string job = ReadBytes("master.job");
    ListBread();
    ASSERT_TRUE(ui->ScriptDone());
    std::map<std::string, std::string> after = sheets();
    ASSERT_NE(after, before);

    for (tPoint point : SwitchPoints()) {
        SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
        Restore(before);
        WriteBytes("master.job", job);
        int status = ExitStatusOf(StartWorkstation("02", [&] {
            SetClock(&ui->Clock);  // the script's events run on the front end's clock
            KillAt(point);
            ListBread();
        }));
        ASSERT_EQ(status, kCrashedExit);
        tPairFile<tMaterialSheetHeader> recovered;  // a reader finishes or removes what was left
        recovered.Release();
        EXPECT_FALSE(SwitchLeftovers(PairOf(tPairKind::MaterialSheets).SwitchName));
        bool committed = point.first != tSwitchPoint::Staged;
        EXPECT_EQ(sheets(), committed ? after : before);
        EXPECT_EQ(Job("SKML"), committed ? "" : "A");
    }
}

TEST_F(ListingCrashTest, TheArchiveOfAKilledComparisonIsTheOldOneOrTheNew) {
    auto archive = [this] { return Files({"rm01ho.dta", "rm01ro.dta"}); };
    CompareNormsWithArchive();
    std::map<std::string, std::string> before = archive();
    ASSERT_EQ(before.at("rm01ro.dta"), ReadBytes("rm01r.dta"));
    // A changed quantity of the rolls' flour: the run reports it and saves on "yes".
    std::string rows = ReadBytes("rm01r.dta");
    WriteBytes("rm01r.dta", rows.substr(0, rows.size() - sizeof(tNormRow)) + Bytes(std::vector{NormRow(" ", "000000001", 11)}));
    std::map<std::string, std::string> after = {{"rm01ho.dta", ReadBytes("rm01h.dta")}, {"rm01ro.dta", ReadBytes("rm01r.dta")}};

    for (tPoint point : SwitchPoints()) {
        SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
        Restore(before);
        int status = ExitStatusOf(StartWorkstation("02", [&] {
            SetClock(&ui->Clock);  // the script's events run on the front end's clock
            KillAt(point);
            Yes();
            CompareNormsWithArchive();
        }));
        ASSERT_EQ(status, kCrashedExit);
        {
            tFileLock planning(DataPath("RMxxx.DTA"), "W");
            RecoverFileSwitch(kNormArchiveSwitch);
        }
        EXPECT_FALSE(SwitchLeftovers(kNormArchiveSwitch));
        EXPECT_EQ(archive(), point.first == tSwitchPoint::Staged ? before : after);
    }
}

}  // namespace
