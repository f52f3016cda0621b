/*
 * Checks the lookups and the sort, which reach their data only through callbacks that take
 * positions counted from 1. FindKey runs against a real record file that logs the records read, so
 * its tests can check the returned position, the number of probes and the record left in the
 * buffer. FindPrefix runs over string vectors in memory. QuickSortIdx is compared with std::sort
 * for the order of keys, and with a reference quicksort on a fixed stack for the order of equal
 * keys.
 */
#include "runtime/search_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <random>
#include <string>
#include <vector>

#include "runtime/codecs.h"

namespace {

namespace fs = std::filesystem;

#pragma pack(push, 1)
struct tCodeRecord {  // a small code list: key and the value a lookup reads with it
    CStr<8> Key;
    int32_t Value;
};
#pragma pack(pop)
// CStr<8> takes 9 bytes and the value 4. Without the packing, the alignment of Value would pad the
// record to 16.
static_assert(sizeof(tCodeRecord) == 13);

// A record file in a temporary folder, read one record at a time as a code list is.
class tCodeFile {
public:
    explicit tCodeFile(const std::vector<std::string>& keys) {
        // The process id and the object's address keep the folders of parallel test runs, and of
        // objects alive together, apart.
        folder = fs::temp_directory_path() / ("ravoro_findkey_" + std::to_string(::getpid()) + "_" +
                                              std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder);
        path = folder / "ci99.dta";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        for (std::size_t k = 0; k < keys.size(); ++k) {
            tCodeRecord record;
            record.Key.Set(keys[k]);
            // The value is 1000 plus the record number: k = 2 writes record 3 with 1003, so a test
            // can tell from the value which record is in Buffer.
            record.Value = static_cast<int32_t>(1000 + k + 1);
            std::fwrite(&record, sizeof record, 1, f);
        }
        // Closing flushes the records, so the read handle opened next sees them all.
        std::fclose(f);
        file = std::fopen(path.c_str(), "rb");
    }
    ~tCodeFile() {
        std::fclose(file);
        fs::remove_all(folder);
    }

    // The callback of a lookup: reads record n into the buffer and gives its key.
    tGetKey Reader() {
        // The callback keeps a pointer to this object, so the tCodeFile must outlive it.
        return [this](int n) {
            // Records count from 1: record 3 starts at byte 2 * 13 = 26.
            std::fseek(file, static_cast<long>((n - 1) * sizeof(tCodeRecord)), SEEK_SET);
            EXPECT_EQ(std::fread(&Buffer, sizeof Buffer, 1, file), 1u) << "record " << n;
            Reads.push_back(n);
            return Buffer.Key.Get();
        };
    }

    // Overwritten by each read, so after a lookup it holds the last record probed.
    tCodeRecord Buffer;
    // Record numbers in the order they were read; they add up over lookups until a test clears
    // them.
    std::vector<int> Reads;

private:
    fs::path folder, path;
    std::FILE* file = nullptr;
};

TEST(FindKey, SortedRecordsAndAnAppendedTail) {
    tCodeFile codes({"10", "20", "30", "40", "50", "15", "05"});
    struct Case {
        const char* key;
        int tail;
        int expected;
    };
    // A positive result is the record found, a negative one the place where the key would go: 35
    // belongs before record 4, so -4. A key below the first and a key above the last both give -1,
    // so 05 and 60 look alike. Keys compare as text: 100 falls between 10 and 20, so -2. With a
    // tail of 2, records 6 and 7 are searched as well, and a miss still reports the place in the
    // sorted part.
    const std::vector<Case> cases = {
        {"30", 0, 3}, {"10", 0, 1},  {"50", 0, 5},  {"05", 0, -1}, {"60", 0, -1}, {"35", 0, -4},
        {"25", 0, -2}, {"15", 2, 6}, {"05", 2, 7},  {"35", 2, -4}, {"99", 2, -1}, {"1", 0, -1},
        {"100", 0, -2},
    };
    for (const auto& c : cases) {
        codes.Reads.clear();
        int found = FindKey(c.key, 1, 5, c.tail, codes.Reader());
        EXPECT_EQ(found, c.expected) << c.key << " tail " << c.tail;
        if (found > 0) {
            // The caller's buffer holds the found record: no probe after the match.
            EXPECT_EQ(codes.Reads.back(), found) << c.key;
            // Copied out first because EXPECT_EQ takes its arguments by reference and Value lies
            // unaligned at offset 9 of the packed record.
            int32_t value = codes.Buffer.Value;
            EXPECT_EQ(value, 1000 + found) << c.key;
        }
        // Reads of the tail, records 6 and 7, are left out: the bound of 4 concerns the search in
        // the sorted part alone.
        int sortedReads = static_cast<int>(std::count_if(codes.Reads.begin(), codes.Reads.end(),
                                                         [](int n) { return n <= 5; }));
        EXPECT_LE(sortedReads, 4) << c.key;
    }
}

TEST(FindKey, WithoutASortedPart) {
    tCodeFile codes({"30", "10", "20", "50", "40"});
    codes.Reads.clear();
    // An upper bound of 0 means there is no sorted part: the records are read in order from the
    // first one, and a miss gives -1.
    EXPECT_EQ(FindKey("99", 1, 0, 3, codes.Reader()), -1);
    EXPECT_EQ(codes.Reads, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(FindKey("20", 1, 0, 3, codes.Reader()), 3);
    // From record 3 to the tail count: records 3..5.
    codes.Reads.clear();
    EXPECT_EQ(FindKey("10", 3, 0, 5, codes.Reader()), -1);
    EXPECT_EQ(codes.Reads, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(FindKey("40", 3, 0, 5, codes.Reader()), 5);
}

TEST(FindKey, KeysCompareAsUnsignedBytes) {
    // Š (8A) and ž (9E) of code page 1250 sort after every ASCII letter.
    tCodeFile codes({"A", "M", "Z", "\x8A", "\x9E"});
    // Taken as signed chars, 8A and 9E would be negative and rank before A, and the search would
    // turn the wrong way in this list.
    EXPECT_EQ(FindKey("\x8A", 1, 5, 0, codes.Reader()), 4);
    EXPECT_EQ(FindKey("\x9E", 1, 5, 0, codes.Reader()), 5);
    EXPECT_EQ(FindKey("B", 1, 5, 0, codes.Reader()), -2);
}

TEST(FindKey, SortedKeysAreCutTo80Characters) {
    std::vector<std::string> keys = {"a", "b", std::string(90, 'm'), "y", "z"};
    // Captures keys by reference, so the record appended further down is seen through the same
    // callback.
    tGetKey get = [&](int n) { return keys[n - 1]; };
    EXPECT_EQ(FindKey(std::string(80, 'm'), 1, 5, 0, get), 3);
    // The stored key is cut to 80 characters but the searched one is not, so 90 m's rank after
    // record 3 and before y: -4.
    EXPECT_EQ(FindKey(std::string(90, 'm'), 1, 5, 0, get), -4);
    // The appended tail compares in full.
    keys.push_back(std::string(85, 'q'));
    EXPECT_EQ(FindKey(std::string(85, 'q'), 1, 5, 1, get), 6);
    EXPECT_EQ(FindKey(std::string(80, 'q'), 1, 5, 1, get), -4);
}

TEST(FindPrefix, FirstRecordWithThePrefix) {
    const std::vector<std::string> words = {"Auto", "Bal\xEDk", "Bota", "Cena"};
    tGetKey get = [&](int n) { return words[n - 1]; };
    struct Case {
        const char* prefix;
        int expected;
    };
    // A miss is reported differently from FindKey: Bz gives -3, the last word below it, not -4,
    // the first above. Z, past the end, gives -4, and 0, with nothing below it, gives -1.
    const std::vector<Case> cases = {
        {"B", 2}, {"Bo", 3}, {"Z", -4}, {"A", 1}, {"", 1}, {"Ba", 2}, {"Bz", -3}, {"0", -1}, {"Cena", 4},
    };
    for (const auto& c : cases) EXPECT_EQ(FindPrefix(c.prefix, 1, 4, get), c.expected) << c.prefix;

    // Halving 1..7 lands on record 4, which already matches B, so the search must go on to the
    // left until record 2.
    const std::vector<std::string> repeated = {"Ab", "Ba", "Ba", "Ba", "Bb", "Ca", "Da"};
    tGetKey getRepeated = [&](int n) { return repeated[n - 1]; };
    EXPECT_EQ(FindPrefix("B", 1, 7, getRepeated), 2);
    EXPECT_EQ(FindPrefix("Bb", 1, 7, getRepeated), 5);
}

// The sort as the suite has always run it, with its fixed stack of 14 ranges: fine below
// 16384 items, and the order (ties included) that the mended sort must keep.
void FixedStackSort(int n, const std::function<bool(int, int)>& less, const std::function<void(int, int)>& swap) {
    // Ranges still to be sorted. The larger part waits here while the smaller, at most about half
    // of the range, is sorted at once, so the depth grows with log2 n, and 2 to the 14th is 16384.
    int stackL[14], stackR[14];
    int top = 0;
    stackL[0] = 1;
    stackR[0] = n;
    while (top >= 0) {
        int left = stackL[top], right = stackR[top];
        --top;
        while (left < right) {
            // p is the pivot's position, not its value, because items can be compared only by
            // index.
            int i = left, j = right, p = (left + right) / 2;
            do {
                while (less(i, p)) ++i;
                while (less(p, j)) --j;
                // Both scans also stop on keys equal to the pivot and swap them, so ties do not
                // keep their input order.
                if (i <= j) {
                    swap(i, j);
                    // The swap can move the pivot, and p must follow it. With keys 3, 1, 2 and p =
                    // 2, i stops at 1 and j at 2; the swap gives 1, 3, 2 and p becomes 1.
                    if (p == i) {
                        p = j;
                    } else if (p == j) {
                        p = i;
                    }
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - left < right - i) {
                if (i < right) stackL[++top] = i, stackR[top] = right;
                right = j;
            } else {
                if (left < j) stackL[++top] = left, stackR[top] = j;
                left = i;
            }
        }
    }
}

// Id is the item's position before the sort, which shows how equal keys were ordered.
struct tItem {
    int Key;
    int Id;
};

// The standard fixes the output of mt19937 for a given seed, so a failure can be repeated with the
// same items.
std::vector<tItem> RandomItems(int n, int distinct, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<tItem> items(n + 1);  // items[0] unused: items count from 1
    for (int k = 1; k <= n; ++k) items[k] = {static_cast<int>(random() % distinct), k};
    return items;
}

void SortItems(std::vector<tItem>& items, decltype(&QuickSortIdx) sort) {
    sort(
        static_cast<int>(items.size()) - 1, [&](int i, int j) { return items[i].Key < items[j].Key; },
        [&](int i, int j) { std::swap(items[i], items[j]); });
}

TEST(QuickSortIdx, SortsLargeInputsWithManyDuplicates) {
    // The last two sizes lie beyond the 16384 items of the fixed stack. From 1000 items up, about
    // 50 share each key.
    for (int n : {2, 3, 17, 1000, 20000, 1000000}) {
        std::vector<tItem> items = RandomItems(n, std::max(2, n / 50), static_cast<unsigned>(n));
        std::vector<int> expected;
        for (int k = 1; k <= n; ++k) expected.push_back(items[k].Key);
        std::sort(expected.begin(), expected.end());
        SortItems(items, QuickSortIdx);
        std::vector<int> sorted;
        for (int k = 1; k <= n; ++k) sorted.push_back(items[k].Key);
        ASSERT_EQ(sorted, expected) << n;
    }
}

TEST(QuickSortIdx, OrderedEqualAndReversedInputs) {
    const int n = 100000;
    std::vector<tItem> equal(n + 1, tItem{7, 0}), ascending(n + 1), descending(n + 1);
    for (int k = 1; k <= n; ++k) {
        ascending[k] = {k, k};
        // Keys run from 99999 down to 0.
        descending[k] = {n - k, k};
    }
    for (auto* items : {&equal, &ascending, &descending}) {
        SortItems(*items, QuickSortIdx);
        EXPECT_TRUE(std::is_sorted(items->begin() + 1, items->end(),
                                   [](const tItem& a, const tItem& b) { return a.Key < b.Key; }));
    }
}

TEST(QuickSortIdx, KeepsTheOrderOfTies) {
    // 10000 items stay within the reach of FixedStackSort, and 37 distinct keys leave about 270
    // ties for each.
    std::vector<tItem> mended = RandomItems(10000, 37, 42);
    std::vector<tItem> original = mended;
    SortItems(mended, QuickSortIdx);
    SortItems(original, FixedStackSort);
    // Comparing Id rather than Key demands the same permutation, not merely a sorted result.
    for (std::size_t k = 1; k < mended.size(); ++k) ASSERT_EQ(mended[k].Id, original[k].Id) << k;
}

TEST(QuickSortIdx, TinyInputs) {
    int lessCalls = 0, swapCalls = 0;
    auto less = [&](int, int) { return ++lessCalls, false; };
    auto swap = [&](int, int) { ++swapCalls; };
    // With fewer than two items there is no pair to compare, so neither callback may run.
    QuickSortIdx(0, less, swap);
    QuickSortIdx(1, less, swap);
    EXPECT_EQ(lessCalls + swapCalls, 0);
    std::vector<int> two = {0, 2, 1};
    QuickSortIdx(
        2, [&](int i, int j) { return ++lessCalls, two[i] < two[j]; }, [&](int i, int j) { std::swap(two[i], two[j]); });
    EXPECT_GE(lessCalls, 1);
    EXPECT_EQ(two, (std::vector<int>{0, 1, 2}));
}

}  // namespace
