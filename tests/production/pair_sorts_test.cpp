// The four sorts of the planning pairs over one fixture each, and the reader's look-ups before
// and after a sort.
#include "pair_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A sorted part (A, deleted B, C, E edited twice, so its two earlier blocks X are garbage), then
// a tail of three appended headers: D, A0 and C2, whose key equals C's.
const std::vector<tTestHeader> kHeaders = {
    {1, "A", 2, 0}, {2, "B", 1, 2, true}, {3, "C", 1, 3}, {5, "E", 2, 6},
    {4, "D", 1, 8}, {0, "A0", 1, 9},      {3, "C2", 1, 10},
};
const std::vector<std::string> kRows = {"A.1", "A.2", "B.1", "C.1", "X.1", "X.2", "E.1", "E.2", "D.1", "A0.1", "C2.1"};

class PairSortTest : public tPairTest {
protected:
    void WriteFixture(tPairKind kind) {
        WritePair(kind, kHeaders, kRows);
        WriteBytes(PairOf(kind).IndexFile, std::string(24, '\x07'));
        SetJob(PairOf(kind).FlagKey, "A");
        SetJob(PairOf(kind).CounterKey, "    3");
    }
};

// Equal keys come out in the merge sort's order, later put first: both norms (and plans) of
// key 3 stay, C2 before C; of the two material sheets only C2, the first in sorted order.
TEST_F(PairSortTest, EachPairIsSortedWithItsLatestBlocksFromAddressZero) {
    for (const tPairBuilder& builder : PairBuilders()) {
        SCOPED_TRACE(builder.Title);
        const tPair& pair = PairOf(builder.Kind);
        WriteFixture(builder.Kind);
        SortUnderPairLock(builder.Kind);
        bool oneOfAKey = pair.DropsRepeatedKeys;
        std::vector<tTestHeader> sorted = {{0, "A0", 1, 0}, {1, "A", 2, 1}, {3, "C2", 1, 3}};
        if (!oneOfAKey) sorted.push_back({3, "C", 1, 4});
        int next = oneOfAKey ? 4 : 5;
        sorted.push_back({4, "D", 1, next});
        sorted.push_back({5, "E", 2, next + 1});
        std::vector<std::string> rows = {"A0.1", "A.1", "A.2", "C2.1"};
        if (!oneOfAKey) rows.push_back("C.1");
        rows.insert(rows.end(), {"D.1", "E.1", "E.2"});
        EXPECT_BYTES(ReadBytes(pair.HeaderFile), Headers(builder.Kind, sorted));
        EXPECT_BYTES(ReadBytes(pair.RowFile), Rows(builder.Kind, rows));
        EXPECT_FALSE(std::filesystem::exists(Data(pair.IndexFile)));
        EXPECT_EQ(Job(pair.FlagKey), "");
        EXPECT_EQ(Job(pair.CounterKey), "");
        EXPECT_FALSE(SwitchLeftovers(pair.SwitchName));
    }
    EXPECT_TRUE(Log.Log.empty());
}

// A sort that keeps no header: norms and plans leave two empty files, composite plans and
// material sheets an empty row file and no header file.
TEST_F(PairSortTest, AllHeadersDeleted) {
    for (const tPairBuilder& builder : PairBuilders()) {
        SCOPED_TRACE(builder.Title);
        const tPair& pair = PairOf(builder.Kind);
        WritePair(builder.Kind, {{1, "A", 1, 0, true}, {2, "B", 1, 1, true}}, {"A.1", "B.1"});
        SortUnderPairLock(builder.Kind);
        bool headerFileKept = builder.Kind == tPairKind::Norms || builder.Kind == tPairKind::Plans;
        EXPECT_EQ(std::filesystem::exists(Data(pair.HeaderFile)), headerFileKept);
        EXPECT_EQ(ReadBytes(pair.HeaderFile), "");
        ASSERT_TRUE(std::filesystem::exists(Data(pair.RowFile)));
        EXPECT_EQ(ReadBytes(pair.RowFile), "");
    }
}

// Nothing to sort (norms: a header file under 2 bytes, the others: no rows): the flag and the
// counter are emptied all the same; only the norms' order file goes too.
TEST_F(PairSortTest, NothingToSortEmptiesTheKeys) {
    for (const tPairBuilder& builder : PairBuilders()) {
        SCOPED_TRACE(builder.Title);
        const tPair& pair = PairOf(builder.Kind);
        std::string headers = builder.Kind == tPairKind::Norms ? "" : Headers(builder.Kind, {{1, "A", 0, 0}});
        WriteBytes(pair.HeaderFile, headers);
        WriteBytes(pair.RowFile, "");
        WriteBytes(pair.IndexFile, "idx");
        SetJob(pair.FlagKey, "A");
        SetJob(pair.CounterKey, "    1");
        SortUnderPairLock(builder.Kind);
        EXPECT_EQ(ReadBytes(pair.HeaderFile), headers);
        EXPECT_EQ(std::filesystem::exists(Data(pair.IndexFile)), builder.Kind != tPairKind::Norms);
        EXPECT_EQ(Job(pair.FlagKey), "");
        EXPECT_EQ(Job(pair.CounterKey), "");
    }
}

// The deleted mark counts only whole, its length byte included.
TEST_F(PairSortTest, OnlyTheWholeMarkDeletes) {
    for (const tPairBuilder& builder : PairBuilders()) {
        SCOPED_TRACE(builder.Title);
        const tPair& pair = PairOf(builder.Kind);
        std::string deleted = builder.Header({1, "A", 0, 0, true});
        std::string shorter = deleted;
        shorter[static_cast<std::size_t>(pair.MarkOffset)] = static_cast<char>(pair.Mark.size() - 2);
        EXPECT_TRUE(IsDeletedHeader(pair, deleted.data()));
        EXPECT_FALSE(IsDeletedHeader(pair, shorter.data()));
    }
}

// A header appended after the last sort is found by the tail scan, and after the sort by the
// binary search, with its rows.
TEST_F(PairSortTest, TheReaderFindsATailHeaderBeforeAndAfterTheSort) {
    WritePair(tPairKind::Norms, kHeaders, kRows);
    SetJob("RM01H", "    3");
    tNormHeader header;
    {
        tPairFile<tNormHeader> norms;
        EXPECT_EQ(norms.TailCount(), 3);
        EXPECT_EQ(norms.Find("00001000000004", header), 5);
        EXPECT_EQ(header.Name.Get(), "D");
        EXPECT_EQ(norms.Rows(header).at(0).ItemNo.Get(), "D.1");
        EXPECT_LT(norms.Find("00001000000006", header), 1);
    }
    SortUnderPairLock(tPairKind::Norms);
    tPairFile<tNormHeader> norms;
    EXPECT_EQ(norms.TailCount(), 0);
    EXPECT_EQ(norms.Find("00001000000004", header), 5);
    EXPECT_EQ(int32_t{header.FirstRow}, 5);
    EXPECT_EQ(norms.Find("00001000000000", header), 1);
    EXPECT_EQ(norms.Find("00001000000005", header), 6);
    ASSERT_EQ(norms.Rows(header).size(), 2u);
    EXPECT_EQ(norms.Rows(header)[1].ItemNo.Get(), "E.2");
}

// The new plans replace the stored plans of their range (730600 and 730650, not 730700) and
// are taken whatever their mark; their rows come from =plra.wrk.
TEST_F(NewPlansTest, NewPlansReplaceTheirRange) {
    WriteBytes("pl01h.idx", "idx");
    SortUnderPairLock(tPairKind::Plans);
    EXPECT_BYTES(ReadBytes(kPlanHeaderFile), MergedHeaders());
    EXPECT_BYTES(ReadBytes(kPlanRowFile), MergedRows());
    EXPECT_FALSE(std::filesystem::exists(folder / "plhl.wrk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "plra.wrk"));
    EXPECT_FALSE(std::filesystem::exists(Data("pl01h.idx")));
    for (const char* key : {"PLOD", "PLDO"}) EXPECT_EQ(GetJobParam(key), "") << key;
    for (const char* key : {"PL20", "PL01H"}) EXPECT_EQ(Job(key), "") << key;
    EXPECT_TRUE(Log.Log.empty());
}

// Without new plans nothing is replaced: the range of an earlier merge does not count, and rows
// without their headers (what a merge cut off between its two deletions left) go.
TEST_F(NewPlansTest, WithoutNewPlansTheRangeIsIgnored) {
    std::filesystem::remove(folder / "plhl.wrk");
    std::string stored = ReadBytes(kPlanHeaderFile);
    SortUnderPairLock(tPairKind::Plans);
    EXPECT_BYTES(ReadBytes(kPlanHeaderFile), stored);
    EXPECT_FALSE(std::filesystem::exists(folder / "plra.wrk"));
    EXPECT_EQ(GetJobParam("PLOD"), "");
}

}  // namespace
