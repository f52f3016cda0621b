// Jobs on several threads, results taken in the order handed in, failures at their own turn.
#include "runtime/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Later jobs finish first: a job sleeps longer the earlier it was handed in within its group.
void Uneven(int n) { std::this_thread::sleep_for(std::chrono::microseconds((7 - n % 8) * 50)); }

TEST(OrderedWorkTest, ResultsComeBackInTheOrderHandedIn) {
    struct Case {
        int Threads;
        std::size_t Rooms;
    };
    for (Case c : std::vector<Case>{{0, 1}, {1, 1}, {1, 4}, {3, 2}, {3, 8}}) {
        SCOPED_TRACE(std::to_string(c.Threads) + " threads, " + std::to_string(c.Rooms) + " rooms");
        std::vector<int> taken;
        {
            tOrderedWork<std::string> work(c.Threads, c.Rooms, [&](std::string& result) { taken.push_back(std::stoi(result)); });
            for (int n = 0; n < 200; ++n)
                work.Submit([n](std::string& result) {
                    Uneven(n);
                    result = std::to_string(n);
                });
            work.Finish();
        }
        ASSERT_EQ(taken.size(), 200u);
        for (int n = 0; n < 200; ++n) ASSERT_EQ(taken[static_cast<std::size_t>(n)], n);
    }
}

// The one thread is held by the first job until the second has run, which only the caller can
// then do while it waits for the first. Were it to wait idly, the first would give up after ten
// seconds.
TEST(OrderedWorkTest, TheCallerRunsTheJobsNoThreadHasBegunWhileItWaits) {
    std::atomic<bool> firstBegun{false}, secondRan{false};
    std::thread::id secondOn;
    std::vector<int> taken;
    tOrderedWork<int> work(1, 4, [&](int& result) { taken.push_back(result); });
    work.Submit([&](int& result) {
        firstBegun = true;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!secondRan && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        result = secondRan ? 1 : -1;
    });
    while (!firstBegun) std::this_thread::yield();
    work.Submit([&](int& result) {
        secondOn = std::this_thread::get_id();
        secondRan = true;
        result = 2;
    });
    work.Finish();
    EXPECT_EQ(taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(secondOn, std::this_thread::get_id());
}

TEST(OrderedWorkTest, AFailedJobIsRaisedAtItsTurnAndTheRestIsDropped) {
    for (int threads : {0, 3}) {
        SCOPED_TRACE(threads);
        std::vector<int> taken;
        tOrderedWork<int> work(threads, 4, [&](int& result) { taken.push_back(result); });
        auto submitAll = [&] {
            for (int n = 0; n < 50; ++n)
                work.Submit([n](int& result) {
                    Uneven(n);
                    if (n == 10) throw std::runtime_error("job 10");
                    result = n;
                });
            work.Finish();
        };
        EXPECT_THROW(submitAll(), std::runtime_error);
        ASSERT_EQ(taken.size(), 10u);
        for (int n = 0; n < 10; ++n) EXPECT_EQ(taken[static_cast<std::size_t>(n)], n);
    }  // the destructor leaves the jobs still queued and joins the running ones
}

TEST(OrderedWorkTest, AFailingTakeLeavesTheWorkToItsDestructor) {
    int calls = 0;
    auto run = [&] {
        tOrderedWork<int> work(2, 3, [&](int&) {
            if (++calls == 5) throw std::runtime_error("take");
        });
        for (int n = 0; n < 100; ++n) work.Submit([n](int& result) { result = n; });
        work.Finish();
    };
    EXPECT_THROW(run(), std::runtime_error);
    EXPECT_EQ(calls, 5);
}

}  // namespace
