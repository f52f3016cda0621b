// The planning pairs when things go wrong: headers that point outside their row file, garbage
// counters, a sort that fails, and sorts killed at every step of the replacement.
#include "pair_fixture.h"

#include "framework/merge_sort.h"
#include "platform/io_error.h"
#include "runtime/text_format.h"
#include "tests/framework/sort_faults.h"
#include "tests/runtime/other_holder.h"
#include "tests/runtime/power_cut.h"
#include "tests/runtime/workstations.h"
#include "tests/wrong_length.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

struct tBadInputCase {
    const char* Title;
    std::vector<tTestHeader> Headers;
    std::optional<std::vector<std::string>> Rows;  // none: rm01r.dta missing
    const char* Counter;
    int32_t Tail;               // as the reader takes the counter
    std::vector<tTestHeader> Sorted;
    std::vector<std::string> SortedRows;
};

// Norm A points outside the row file, or the counter is garbage; B is sound.
const tBadInputCase kBadInput[] = {
    {"address beyond the row file", {{1, "A", 2, 1}, {2, "B", 1, 0}}, {{"B.1", "A.1"}}, "", 0,
     {{1, "A", 0, 1}, {2, "B", 1, 0}}, {"B.1"}},
    {"negative address", {{1, "A", 1, -1}, {2, "B", 1, 0}}, {{"B.1"}}, "", 0, {{1, "A", 0, -1}, {2, "B", 1, 0}}, {"B.1"}},
    {"count 65535", {{1, "A", 65535, 0}, {2, "B", 1, 1}}, {{"A.1", "B.1"}}, "", 0,
     {{1, "A", 0, 0}, {2, "B", 1, 0}}, {"B.1"}},
    {"missing row file", {{1, "A", 2, 0}, {2, "B", 0, 0}}, std::nullopt, "", 0, {{1, "A", 0, 0}, {2, "B", 0, 0}}, {}},
    {"counter abcde", {{1, "A", 1, 0}, {2, "B", 1, 1}}, {{"A.1", "B.1"}}, "abcde", 0,
     {{1, "A", 1, 0}, {2, "B", 1, 1}}, {"A.1", "B.1"}},
    {"counter above the headers", {{2, "B", 1, 1}, {1, "A", 1, 0}}, {{"A.1", "B.1"}}, "99999", 2,
     {{1, "A", 1, 0}, {2, "B", 1, 1}}, {"A.1", "B.1"}},
};

class PairFaultsTest : public tPairTest {
protected:
    std::string KeyOf(const tTestHeader& header) const {
        std::string bytes = Headers(tPairKind::Norms, {header});
        return PairKey(PairOf(tPairKind::Norms), bytes.data());
    }
};

// No read outside the row file: the reader gives a bad header no rows and still finds every
// key; the sort keeps it with no rows and names it in the protocol.
TEST_F(PairFaultsTest, HeadersPointingOutsideTheRowFileHaveNoRows) {
    for (const tBadInputCase& c : kBadInput) {
        SCOPED_TRACE(c.Title);
        std::filesystem::remove(Data(kNormRowFile));
        std::filesystem::remove(Data("PROTOKOL.PRT"));
        WriteBytes(kNormHeaderFile, Headers(tPairKind::Norms, c.Headers));
        if (c.Rows) WriteBytes(kNormRowFile, Rows(tPairKind::Norms, *c.Rows));
        SetJob("RM01H", c.Counter);
        {
            tPairFile<tNormHeader> norms;
            EXPECT_EQ(norms.TailCount(), c.Tail);
            for (const tTestHeader& expected : c.Sorted) {
                tNormHeader header;
                ASSERT_GE(norms.Find(KeyOf(expected), header), 1) << expected.Name;
                EXPECT_EQ(norms.Rows(header).size(), expected.Count) << expected.Name;
            }
        }
        SortUnderPairLock(tPairKind::Norms);
        EXPECT_BYTES(ReadBytes(kNormHeaderFile), Headers(tPairKind::Norms, c.Sorted));
        EXPECT_BYTES(ReadBytes(kNormRowFile), Rows(tPairKind::Norms, c.SortedRows));
        bool bad = c.Sorted[0].Count != c.Headers[0].Count;
        std::string line = "Chybná adresa řádků "_cp + KeyOf(c.Sorted[0]);
        EXPECT_EQ(Protocol().find(line) != std::string::npos, bad) << Protocol();
    }
}

// Another workstation reads the row file at the moment of the replacement: the sort gives way
// and the pair stays as it was, to be sorted the next time.
TEST_F(PairFaultsTest, AFileHeldElsewhereKeepsTheOldPair) {
    WritePair(tPairKind::Norms, {{2, "B", 1, 1}, {1, "A", 1, 0}}, {"A.1", "B.1"});
    SetJob("RM20", "A");
    std::map<std::string, std::string> before = PairFiles();
    {
        tOtherHolder other(kNormRowFile);
        ASSERT_TRUE(other.Held);
        SortUnderPairLock(tPairKind::Norms);
    }
    EXPECT_TRUE(Logged("warning: " + "Se souborem se pracuje"_cp)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(PairFiles(), before);
    EXPECT_FALSE(SwitchLeftovers(PairOf(tPairKind::Norms).SwitchName));
}

// A pair file whose length is no whole number of records is named by its reader and by its
// sort, which leaves every file of the pair as it was: written back as whole records, it would
// lose its tail or garble every record after the fault. One end-of-file byte 0x1A after the
// records is no damage.
TEST_F(PairFaultsTest, AFileOfAWrongLengthIsNamedAndNotSorted) {
    struct Case {
        tPairKind Kind;
        bool RowFile;
        std::function<std::string(std::string)> Spoil;
        bool Whole;
    };
    for (const Case& c : std::vector<Case>{{tPairKind::Norms, false, LastByteCut, false},
                                           {tPairKind::Plans, true, ByteAdded, false},
                                           {tPairKind::CompositePlans, false, BytesInserted, false},
                                           {tPairKind::MaterialSheets, true, LastByteCut, false},
                                           {tPairKind::Norms, true, EndMarkAdded, true}}) {
        const tPair& pair = PairOf(c.Kind);
        std::string file = c.RowFile ? pair.RowFile : pair.HeaderFile;
        SCOPED_TRACE(file + (c.Whole ? " with its end mark" : ""));
        WritePair(c.Kind, {{2, "B", 1, 1}, {1, "A", 1, 0}}, {"A.1", "B.1"});
        WriteBytes(file, c.Spoil(ReadBytes(file)));
        std::map<std::string, std::string> before = PairFiles();
        Log.Log.clear();
        std::string refusal;
        try {
            tPairReader reader(pair);
        } catch (const tIoError& error) {
            refusal = IoErrorText(error);
        }
        EXPECT_EQ(refusal, c.Whole ? "" : "Chybná délka souboru "_cp + file);
        SortUnderPairLock(c.Kind);
        EXPECT_EQ(Logged("Chybná délka souboru "_cp), !c.Whole) << ::testing::PrintToString(Log.Log);
        if (!c.Whole) {
            EXPECT_EQ(PairFiles(), before);
        }
        EXPECT_FALSE(SwitchLeftovers(pair.SwitchName));
        for (const char* name : {pair.HeaderFile, pair.RowFile}) std::filesystem::remove(Data(name));
    }
}

// A failed sort changes nothing; the next one merges the new plans as if the first had not run.
TEST_F(NewPlansTest, AFailedSortLeavesEveryFileAndKey) {
    WriteBytes("pl01h.idx", "idx");
    std::map<std::string, std::string> before = PairFiles();
    SetSortTestHooks(2, [](int32_t runs) {
        if (runs == 1) FillTheDiskUnderTheSortWorkFile();
    });
    SortUnderPairLock(tPairKind::Plans);
    SetSortTestHooks(0, {});
    std::string failure = "Třízení skončilo chybou "_cp + FormatPic("###", ErrorNumberFromErrno(ENOSPC));
    EXPECT_TRUE(Logged("warning: " + failure)) << ::testing::PrintToString(Log.Log);
    EXPECT_EQ(PairFiles(), before);
    EXPECT_TRUE(std::filesystem::exists(folder / "plhl.wrk"));
    EXPECT_TRUE(std::filesystem::exists(folder / "plra.wrk"));
    EXPECT_EQ(GetJobParam("PLOD"), "730600");
    EXPECT_FALSE(SwitchLeftovers(PairOf(tPairKind::Plans).SwitchName));

    SortUnderPairLock(tPairKind::Plans);
    EXPECT_BYTES(ReadBytes(kPlanHeaderFile), MergedHeaders());
    EXPECT_BYTES(ReadBytes(kPlanRowFile), MergedRows());
    EXPECT_FALSE(std::filesystem::exists(folder / "plhl.wrk"));
}

// Killed after the pair was replaced, before the new plans' work files went: the next run merges
// the same plans over the same range again and gives the same pair.
TEST_F(NewPlansTest, AMergeKilledBeforeTheWorkFilesGoIsDoneAgainAlike) {
    int status = ExitStatusOf(StartWorkstation("01", [] {
        SetFileSwitchHook([](tSwitchPoint at, int index) {
            if (at == tSwitchPoint::RunStep && index == kNewPlansMerged) ::_exit(kCrashedExit);
        });
        SortUnderPairLock(tPairKind::Plans);
    }));
    ASSERT_EQ(status, kCrashedExit);
    ASSERT_TRUE(std::filesystem::exists(folder / "plhl.wrk"));
    EXPECT_BYTES(ReadBytes(kPlanHeaderFile), MergedHeaders());

    SortUnderPairLock(tPairKind::Plans);
    EXPECT_BYTES(ReadBytes(kPlanHeaderFile), MergedHeaders());
    EXPECT_BYTES(ReadBytes(kPlanRowFile), MergedRows());
    EXPECT_FALSE(std::filesystem::exists(folder / "plhl.wrk"));
    EXPECT_FALSE(std::filesystem::exists(folder / "plra.wrk"));
    EXPECT_EQ(GetJobParam("PLDO"), "");
}

// A norm sort killed at each step of the replacement: once a reader has recovered, the pair is
// wholly the old one (killed before the commit) or wholly the sorted one, every block inside its
// row file.
TEST_F(PairFaultsTest, ASortKilledAtAnyStepLeavesTheOldPairOrTheNew) {
    WritePair(tPairKind::Norms, {{3, "C", 1, 2}, {1, "A", 2, 0}, {2, "B", 1, 4}}, {"A.1", "A.2", "C.1", "X.1", "B.1"});
    WriteBytes("rm01h.idx", "idx");
    SetJob("RM20", "A");
    SetJob("RM01H", "    1");
    std::map<std::string, std::string> before = PairFiles();
    SortUnderPairLock(tPairKind::Norms);
    std::map<std::string, std::string> after = PairFiles();
    ASSERT_NE(after, before);

    using tPoint = std::pair<tSwitchPoint, int>;
    for (tPoint point : {tPoint{tSwitchPoint::Staged, 0}, tPoint{tSwitchPoint::Committed, 0},
                         tPoint{tSwitchPoint::Renamed, 0}, tPoint{tSwitchPoint::Renamed, 1},
                         tPoint{tSwitchPoint::TailDone, 0}}) {
        SCOPED_TRACE(static_cast<int>(point.first) * 10 + point.second);
        for (const auto& [name, bytes] : PairFiles()) std::filesystem::remove(Data(name));
        for (const auto& [name, bytes] : before) WriteBytes(name, bytes);
        int status = ExitStatusOf(StartWorkstation("01", [point] {
            SetFileSwitchHook([point](tSwitchPoint at, int index) {
                if (at == point.first && index == point.second) ::_exit(kCrashedExit);
            });
            SortUnderPairLock(tPairKind::Norms);
        }));
        ASSERT_EQ(status, kCrashedExit);
        tPairFile<tNormHeader> norms;
        for (const tNormHeader& header : norms.AllHeaders()) EXPECT_TRUE(norms.RowsInside(&header)) << header.Name.Get();
        EXPECT_FALSE(SwitchLeftovers(PairOf(tPairKind::Norms).SwitchName));
        EXPECT_EQ(PairFiles(), point.first == tSwitchPoint::Staged ? before : after);
    }
}

// The same sort cut by a power cut before each of its syncs: once a reader in a new process has
// recovered, the pair is wholly the old one (a sort once more then gives the new one) or wholly
// the sorted one. The reader after the first cut that leaves the commit record is cut at each
// of its own syncs too.
TEST_F(PairFaultsTest, APowerCutAtAnySyncLeavesTheOldPairOrTheNew) {
    WritePair(tPairKind::Norms, {{3, "C", 1, 2}, {1, "A", 2, 0}, {2, "B", 1, 4}}, {"A.1", "A.2", "C.1", "X.1", "B.1"});
    WriteBytes("rm01h.idx", "idx");
    SetJob("RM20", "A");
    SetJob("RM01H", "    1");
    std::map<std::string, std::string> before = PairFiles();
    tFolderTree start = SaveFolderTree(folder);
    auto sort = [] { SortUnderPairLock(tPairKind::Norms); };
    ASSERT_EQ(ExitStatusOf(StartWorkstation("01", sort)), 0);
    std::map<std::string, std::string> after = PairFiles();
    ASSERT_NE(after, before);
    PutFolderTree(folder, start);
    const std::string switchName = PairOf(tPairKind::Norms).SwitchName;
    auto read = [] {
        tPairFile<tNormHeader> norms;
        for (const tNormHeader& header : norms.AllHeaders())
            if (!norms.RowsInside(&header)) return false;
        return true;
    };
    auto judged = [&](int) {
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", read)), 0);
        EXPECT_FALSE(SwitchLeftovers(switchName));
        if (PairFiles() == after) return;
        EXPECT_EQ(PairFiles(), before);
        ASSERT_EQ(ExitStatusOf(StartWorkstation("01", sort)), 0);
        EXPECT_EQ(PairFiles(), after);
    };
    auto cut = [&](const std::function<bool()>& run) {
        return [&, run](int at) { return RunWithPowerCut("01", {{folder}, at, {}, {}}, run); };
    };
    bool recoveriesCut = false;
    int trials = 0;
    trials += SweepPowerCuts(folder, {}, cut([&] {
                                 sort();
                                 return true;
                             }),
                             [&](int at) {
                                 if (!recoveriesCut && std::filesystem::exists(Data("~" + switchName + ".swr"))) {
                                     recoveriesCut = true;
                                     trials += SweepPowerCuts(folder, {}, cut(read), judged);
                                 }
                                 judged(at);
                             });
    EXPECT_TRUE(recoveriesCut);
    RecordProperty("trials", trials);
}

}  // namespace
