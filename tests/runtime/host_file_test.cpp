#include "runtime/host_file.h"

#include "runtime_fixture.h"

#include <csignal>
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

}  // namespace
