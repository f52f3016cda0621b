// Both postings of generated documents killed at every point of their switch: the recovery of a
// new process leaves the data as before the posting (killed before the commit; a new posting
// then gives what an uninterrupted one gives) or as after it (killed after the commit).
#include "generated_posting_fixture.h"
#include "tests/runtime/workstations.h"

#include <sys/wait.h>

namespace {

class GeneratedPostingCrashTest : public GeneratedPostingTest {
protected:
    // The posting in a workstation of its own, the date typed; killed at the point when given.
    int Post(const std::string& waitingSet, std::optional<std::pair<tSwitchPoint, int>> crash) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            if (crash)
                SetFileSwitchHook([crash](tSwitchPoint point, int index) {
                    if (point == crash->first && index == crash->second) ::_exit(kCrashedExit);
                });
            ui.Key('A', ssCtrl).Text("20.01.24").Key(vkEnter);
            if (waitingSet == "RM") PostGeneratedDocuments("ROZP");
            else AddGeneratedIssuesToStock();
        }));
    }
    int Recover() { return ExitStatusOf(StartWorkstation("01", RecoverGeneratedPosting)); }
    // The files without the backup folders' traces: the posting in place names them by the time.
    std::map<std::string, std::string> Compared() {
        std::map<std::string, std::string> files = Files();
        files.erase("master.job");
        files["VYDEJKY"] = Job("VYDEJKY");
        return files;
    }
};

TEST_F(GeneratedPostingCrashTest, EveryPointOfBothPostings) {
    std::map<std::string, std::string> fixture = Files();
    for (const std::string waitingSet : {"PPV", "RM", "SK"}) {
        SCOPED_TRACE(waitingSet);
        Restore(fixture);
        SetJob("VYDEJKY", waitingSet);
        std::map<std::string, std::string> before = Compared();
        ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
        std::map<std::string, std::string> after = Compared();
        ASSERT_NE(after, before);
        // sk03, sk01h, sk01r and sk02 are renamed in this order.
        std::vector<std::pair<tSwitchPoint, int>> points = {{tSwitchPoint::Staged, 0},   {tSwitchPoint::Committed, 0},
                                                            {tSwitchPoint::Renamed, 0},  {tSwitchPoint::Renamed, 1},
                                                            {tSwitchPoint::Renamed, 2},  {tSwitchPoint::Renamed, 3},
                                                            {tSwitchPoint::TailDone, 0}};
        for (auto point : points) {
            SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
            Restore(fixture);
            SetJob("VYDEJKY", waitingSet);
            ASSERT_EQ(Post(waitingSet, point), kCrashedExit);
            ASSERT_EQ(Recover(), 0);
            bool committed = point.first != tSwitchPoint::Staged;
            EXPECT_EQ(Compared(), committed ? after : before);
            EXPECT_FALSE(SwitchLeftovers("PV"));
            if (!committed) {
                ASSERT_EQ(Post(waitingSet, std::nullopt), 0);
                EXPECT_EQ(Compared(), after);
            }
        }
    }
}

}  // namespace
