// A list sort that dies half-way: the list is the old one or the new one, never a mixture.
#include "price_list_fixture.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>

namespace {

TEST_F(PriceListTest, ASortKilledAnywhereLeavesTheOldListOrTheNew) {
    // The fixed seed gives the same 60000 rows in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<tPriceListRow> rows;
    for (int i = 0; i < 60000; ++i) {
        char item[16];
        std::snprintf(item, sizeof item, "%09d", static_cast<int>(random() % 1000000));
        rows.push_back(PriceRow("00100", item, static_cast<double>(random() % 50), 1 + static_cast<double>(random() % 90)));
    }
    const std::string old = RowsBytes(rows);
    std::string sorted;
    {
        WriteBytes("expected.dta", old);
        // An undisturbed sort of the same bytes supplies the only other content accepted below.
        ASSERT_EQ(SortPriceList(DataPath("expected.dta"), false), tListSortResult::Sorted);
        sorted = ReadBytes("expected.dta");
    }
    // If the rows were already in order, old and new would be the same bytes and the kills would
    // prove nothing.
    ASSERT_NE(sorted, old);
    for (int delay : {0, 2, 5, 10, 20, 40, 80, 160}) {
        WriteBytes("skcn005.dta", old);
        tSignal started;
        // The signal is raised just before the sort, so the delay counts from about its start and
        // not from the start of the process.
        pid_t child = StartWorkstation("02", [&] {
            started.Raise();
            SortPriceList(DataPath("skcn005.dta"), false);
        });
        ASSERT_TRUE(started.Wait(20000));
        ::usleep(static_cast<useconds_t>(delay) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Read only after waitpid has returned, when the killed process can write no more.
        std::string now = ReadBytes("skcn005.dta");
        EXPECT_TRUE(now == old || now == sorted) << "killed after " << delay << " ms: " << now.size() << " bytes";
    }
}

}  // namespace
