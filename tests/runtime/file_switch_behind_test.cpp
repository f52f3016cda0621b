// A switch that writes behind its run: the same bytes as one that writes directly, and every
// failure of its thread raised on the run's thread as the direct write or copy raises it.
#include "runtime/file_switch.h"

#include "platform/io_error.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <map>
#include <memory>

namespace {

class FileSwitchBehindTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        WriteBytes("b.dta", "old b");
        WriteBytes("source.dta", "0123456789");
    }
    std::shared_ptr<const tHostFile> Source() {
        auto source = std::make_shared<tHostFile>();
        EXPECT_EQ(source->Open(DataPath("source.dta"), O_RDONLY), 0);
        return source;
    }
};

// Small appends across several blocks, a block of more than a megabyte, ranges of a source the
// caller lets go of at once, a staged copy changed at an offset and a direct copy in between.
TEST_F(FileSwitchBehindTest, ARunWrittenBehindLeavesTheBytesOfADirectOne) {
    std::map<std::string, std::string> written[2];
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind);
        tFileSwitch run("TS");
        if (behind) run.WriteBehind();
        tStagedFile& a = run.Stage("a.dta");
        for (int k = 0; k < 300'000; ++k) a.Append("line " + std::to_string(k) + "\n");
        a.Append(std::string(1'500'000, 'x'));
        a.Append("end");
        tStagedFile& c = run.Stage("c.dta");
        c.Append("<");
        c.AppendRange(Source(), 7, 3);
        c.AppendRange(Source(), 0, 2);
        tHostFile kept;
        ASSERT_EQ(kept.Open(DataPath("source.dta"), O_RDONLY), 0);
        c.AppendRange(kept, 2, 2);
        c.Append(">");
        c.StartWriteBack();
        tStagedFile& b = run.StageCopy("b.dta");
        b.Append(" + more");
        b.WriteAt("N", 1, 0);
        int64_t aSize = a.Size();
        run.Commit();
        written[behind] = DataFiles();
        EXPECT_EQ(static_cast<int64_t>(written[behind]["a.dta"].size()), aSize);
        EXPECT_EQ(written[behind]["c.dta"], "<7890123>");
        EXPECT_EQ(written[behind]["b.dta"], "Nld b + more");
        EXPECT_FALSE(SwitchLeftovers("TS"));
        for (const char* name : {"a.dta", "c.dta"}) std::filesystem::remove(Data(name));
        WriteBytes("b.dta", "old b");
    }
    EXPECT_EQ(written[true], written[false]);
}

// A copy that finds its source shorter fails on its file's thread: the run learns it when it
// catches up, at the next direct step on that file, or at the commit when it went on with
// other files, as the read past the end naming the source; the folder stays as it was.
TEST_F(FileSwitchBehindTest, AShortCopyBehindIsRaisedNamingItsSource) {
    std::map<std::string, std::string> before = DataFiles();
    std::string sourceHost = Source()->HostPath();
    enum class tLearns { ByCatchUp, ByAStepOnTheFile, ByTheCommit };
    for (tLearns learns : {tLearns::ByCatchUp, tLearns::ByAStepOnTheFile, tLearns::ByTheCommit}) {
        SCOPED_TRACE(static_cast<int>(learns));
        {
            tFileSwitch run("TS");
            run.WriteBehind();
            tStagedFile& c = run.Stage("c.dta");
            c.AppendRange(Source(), 5, 20);
            tStagedFile& a = run.Stage("a.dta");
            auto raised = [&](const std::function<void()>& step) {
                try {
                    step();
                    ADD_FAILURE() << "no error raised";
                } catch (const tIoError& error) {
                    EXPECT_EQ(error.Code, kErrReadPastEnd);
                    EXPECT_EQ(std::string(error.what()), sourceHost);
                }
            };
            if (learns == tLearns::ByCatchUp) raised([&] { run.CatchUp(); });
            if (learns == tLearns::ByAStepOnTheFile) raised([&] { c.WriteAt("x", 1, 0); });
            if (learns == tLearns::ByTheCommit) {
                a.WriteAt("x", 1, 0);  // another file's step goes on
                raised([&] { run.Commit(); });
            } else {
                EXPECT_THROW(run.Commit(), tIoError);
            }
        }
        EXPECT_EQ(DataFiles(), before);
        EXPECT_FALSE(SwitchLeftovers("TS"));
    }
}

// A write that fails on the thread (a file limit, as a full disk) is raised by the commit, with
// the temporary's name, before any record is written.
TEST_F(FileSwitchBehindTest, AFailedWriteBehindIsRaisedByTheCommit) {
    std::map<std::string, std::string> before = DataFiles();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        bool raised = false;
        try {
            tFileSwitch run("TS");
            run.WriteBehind();
            run.Stage("a.dta").Append(std::string(2'000'000, 'x'));
            run.Stage("c.dta").Append("c");
            run.Commit();
        } catch (const tIoError& error) {
            std::string name = error.what();
            raised = error.Code == kErrWriteFailure && name.find("~TS") != std::string::npos &&
                     name.ends_with(".swt");
        }
        ::_exit(raised ? 0 : 1);
    }
    EXPECT_EQ(ExitStatusOf(pid), 0);
    EXPECT_EQ(DataFiles(), before);
    EXPECT_FALSE(SwitchLeftovers("TS"));
}

}  // namespace
