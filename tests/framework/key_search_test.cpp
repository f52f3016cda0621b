#include "framework/key_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct tKeys {
    std::vector<std::string> Keys;
    int Reads = 0;
    tKeyOfPosition Of() {
        return [this](int p) {
            ++Reads;
            return Keys.at(static_cast<std::size_t>(p - 1));
        };
    }
    int Count() const { return static_cast<int>(Keys.size()); }
};

TEST(KeySearch, SortedPartThenUnsortedTail) {
    tKeys file{{"AA", "ABC", "ABD", "B", "C", "Z", "M", "BB"}};  // the last 3 appended since the sort
    struct tCase {
        std::string Key;
        int Sorted;
        int Expected;
    };
    std::vector<tCase> cases = {
        {"AA", 5, 1},      // the first key
        {"A", 8, -1},      // below every key, no tail
        {"A", 5, -9},      // below every sorted key: the tail is scanned too
        {"ABD", 5, 3},     // found by the binary search
        {"C", 5, 5},       // the last sorted key
        {"M", 5, 7},       // only in the unsorted tail
        {"BB", 5, 8},      // the last record
        {"AB", 5, -9},     // nowhere: minus one past the whole tail
        {"ZZ", 8, -8},     // all taken as sorted: above every key, where it would stand
        {"BA", 0, -9},     // nothing sorted: a plain scan
    };
    for (const auto& c : cases) EXPECT_EQ(SearchKey(c.Key, c.Sorted, file.Count(), file.Of()), c.Expected) << c.Key;
}

TEST(KeySearch, BinarySearchReadsFewRecords) {
    tKeys file;
    for (int i = 0; i < 4096; ++i) file.Keys.push_back(std::to_string(100000 + i));
    EXPECT_EQ(SearchKey("103000", 4096, 4096, file.Of()), 3001);
    EXPECT_LE(file.Reads, 16);
}

TEST(KeySearch, PrefixSearchCoversOnlyTheSortedPart) {
    tKeys file{{"AA", "ABC", "ABD", "B", "AB9"}};
    EXPECT_EQ(FindRecord("AB", 4, file.Of()), 2);
    EXPECT_EQ(FindRecord("B", 4, file.Of()), 4);
    EXPECT_LT(FindRecord("AB9", 4, file.Of()), 0);  // appended after the sort
    EXPECT_LT(FindRecord("0", 4, file.Of()), 0);
    EXPECT_EQ(FindRecord("AA", 0, file.Of()), -1);
}

}  // namespace
