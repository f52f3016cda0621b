#include "framework/merge_sort.h"

#include "platform/io_error.h"
#include "tests/framework/sort_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A record of the tests: a 32-bit key, the 32-bit place it was put at, and padding up to the
// record size the case needs.
struct tItem {
    int32_t Key;
    int32_t Seq;
};

// "SORT" + four digits + ".WRK"
bool IsWorkFileName(const std::string& name) {
    return name.size() == 12 && name.compare(0, 4, "SORT") == 0 && name.compare(8, 4, ".WRK") == 0 &&
           std::all_of(name.begin() + 4, name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

bool KeyLess(const void* a, const void* b) {
    int32_t ka, kb;
    std::memcpy(&ka, a, 4);
    std::memcpy(&kb, b, 4);
    return ka < kb;
}

struct tSortResult {
    int32_t Status = -1;
    bool OutputCalled = false;
    int64_t WorkFileBytes = -1;  // when the output began; -1 without a work file
    std::vector<tItem> Items;
};

// Sorts count records of the given size whose keys come from keyOf, through one context.
tSortResult Sort(tSrtRecord& sort, int32_t size, int32_t count, const std::function<int32_t(int32_t)>& keyOf,
                 const std::function<bool(const void*, const void*)>& less = KeyLess) {
    tSortResult result;
    std::vector<char> record(std::max<int32_t>(size, 8), 0);
    sort.SortInput = [&] {
        for (int32_t k = 0; k < count; ++k) {
            tItem item{keyOf(k), k};
            std::memcpy(record.data(), &item, std::min<std::size_t>(size, sizeof item));
            sort.SortPut(record.data());
        }
    };
    sort.SortLess = less;
    sort.SortOutput = [&] {
        result.OutputCalled = true;
        if (!sort.WorkFile().empty()) result.WorkFileBytes = static_cast<int64_t>(fs::file_size(sort.WorkFile()));
        while (!sort.SortDone()) {
            sort.SortGet(record.data());
            tItem item;
            std::memcpy(&item, record.data(), sizeof item);
            result.Items.push_back(item);
        }
    };
    result.Status = sort.RunSort(size);
    return result;
}

// Equal keys come out in the reverse of the order they were put.
void ExpectKeyOrderWithTiesReversed(const std::vector<tItem>& items, std::size_t count) {
    ASSERT_EQ(items.size(), count);
    for (std::size_t k = 1; k < items.size(); ++k) {
        const tItem& a = items[k - 1];
        const tItem& b = items[k];
        ASSERT_TRUE(a.Key < b.Key || (a.Key == b.Key && a.Seq > b.Seq))
            << "at " << k << ": " << a.Key << "/" << a.Seq << " then " << b.Key << "/" << b.Seq;
    }
}

// Each test sorts in a current folder of its own, where the work files appear.
class MergeSortTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fs::current_path();
        folder = fs::temp_directory_path() / ("ravoro_sort_" + std::to_string(getpid()));
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override {
        fs::current_path(saved);
        fs::remove_all(folder);
    }
    bool FolderIsEmpty() const { return fs::is_empty(folder); }
    fs::path saved, folder;
    tSrtRecord sort;
};

TEST_F(MergeSortTest, RecordSizesOfOneOrLessAreRefusedWithoutCallingTheClient) {
    for (int32_t size : {0, 1, -5, tSrtRecord::kBufferSize}) {
        tSortResult result = Sort(sort, size, 3, [](int32_t k) { return k; });
        EXPECT_EQ(result.Status, 8) << size;
        EXPECT_FALSE(result.OutputCalled);
        EXPECT_TRUE(result.Items.empty());
    }
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(MergeSortTest, NoRecordsStillCallTheOutput) {
    tSortResult result = Sort(sort, 8, 0, [](int32_t k) { return k; });
    EXPECT_EQ(result.Status, 0);
    EXPECT_TRUE(result.OutputCalled);
    EXPECT_TRUE(result.Items.empty());
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(MergeSortTest, RunsSpillToAWorkFileOnlyPastTheRunCapacity) {
    struct tCase {
        int32_t Size, Count, Capacity, Runs, Passes;
    };
    std::vector<tCase> cases = {
        {100, 250'000, 250'000, 0, 0},
        {100, 250'001, 250'000, 2, 1},  // runs of 250,000 and 1
        {200, 500'000, 160'000, 4, 2},  // 160,000 x 3 and 20,000
    };
    for (const auto& c : cases) {
        tSortResult result = Sort(sort, c.Size, c.Count, [](int32_t k) { return static_cast<int32_t>(k * 7919LL % 1000); });
        EXPECT_EQ(result.Status, 0);
        EXPECT_EQ(sort.Capacity(), c.Capacity);
        EXPECT_EQ(sort.Runs(), c.Runs);
        EXPECT_EQ(sort.Passes(), c.Passes);
        if (c.Runs > 0) {
            EXPECT_TRUE(IsWorkFileName(sort.WorkFile())) << sort.WorkFile();
            // The runs are merged as the output takes them: every record is in the file once.
            EXPECT_EQ(result.WorkFileBytes, int64_t{c.Count} * c.Size);
        } else {
            EXPECT_EQ(sort.WorkFile(), "");
        }
        ExpectKeyOrderWithTiesReversed(result.Items, c.Count);
        EXPECT_TRUE(FolderIsEmpty()) << "work file left behind";
    }
}

TEST_F(MergeSortTest, EqualRecordsComeOutReversedAlsoAcrossRuns) {
    tSortResult ten = Sort(sort, 8, 10, [](int32_t) { return 5; });
    ASSERT_EQ(ten.Items.size(), 10u);
    for (int32_t k = 0; k < 10; ++k) EXPECT_EQ(ten.Items[k].Seq, 9 - k);

    tSortResult runs = Sort(sort, 16, 600'000, [](int32_t k) { return k % 7; });
    EXPECT_EQ(sort.Runs(), 3);
    ExpectKeyOrderWithTiesReversed(runs.Items, 600'000);
}

// The order the sort must give for any comparison, also one that is not a strict weak order:
// neighbours swap unless less, each merge takes the right-hand record unless the left is less,
// runs of capacity records are merged pairwise pass by pass.
std::vector<int32_t> ModelOrder(std::vector<int32_t> keys, std::size_t capacity,
                                const std::function<bool(int32_t, int32_t)>& less) {
    auto mergePasses = [&](std::vector<int32_t>& v, std::size_t first, std::size_t last, std::size_t width) {
        for (; width < last - first; width *= 2) {
            std::vector<int32_t> out;
            for (std::size_t start = first; start < last; start += 2 * width) {
                std::size_t l = start, lEnd = std::min(start + width, last), r = lEnd,
                            rEnd = std::min(start + 2 * width, last);
                while (l < lEnd && r < rEnd) out.push_back(less(v[l], v[r]) ? v[l++] : v[r++]);
                while (l < lEnd) out.push_back(v[l++]);
                while (r < rEnd) out.push_back(v[r++]);
            }
            std::copy(out.begin(), out.end(), v.begin() + first);
        }
    };
    for (std::size_t run = 0; run < keys.size(); run += capacity) {
        std::size_t end = std::min(run + capacity, keys.size());
        for (std::size_t k = run; k + 1 < end; k += 2)
            if (!less(keys[k], keys[k + 1])) std::swap(keys[k], keys[k + 1]);
        mergePasses(keys, run, end, 2);
    }
    mergePasses(keys, 0, keys.size(), capacity);
    return keys;
}

TEST_F(MergeSortTest, TheMergePatternHoldsForComparisonsThatAreNotStrictWeakOrders) {
    // "Less by more than 2": keys close together are unordered, but not transitively so.
    auto roughLess = [](int32_t a, int32_t b) { return a < b - 2; };
    // five runs: an odd last run goes up unmerged on two levels
    const int32_t count = 250'000 * 4 + 1234;
    auto keyOf = [](int32_t k) { return static_cast<int32_t>((k * 2654435761u) % 5000); };
    tSortResult result = Sort(sort, 8, count, keyOf, [&](const void* a, const void* b) {
        int32_t ka, kb;
        std::memcpy(&ka, a, 4);
        std::memcpy(&kb, b, 4);
        return roughLess(ka, kb);
    });
    ASSERT_EQ(sort.Runs(), 5);
    std::vector<int32_t> keys;
    for (int32_t k = 0; k < count; ++k) keys.push_back(keyOf(k));
    std::vector<int32_t> expected = ModelOrder(keys, 250'000, roughLess);
    ASSERT_EQ(result.Items.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(result.Items[k].Key, expected[k]) << "at " << k;
}

TEST_F(MergeSortTest, MoreThanTenMillionRecordsFailWithNineAndNoOutput) {
    tSortResult result = Sort(sort, 2, tSrtRecord::kMaxRecords + 1, [](int32_t k) { return k; });
    EXPECT_EQ(result.Status, 9);
    EXPECT_FALSE(result.OutputCalled);
    EXPECT_TRUE(FolderIsEmpty());
}

TEST_F(MergeSortTest, AWorkFileThatCannotBeCreatedEndsTheSortWithItsErrorNumber) {
    // The current folder vanishes under the sort (another workstation removed it).
    fs::create_directories(folder / "gone");
    fs::current_path(folder / "gone");
    fs::remove(folder / "gone");
    tSortResult result = Sort(sort, 100, 250'001, [](int32_t k) { return k; });
    fs::current_path(folder);
    EXPECT_EQ(result.Status, 2);
    EXPECT_FALSE(result.OutputCalled);
    EXPECT_EQ(sort.Runs(), 0);
}

TEST_F(MergeSortTest, WorkFilesOfOtherSortsInTheFolderAreNeverTouched) {
    // Every number but ten is taken by another workstation's running sort.
    for (int n = 0; n <= 9998; ++n) {
        if (n % 1000 == 7) continue;
        char name[16];
        std::snprintf(name, sizeof name, "SORT%04d.WRK", n);
        std::ofstream(folder / name) << n;
    }
    tSortResult result = Sort(sort, 100, 250'001, [](int32_t k) { return -k; });
    EXPECT_EQ(result.Status, 0);
    ExpectKeyOrderWithTiesReversed(result.Items, 250'001);
    EXPECT_TRUE(IsWorkFileName(sort.WorkFile()) && sort.WorkFile().substr(5, 3) == "007") << sort.WorkFile();
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        std::ifstream in(entry.path());
        int content = -1;
        in >> content;
        EXPECT_EQ(name, "SORT" + std::string(4 - std::to_string(content).size(), '0') + std::to_string(content) + ".WRK");
        ++files;
    }
    EXPECT_EQ(files, 9989u);
}

TEST_F(MergeSortTest, TwoWorkstationsSortInOneFolderAtOnce) {
    std::vector<pid_t> children;
    for (int station = 0; station < 2; ++station) {
        pid_t child = fork();
        if (child == 0) {
            tSrtRecord own;
            tSortResult result = Sort(own, 12, 300'000 + station, [station](int32_t k) { return static_cast<int32_t>((k * 31LL + station) % 977); });
            bool ok = result.Status == 0 && own.Runs() == 2 && result.Items.size() == 300'000u + station;
            for (std::size_t k = 1; ok && k < result.Items.size(); ++k)
                ok = result.Items[k - 1].Key < result.Items[k].Key ||
                     (result.Items[k - 1].Key == result.Items[k].Key && result.Items[k - 1].Seq > result.Items[k].Seq);
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_TRUE(FolderIsEmpty());
}

// The sort compares a tCountedKeyLess (and SortKeyLess) itself: the order must be the one the
// client's call gives, ties and cut lengths included, in one run and across runs, for records
// put in any order and in key order.
TEST_F(MergeSortTest, CountedKeysComparedInlineGiveTheClientsOrder) {
    constexpr int32_t kSize = 24, kCount = 20'000;
    std::mt19937 random(34);
    std::vector<std::string> records;
    for (int32_t k = 0; k < kCount; ++k) {
        std::string r(kSize, '\0');
        int length = static_cast<int>(random() % 14);  // above 12 the length is cut
        r[0] = static_cast<char>(length);
        for (int i = 1; i <= 12; ++i) r[i] = "AB\xC8"[random() % 3];  // garbage after the key too
        records.push_back(r);
    }
    // The second half comes in key order, as an item file feeds the sort.
    std::stable_sort(records.begin() + kCount / 2, records.end(),
                     [](const std::string& a, const std::string& b) { return tCountedKeyLess{0, 12}(a.data(), b.data()); });
    for (int32_t k = 0; k < kCount; ++k) std::memcpy(records[static_cast<std::size_t>(k)].data() + 16, &k, sizeof k);
    auto order = [&](const std::function<bool(const void*, const void*)>& less) {
        std::vector<int32_t> seqs;
        std::string record(kSize, '\0');
        sort.SortInput = [&] {
            for (const std::string& r : records) sort.SortPut(r.data());
        };
        sort.SortLess = less;
        sort.SortOutput = [&] {
            while (!sort.SortDone()) {
                sort.SortGet(record.data());
                int32_t seq;
                std::memcpy(&seq, record.data() + 16, sizeof seq);
                seqs.push_back(seq);
            }
        };
        EXPECT_EQ(sort.RunSort(kSize), 0);
        return seqs;
    };
    const tCountedKeyLess key{0, 12};
    for (int32_t runLimit : {0, 3'000}) {
        SCOPED_TRACE(runLimit);
        SetSortTestHooks(runLimit, {});
        std::vector<int32_t> byCall = order([&](const void* a, const void* b) { return key(a, b); });
        EXPECT_EQ(sort.Runs(), runLimit == 0 ? 0 : 7);
        EXPECT_EQ(order(key), byCall);
        std::vector<int32_t> wholeKeyByCall = order([](const void* a, const void* b) { return SortKeyLess(a, b); });
        EXPECT_EQ(order(SortKeyLess), wholeKeyByCall);
        EXPECT_NE(wholeKeyByCall, byCall);  // the cut length counted
    }
    SetSortTestHooks(0, {});
}

// A run is sorted while it fills: a run of 2^16 records is in order when the input ends, and
// the last of a bigger one leaves only the blocks its end cuts (about twice its size in
// comparisons, not 17 times) for the time between the input and the output.
TEST_F(MergeSortTest, RunsAreSortedWhileTheInputFillsThem) {
    for (int32_t count : {65'536, 250'000 + 70'000}) {
        SCOPED_TRACE(count);
        int64_t total = 0, afterInput = 0;
        bool inputDone = false, outputBegun = false;
        sort.SortInput = [&] {
            inputDone = false;
            outputBegun = false;
            tItem item{0, 0};
            for (int32_t k = 0; k < count; ++k) {
                item = {static_cast<int32_t>(k * 7919LL % 1000), k};
                sort.SortPut(&item);
            }
            inputDone = true;
        };
        sort.SortLess = [&](const void* a, const void* b) {
            ++total;
            if (inputDone && !outputBegun) ++afterInput;
            return KeyLess(a, b);
        };
        std::vector<tItem> items;
        sort.SortOutput = [&] {
            outputBegun = true;
            tItem item;
            while (!sort.SortDone()) {
                sort.SortGet(&item);
                items.push_back(item);
            }
        };
        ASSERT_EQ(sort.RunSort(sizeof(tItem)), 0);
        ExpectKeyOrderWithTiesReversed(items, static_cast<std::size_t>(count));
        if (count == 65'536)
            EXPECT_EQ(afterInput, 0);
        else
            EXPECT_LT(afterInput, 3 * 70'000) << "of " << total;
    }
}

// The threads of this process. One thread started and joined first brings along a thread that
// a runtime starts with the first one and keeps (ThreadSanitizer's), so that the counts before
// and after a sort differ by the sort's threads only.
std::size_t ThreadCount() {
    [[maybe_unused]] static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{}));
}

// Sorts the records through one context and gives the output's bytes; threadsSeen: the most
// threads of the process while the input went on.
std::string SortedBytes(tSrtRecord& sort, const std::vector<std::string>& records,
                        const std::function<bool(const void*, const void*)>& less, std::size_t& threadsSeen) {
    std::string out;
    int32_t size = static_cast<int32_t>(records.front().size());
    sort.SortInput = [&] {
        for (std::size_t k = 0; k < records.size(); ++k) {
            sort.SortPut(records[k].data());
            if (k % 4096 == 0) threadsSeen = std::max(threadsSeen, ThreadCount());
        }
    };
    sort.SortLess = less;
    sort.SortOutput = [&] {
        std::string record(static_cast<std::size_t>(size), '\0');
        while (!sort.SortDone()) {
            sort.SortGet(record.data());
            out += record;
        }
    };
    EXPECT_EQ(sort.RunSort(size), 0);
    return out;
}

// The merges on worker threads, whole or in pieces, are the merges of the single-threaded sort:
// the output is the same byte for byte, ties among the many equal keys included, for runs the
// end cuts anywhere, runs on a leaf's bound, spilled runs merged in one or many chunks, and
// sorts too small for a thread, and samples of the runs thinned again and again to keep to
// their room.
TEST_F(MergeSortTest, MergesOnWorkerThreadsGiveTheSingleThreadedOrder) {
    struct tCase {
        int32_t Count, RunLimit;
        bool Threads;  // whether the sort is big enough to start them
        int64_t SampleRoom = 0;
    };
    const std::vector<tCase> cases = {
        {5'000, 0, false},          // within one leaf
        {3 * 8'192, 0, true},       // the end on a leaf's bound
        {100'003, 0, true},         // one run cut inside a leaf
        {250'000 + 12'345, 0, true},  // a full run merged in pieces, spilled
        {120'000, 40'000, true},    // three spilled runs of one size
        {100'001, 32'768, true},    // runs on a block's bound and a last run of 1,697
        {600'000, 0, true},         // a merge cut into a dozen chunks
        {600'000, 0, true, 2'000},  // the same, its samples thinned to 2,000 bytes
        {120'000, 16'384, true, 1},  // eight runs, the samples in the least room a sort gets
    };
    constexpr int32_t kSize = 40, kKeyAt = 8;
    const tCountedKeyLess key{kKeyAt, 6};
    std::mt19937 random(20261215);
    std::size_t before = ThreadCount();
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " records, runs of " << c.RunLimit);
        std::vector<std::string> records;
        for (int32_t k = 0; k < c.Count; ++k) {
            std::string r(kSize, '\0');
            std::memcpy(r.data(), &k, sizeof k);
            r[kKeyAt] = static_cast<char>(random() % 8);  // above 6 the length is cut
            for (int i = 1; i <= 7; ++i) r[kKeyAt + i] = "AB"[random() % 2];
            records.push_back(std::move(r));
        }
        SetSortTestHooks(c.RunLimit, {});
        SetSortSampleRoom(c.SampleRoom);
        std::size_t seen = 0;
        SetSortWorkerThreads(0);
        std::string single = SortedBytes(sort, records, key, seen);
        EXPECT_EQ(seen, before);
        SetSortWorkerThreads(3);
        EXPECT_EQ(SortedBytes(sort, records, key, seen), single);
        EXPECT_EQ(seen > before, c.Threads);
        // A client's comparison stays on the caller's thread and gives the same order.
        seen = 0;
        EXPECT_EQ(SortedBytes(sort, records, [&](const void* a, const void* b) { return key(a, b); }, seen), single);
        EXPECT_EQ(seen, before);
        EXPECT_EQ(ThreadCount(), before) << "a worker left running";
    }
    SetSortWorkerThreads(-1);
    SetSortTestHooks(0, {});
    SetSortSampleRoom(0);
}

// Records made in place, in chunks reserved a few ahead and made last first as a client's
// threads may make them, sort as the same records put one by one: in one run and across runs,
// on workers and without.
TEST_F(MergeSortTest, RecordsMadeInPlaceSortAsThosePutOneByOne) {
    constexpr int32_t kSize = 24, kKeyAt = 4, kChunk = 7'000;
    const tCountedKeyLess key{kKeyAt, 6};
    std::mt19937 random(20261215);
    std::vector<std::string> records;
    for (int32_t k = 0; k < 100'003; ++k) {
        std::string r(kSize, '\0');
        std::memcpy(r.data(), &k, sizeof k);
        r[kKeyAt] = 3;
        for (int i = 1; i <= 3; ++i) r[kKeyAt + i] = "AB"[random() % 2];
        records.push_back(std::move(r));
    }
    struct tChunk {
        char* Place;
        std::size_t First;
        int32_t Count;
    };
    for (auto [runLimit, workers] : std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {0, 0}, {30'000, 3}, {30'000, 0}}) {
        SCOPED_TRACE(testing::Message() << "runs of " << runLimit << ", " << workers << " workers");
        SetSortTestHooks(runLimit, {});
        SetSortWorkerThreads(workers);
        std::size_t seen = 0;
        std::string put = SortedBytes(sort, records, key, seen);
        sort.SortInput = [&] {
            for (std::size_t next = 0; next < records.size();) {
                std::vector<tChunk> ahead;
                for (int32_t room = sort.SortRoom(); ahead.size() < 3 && room > 0 && next < records.size();) {
                    auto count = static_cast<int32_t>(std::min<std::size_t>({kChunk, std::size_t(room), records.size() - next}));
                    ahead.push_back({sort.SortReserve(count), next, count});
                    room -= count;
                    next += static_cast<std::size_t>(count);
                }
                for (auto chunk = ahead.rbegin(); chunk != ahead.rend(); ++chunk)
                    for (int32_t k = 0; k < chunk->Count; ++k)
                        std::memcpy(chunk->Place + k * kSize, records[chunk->First + static_cast<std::size_t>(k)].data(), kSize);
                for (const tChunk& chunk : ahead) sort.SortPutPlaced(chunk.Count);
            }
        };
        std::string placed;
        sort.SortOutput = [&] {
            std::string record(kSize, '\0');
            while (!sort.SortDone()) {
                sort.SortGet(record.data());
                placed += record;
            }
        };
        EXPECT_EQ(sort.RunSort(kSize), 0);
        EXPECT_EQ(sort.Count(), static_cast<int32_t>(records.size()));
        EXPECT_TRUE(placed == put);
    }
    SetSortWorkerThreads(-1);
    SetSortTestHooks(0, {});
}

TEST_F(MergeSortTest, AComparisonThatIsNotAStrictWeakOrderStaysOnTheCallersThread) {
    auto roughLess = [](int32_t a, int32_t b) { return a < b - 2; };
    const int32_t count = 40'000 * 3 + 777;
    auto keyOf = [](int32_t k) { return static_cast<int32_t>((k * 2654435761u) % 5000); };
    SetSortTestHooks(40'000, {});
    SetSortWorkerThreads(4);
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    tSortResult result = Sort(sort, 8, count, keyOf, [&](const void* a, const void* b) {
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
        int32_t ka, kb;
        std::memcpy(&ka, a, 4);
        std::memcpy(&kb, b, 4);
        return roughLess(ka, kb);
    });
    SetSortWorkerThreads(-1);
    SetSortTestHooks(0, {});
    EXPECT_FALSE(elsewhere);
    std::vector<int32_t> keys;
    for (int32_t k = 0; k < count; ++k) keys.push_back(keyOf(k));
    std::vector<int32_t> expected = ModelOrder(keys, 40'000, roughLess);
    ASSERT_EQ(result.Items.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) ASSERT_EQ(result.Items[k].Key, expected[k]) << "at " << k;
}

// A sort that fails, or that the client's exception leaves, while workers merge: the status of
// the sort without them, no output, no thread and no work file left. The input goes on past
// each failure, over runs then dropped.
TEST_F(MergeSortTest, FailuresWithWorkersEndAsWithoutThem) {
    constexpr int32_t kSize = 16;
    std::size_t before = ThreadCount();
    std::vector<char> record(kSize, 'K');
    record[4] = 8;
    sort.SortLess = tCountedKeyLess{4, 8};
    bool output = false;
    sort.SortOutput = [&] { output = true; };
    auto input = [&](int32_t throwAt) {
        sort.SortInput = [&, throwAt] {
            for (int32_t k = 0; k < 250'000; ++k) {
                if (k == throwAt) throw std::runtime_error("input failed");
                std::memcpy(record.data(), &k, sizeof k);
                record[5] = static_cast<char>('A' + k % 7);
                sort.SortPut(record.data());
            }
        };
    };
    for (int32_t threads : {0, 4}) {
        SCOPED_TRACE(threads);
        SetSortWorkerThreads(threads);
        // The current folder vanishes: the work file cannot be created for the first run.
        SetSortTestHooks(40'000, {});
        fs::create_directories(folder / "gone");
        fs::current_path(folder / "gone");
        fs::remove(folder / "gone");
        input(-1);
        EXPECT_EQ(sort.RunSort(kSize), 2);
        fs::current_path(folder);
        // The disk fills once the first run is written.
        SetSortTestHooks(40'000, [](int32_t runs) {
            if (runs == 1) FillTheDiskUnderTheSortWorkFile();
        });
        EXPECT_EQ(sort.RunSort(kSize), ErrorNumberFromErrno(ENOSPC));
        EXPECT_EQ(sort.Runs(), 1);
        // The client's input fails in the third run.
        SetSortTestHooks(40'000, {});
        input(90'000);
        EXPECT_THROW(sort.RunSort(kSize), std::runtime_error);
        EXPECT_FALSE(output);
        EXPECT_EQ(ThreadCount(), before);
        EXPECT_TRUE(FolderIsEmpty());
    }
    SetSortTestHooks(0, {});
    SetSortWorkerThreads(-1);
}

// The work file cut short in the middle of the first run as the output begins (another program
// truncated it): the SortGet that reaches the missing part raises the read error, the same one
// whether the runs are merged on the caller's thread or ahead of it on threads, and every
// record before comes in order. A client that leaves its output by an exception leaves no
// thread either.
TEST_F(MergeSortTest, AWorkFileCutShortDuringTheOutputFailsTheSortGetThatReachesIt) {
    // Two runs of big records, so that each is read in several chunks, the first run's keys all
    // below the second's.
    constexpr int32_t kSize = 1000, kFirstRun = 32'000, kCount = kFirstRun + 1'000;
    std::size_t before = ThreadCount();
    auto keyText = [](int32_t key) {
        char text[16];
        std::snprintf(text, sizeof text, "%08d", key);
        return std::string(text);
    };
    std::vector<char> record(kSize, 'x');
    sort.SortInput = [&] {
        for (int32_t k = kCount - 1; k >= 0; --k) {
            record[0] = 8;
            std::memcpy(record.data() + 1, keyText(k < kFirstRun ? kFirstRun - 1 - k : k).data(), 8);
            sort.SortPut(record.data());
        }
    };
    sort.SortLess = SortKeyLess;
    auto takenBeforeTheFailure = [&] {
        int32_t taken = 0;
        sort.SortOutput = [&] {
            ASSERT_EQ(sort.Runs(), 2);
            fs::resize_file(sort.WorkFile(), int64_t{kFirstRun} / 2 * kSize);
            for (; !sort.SortDone(); ++taken) {
                sort.SortGet(record.data());
                ASSERT_EQ(std::string(record.data() + 1, 8), keyText(taken));
            }
        };
        try {
            sort.RunSort(kSize);
            ADD_FAILURE() << "no read error";
        } catch (const tIoError& error) {
            EXPECT_EQ(error.Code, kErrReadPastEnd);
            EXPECT_TRUE(std::string(error.what()).ends_with(sort.WorkFile())) << error.what();
        }
        EXPECT_EQ(ThreadCount(), before);
        EXPECT_TRUE(FolderIsEmpty());
        return taken;
    };
    SetSortWorkerThreads(0);
    int32_t single = takenBeforeTheFailure();
    EXPECT_LT(single, kFirstRun);
    SetSortWorkerThreads(4);
    EXPECT_EQ(takenBeforeTheFailure(), single);

    sort.SortOutput = [&] {
        for (int32_t taken = 0; !sort.SortDone(); ++taken) {
            if (taken == 5'000) throw std::runtime_error("output failed");
            sort.SortGet(record.data());
        }
    };
    EXPECT_THROW(sort.RunSort(kSize), std::runtime_error);
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_TRUE(FolderIsEmpty());
    SetSortWorkerThreads(-1);
}

// A field of this process's status in kilobytes, e.g. "VmRSS:" or "VmHWM:" (the peak).
long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

// Small records fill only a part of the sort's buffer with a run, and a spilled sort of them,
// its runs merged on threads or on the caller's, takes about that part and not the whole
// buffer their size would allow.
TEST_F(MergeSortTest, ASpilledSortOfSmallRecordsTakesAboutTheMemoryItsRunsFill) {
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "the memory of a process under ThreadSanitizer is mostly its shadow";
#endif
    constexpr int32_t kSize = 40, kCount = 600'000;
    // A run of 250,000 records fills 10,000,000 bytes of the 32,000,000; the rest of the sort
    // (the run's order, the blocks on their way to the work file, the samples) takes a few
    // megabytes more.
    constexpr long kMostKilobytes = 28'000;
    sort.SortLess = tCountedKeyLess{0, 8};
    char record[kSize] = {8};
    sort.SortInput = [&] {
        for (int32_t k = 0; k < kCount; ++k) {
            uint64_t key = (static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ULL) | 0x4040404040404040ULL;
            std::memcpy(record + 1, &key, sizeof key);
            sort.SortPut(record);
        }
    };
    int32_t taken = 0;
    sort.SortOutput = [&] {
        std::string last(kSize, '\0');
        for (; !sort.SortDone(); ++taken) {
            sort.SortGet(record);
            ASSERT_FALSE(sort.SortLess(record, last.data())) << "at " << taken;
            last.assign(record, kSize);
        }
    };
    for (int32_t workers : {3, 0}) {
        SCOPED_TRACE(workers);
        SetSortWorkerThreads(workers);
        taken = 0;
        // The peak starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        long before = StatusKilobytes("VmRSS:");
        ASSERT_EQ(sort.RunSort(kSize), 0);
        long peak = StatusKilobytes("VmHWM:");
        EXPECT_EQ(taken, kCount);
        EXPECT_EQ(sort.Runs(), 3);
        EXPECT_LT(peak - before, kMostKilobytes);
    }
    SetSortWorkerThreads(-1);
}

TEST_F(MergeSortTest, DamagedCountedKeysStayInsideTheSortsBuffers) {
    // Every record claims a key of 255 characters in its 200 bytes, the last record of the full
    // run buffer too.
    std::vector<char> record(200, 'K');
    record[0] = static_cast<char>(255);
    sort.SortInput = [&] {
        for (int k = 0; k < 160'000; ++k) sort.SortPut(record.data());
    };
    sort.SortLess = SortKeyLess;
    int32_t taken = 0;
    sort.SortOutput = [&] {
        for (; !sort.SortDone(); ++taken) sort.SortGet(record.data());
    };
    EXPECT_EQ(sort.RunSort(200), 0);
    EXPECT_EQ(taken, 160'000);
}

TEST(SortKeyLess, ComparesCountedKeysByteWiseWithPrefixesFirst) {
    auto rec = [](const std::string& key, char tail) {
        std::string r(1, static_cast<char>(key.size()));
        return r + key + std::string(3, tail);
    };
    struct tCase {
        std::string A, B;
        bool Less;
    };
    std::vector<tCase> cases = {
        {rec("AB", 'x'), rec("ABC", 'x'), true},
        {rec("ABC", 'x'), rec("AB", 'x'), false},
        {rec("AB", 'x'), rec("B", 'x'), true},
        {rec("Z", 'x'), rec("\xC8", 'x'), true},  // a letter above 127 sorts after Z
        {rec("AB", 'a'), rec("AB", 'z'), false},  // bytes after the key take no part
        {rec("AB", 'z'), rec("AB", 'a'), false},
        {rec("", 'x'), rec("A", 'x'), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SortKeyLess(c.A.data(), c.B.data()), c.Less) << c.A << " " << c.B;
        EXPECT_EQ((tCountedKeyLess{0, 255}(c.A.data(), c.B.data())), c.Less) << c.A << " " << c.B;
    }
}

TEST(CountedKeyLess, ComparesTheKeyAtItsPlaceUpToItsLongestLength) {
    // Three bytes before the key; keys of at most 10 characters.
    auto rec = [](const std::string& key) { return "xyz" + std::string(1, static_cast<char>(key.size())) + key + "!!"; };
    struct tCase {
        std::string A, B;
        bool Less;
    };
    std::vector<tCase> cases = {
        {rec("ABCDEFGHIJ"), rec("ABCDEFGHIK"), true},  // in the second word
        {rec("ABCDEFGHIK"), rec("ABCDEFGHIJ"), false},
        {rec("ABCDEFGZ"), rec("ABCDEFGHIJ"), false},  // in the first word
        {rec("ABCDEFGH\xC8"), rec("ABCDEFGHZ"), false},  // bytes above 127 after Z, past a word
        {rec("ABCDEFGHI"), rec("ABCDEFGHIJ"), true},  // a proper prefix past a word
        {rec("ABCDEFGHIJ"), rec("ABCDEFGHIJX"), false},  // the eleventh character counts not
        {rec("ABCDEFGHIJX"), rec("ABCDEFGHIJ"), false},
        {rec("ABC"), rec("ABD"), true},
        {rec(""), rec(""), false},
    };
    const tCountedKeyLess less{3, 10};
    for (const auto& c : cases) EXPECT_EQ(less(c.A.data(), c.B.data()), c.Less) << c.A << " " << c.B;
}

}  // namespace
