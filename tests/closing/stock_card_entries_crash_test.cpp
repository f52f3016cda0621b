// A build of the stock-card entries killed while it feeds the sort, while it takes the entries
// back, and when all are written but not yet in place: the reports must find the previous
// =sk04.wrk whole, never a part of the new one.
#include "closing/stock_card_entries.h"

#include "closing_fixture.h"
#include "framework/merge_sort.h"
#include "framework/shell_state.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kCrashed = 7;

// Ends the process as a kill would (no destructor runs, the temporary stays) at one point of
// the build, told by the progress the build shows.
class tCrashingProgress : public tMainFormControls {
public:
    explicit tCrashingProgress(std::string point) : Point(std::move(point)) {}
    void ShowProgress(const std::string& text, int) override {
        Output = text.starts_with("Výstup"_cp);
        if (Point == (Output ? "taking back" : "feeding")) ::_exit(kCrashed);
    }
    void HideProgress() override {
        if (Output && Point == "written") ::_exit(kCrashed);
    }
    void SetProgress(int) override {}
    void SetClosingLabel(const std::string&) override {}
    void SetNormsLabel(const std::string&) override {}
    void EnableButton(const std::string&, bool) override {}

private:
    std::string Point;
    bool Output = false;
};

class StockCardEntriesCrashTest : public tClosingTest {
protected:
    void SetUp() override {
        tClosingTest::SetUp();
        WriteLocal("sk03.uzv", ItemsBytes({ValuedItem("00001", "000000001", "A", 10, 1),
                                           ValuedItem("00001", "000000002", "B", 4, 1)}));
        WriteDocuments({{"00001", "00050", "100", "PR0001", "150124", " ", 3,
                         {Row("000000001", 2, 1, 2), Row("000000002", 1, 1, 1)}},
                        {"00001", "00060", "200", "VY0001", "160124", " ", 1, {Row("000000001", 1, 1, 1)}}});
    }
};

TEST_F(StockCardEntriesCrashTest, AKilledBuildLeavesThePreviousEntries) {
    for (const char* point : {"feeding", "in the sort", "taking back", "written"}) {
        WriteLocal("sk04.wrk", "previous");
        pid_t pid = ::fork();
        if (pid == 0) {
            tCrashingProgress progress(point);
            SetMainFormControls(&progress);
            // Runs of two entries: the first run goes to the sort's work file, and the build ends there.
            if (point == std::string("in the sort")) SetSortTestHooks(2, [](int32_t) { ::_exit(kCrashed); });
            BuildStockCardEntries(" ");
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kCrashed) << point;
        EXPECT_EQ(Local("sk04.wrk"), "previous") << point;
    }
    // The next build is not disturbed by what the killed ones left.
    EXPECT_TRUE(BuildStockCardEntries(" "));
    EXPECT_EQ(Entries().size(), 5u);
}

}  // namespace
