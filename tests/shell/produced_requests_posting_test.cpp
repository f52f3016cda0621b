// The posting of a plan evaluation's documents marks the requests of the plan produced, also
// when a crash cut it off after its commit and a new process finishes it.
#include "documents/generated_posting.h"
#include "production/request_records.h"
#include "shell/production_routines.h"
#include "tests/documents/generated_posting_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/runtime/workstations.h"

#include <optional>

namespace {

class ProducedRequestsPostingTest : public GeneratedPostingTest {
protected:
    void SetUp() override {
        GeneratedPostingTest::SetUp();
        InstallProductionRoutines();
        WriteBytes(kRequestFile, Bytes(std::vector{Request({.Plan = "730600", .Indicator = "  P"}),
                                                   Request({.Product = "000000200", .Plan = "730601", .Indicator = "  P"})}));
        SetJob("VYDEJKY", "RM");
        SetJob("PLNORM", "730600");
    }
    void TearDown() override {
        SetMarkRequestsProduced({});
        GeneratedPostingTest::TearDown();
    }
    // The posting in a workstation of its own, the date typed; killed at the point when given.
    int Post(std::optional<tSwitchPoint> crash) {
        return ExitStatusOf(StartWorkstation("01", [&] {
            if (crash)
                SetFileSwitchHook([crash](tSwitchPoint point, int) {
                    if (point == *crash) ::_exit(kCrashedExit);
                });
            ui.Key('A', ssCtrl).Text("20.01.24").Key(vkEnter);
            PostGeneratedDocuments("ROZP");
        }));
    }
    std::vector<std::string> Marks() {
        std::vector<std::string> marks;
        for (const tProductionRequest& r : Records<tProductionRequest>(ReadBytes(kRequestFile)))
            marks.push_back(r.Produced.Get() + r.Indicator.Get());
        return marks;
    }
};

TEST_F(ProducedRequestsPostingTest, ThePostedPlansRequestsAreMarkedAlsoAfterARecovery) {
    std::map<std::string, std::string> fixture = Files();
    for (std::optional<tSwitchPoint> crash : {std::optional<tSwitchPoint>{}, std::optional{tSwitchPoint::Committed}}) {
        SCOPED_TRACE(crash ? "recovered" : "posted");
        Restore(fixture);
        SetJob("VYDEJKY", "RM");
        SetJob("PLNORM", "730600");
        ASSERT_EQ(Post(crash), crash ? kCrashedExit : 0);
        if (crash) {
            EXPECT_EQ(Marks(), (std::vector<std::string>{"        P", "        P"}));
            ASSERT_EQ(ExitStatusOf(StartWorkstation("01", RecoverGeneratedPosting)), 0);
        }
        EXPECT_EQ(Marks(), (std::vector<std::string>{"240120 VP", "        P"}));
        EXPECT_EQ(Job("PLNORM"), "");
    }
}

}  // namespace
