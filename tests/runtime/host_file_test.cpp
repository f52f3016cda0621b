#include "runtime/host_file.h"

#include "platform/io_error.h"
#include "runtime_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>

namespace {

class ReplacementFileTest : public RuntimeTest {
protected:
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Data))
            if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(ReplacementFileTest, TargetChangesOnlyAtCommitAndNothingStaysBehind) {
    WriteBytes(Data / "SK03.DTA", "old");
    for (bool workFile : {false, true}) {
        SCOPED_TRACE(workFile ? "CommitWorkFile" : "Commit");
        tReplacementFile file;
        ASSERT_EQ(file.Create("D:\\DATA\\sk03.dta"), 0);
        std::string block(300'000, workFile ? 'w' : 'n');  // more than one gathered block
        ASSERT_EQ(file.Append(block), 0);
        ASSERT_EQ(file.Append("end", 3), 0);
        EXPECT_NE(ReadBytes(Data / "SK03.DTA"), block + "end");
        ASSERT_EQ(workFile ? file.CommitWorkFile() : file.Commit(), 0);
        EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), block + "end");
    }
    {
        tReplacementFile file;
        ASSERT_EQ(file.Create("D:\\DATA\\SK03.DTA"), 0);
        ASSERT_EQ(file.Append(std::string(10, 'x')), 0);
    }  // dropped without Commit
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA").size(), 300'003u);
    EXPECT_TRUE(Leftovers().empty());

    tReplacementFile nowhere;
    EXPECT_EQ(nowhere.Create("D:\\NOFOLDER\\X.DTA"), 3);
}

// Records appended one by one into a file written behind, as a sort's output is: the target
// gets every byte in order; under a size limit that a later block breaks, the failure comes
// from an Append or from the Commit at the latest, and the target stays as it was.
TEST_F(ReplacementFileTest, AFileWrittenBehindIsWholeOrItsFailureIsTold) {
    std::string expected;
    for (int number = 0; expected.size() < (3u << 20); ++number) expected += "record " + std::to_string(number) + ";";
    for (rlim_t limit : {RLIM_INFINITY, rlim_t(1) << 20}) {
        SCOPED_TRACE(limit);
        WriteBytes(Data / "SK04.WRK", "old");
        std::vector<int> errors;
        {
            tFileSizeLimit limited(limit);
            tReplacementFile file;
            ASSERT_EQ(file.Create("D:\\DATA\\sk04.wrk"), 0);
            file.WriteBehind();
            for (std::size_t at = 0; at < expected.size(); at += 40)
                if (int error = file.Append(expected.substr(at, 40))) errors.push_back(error);
            if (int error = file.CommitWorkFile()) errors.push_back(error);
        }
        if (limit == RLIM_INFINITY) {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(ReadBytes(Data / "SK04.WRK") == expected);
        } else {
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front(), kErrWriteFailure);
            EXPECT_EQ(ReadBytes(Data / "SK04.WRK"), "old");
        }
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(ReplacementFileTest, AWriterKilledHalfwayLeavesTheOldFile) {
    WriteBytes(Data / "SK03.DTA", "old content");
    pid_t child = fork();
    if (child == 0) {
        tReplacementFile file;
        if (file.Create("D:\\DATA\\SK03.DTA") != 0) _exit(1);
        file.Append(std::string(1 << 20, 'n'));
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "old content");
    ASSERT_EQ(Leftovers().size(), 1u);  // the dead writer's temporary, ignored by every later one
    EXPECT_EQ(WriteFileAtomically("D:\\DATA\\SK03.DTA", "new"), 0);
    EXPECT_EQ(ReadBytes(Data / "SK03.DTA"), "new");
}

// Files of tens of megabytes are sent to the disk in steps while they are written: every way of
// appending keeps each byte where it belongs across the steps, and a range running past its
// source's end still says so.
TEST_F(ReplacementFileTest, LargeAppendsKeepEveryByteInPlace) {
    std::string source;
    for (int number = 0; source.size() < (20u << 20); ++number) source += std::to_string(number) + ",";
    WriteBytes(Data / "SRCLARGE.DTA", source);
    tHostFile input;
    ASSERT_EQ(input.Open("D:\\DATA\\SRCLARGE.DTA", O_RDONLY), 0);
    const std::size_t range = 17u << 20;
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "written behind" : "written at once");
        tReplacementFile file;
        ASSERT_EQ(file.Create("D:\\DATA\\LARGE.DTA"), 0);
        if (behind) file.WriteBehind();
        ASSERT_EQ(file.Append(source.data(), 9u << 20), 0);
        for (std::size_t at = 0; at < (9u << 20); at += 138) ASSERT_EQ(file.Append(source.substr(at, 138)), 0);
        ASSERT_EQ(file.AppendRange(input, 5, static_cast<int64_t>(range)), 0);
        ASSERT_EQ(file.AppendCopyOf(input), 0);
        ASSERT_EQ(file.Commit(), 0);
        std::string expected = source.substr(0, 9u << 20);
        for (std::size_t at = 0; at < (9u << 20); at += 138) expected += source.substr(at, 138);
        expected += source.substr(5, range) + source;
        EXPECT_TRUE(ReadBytes(Data / "LARGE.DTA") == expected);
    }
    tReplacementFile pastTheEnd;
    ASSERT_EQ(pastTheEnd.Create("D:\\DATA\\LARGE.DTA"), 0);
    EXPECT_EQ(pastTheEnd.AppendRange(input, static_cast<int64_t>(source.size()) - (9 << 20), 10 << 20), kErrReadPastEnd);
    pastTheEnd.Discard();
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
