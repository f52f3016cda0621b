// The multi-file switch: all files replaced or none, whatever point a crash hits, and the tail
// finished by the next recovery.
#include "runtime/file_switch.h"

#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "tests/framework/data_folder_fixture.h"
#include "tests/runtime/workstations.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>

namespace {

// Descriptors of this process on files whose names are gone.
int DescriptorsOnDeletedFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.ends_with(" (deleted)")) ++count;
    }
    return count;
}

class FileSwitchTest : public tDataFolderTest {
protected:
    void SetUp() override {
        tDataFolderTest::SetUp();
        WriteBytes("a.dta", "old a");
        WriteBytes("b.dta", "old b");
        WriteBytes("waiting.000", "waiting");
        SetJobParamIn(DataPath(""), "VYDEJKY", "SK");
        RegisterSwitchAction("Mark", [this](const std::string& argument) { WriteBytes("mark.txt", argument); });
    }
    void TearDown() override {
        SetFileSwitchHook({});
        RegisterSwitchAction("Mark", {});
        tDataFolderTest::TearDown();
    }
    // The run: a.dta rewritten, b.dta a copy with bytes appended and one changed, c.dta new;
    // the tail deletes the waiting set, clears VYDEJKY and runs the action Mark.
    static void Run() {
        tFileSwitch run("TS");
        run.Stage("a.dta").Append("new a, longer than the old one");
        tStagedFile& b = run.StageCopy("b.dta");
        b.Append(" + more");
        b.WriteAt("N", 1, 0);
        run.Stage("c.dta").Append("new c");
        run.DeleteAfter("waiting.000");
        run.SetDataKeyAfter("VYDEJKY", "");
        run.RunAfter("Mark", "1");
        run.Commit();
    }
    ino_t InodeOf(const std::string& name) {
        struct stat info {};
        return ::stat(Data(name).c_str(), &info) == 0 ? info.st_ino : 0;
    }
    int RunChild(const std::function<void()>& body) {
        pid_t pid = ::fork();
        if (pid == 0) {
            try {
                body();
            } catch (...) {
                ::_exit(1);
            }
            WaitForBackgroundReleases();  // as the program's own end does
            ::_exit(0);
        }
        return ExitStatusOf(pid);
    }
};

TEST_F(FileSwitchTest, ACommitReplacesEveryFileAndRunsTheTail) {
    std::map<std::string, std::string> before = DataFiles();
    // Those of tests before, whose folders are gone (the lock sessions a process keeps open).
    WaitForBackgroundReleases();
    int othersOnDeleted = DescriptorsOnDeletedFiles();
    Run();
    std::map<std::string, std::string> after = DataFiles();
    EXPECT_EQ(after["a.dta"], "new a, longer than the old one");
    EXPECT_EQ(after["b.dta"], "Nld b + more");
    EXPECT_EQ(after["c.dta"], "new c");
    EXPECT_EQ(after.count("waiting.000"), 0u);
    EXPECT_EQ(GetJobParamIn(DataPath(""), "VYDEJKY"), "");
    EXPECT_EQ(after["mark.txt"], "1");
    EXPECT_FALSE(SwitchLeftovers("TS")) << "no record and no temporary stays";
    EXPECT_FALSE(RecoverFileSwitch("TS"));
    EXPECT_EQ(DataFiles(), after);
    WaitForBackgroundReleases();
    EXPECT_EQ(DescriptorsOnDeletedFiles(), othersOnDeleted) << "the replaced files are let go once released";
}

TEST_F(FileSwitchTest, AnUncommittedSwitchLeavesTheFilesAndNoTemporary) {
    std::map<std::string, std::string> before = DataFiles();
    {
        tFileSwitch run("TS");
        run.Stage("a.dta").Append("new a");
        run.StageCopy("b.dta").Append("!");
        EXPECT_TRUE(SwitchLeftovers("TS")) << "the temporaries are in the data folder";
    }
    EXPECT_EQ(DataFiles(), before);
}

// A crash at every point of the commit: the next recovery leaves the files as they were before
// the run (crash before the record) or as a run without a crash leaves them (after it).
TEST_F(FileSwitchTest, ACrashAtAnyPointIsRecoveredToTheOldOrTheNewFiles) {
    std::map<std::string, std::string> before = DataFiles();
    Run();
    std::map<std::string, std::string> done = DataFiles();
    struct Case {
        tSwitchPoint point;
        int index;
        bool committed;
    };
    for (Case c : std::vector<Case>{{tSwitchPoint::Staged, 0, false},
                                    {tSwitchPoint::Committed, 0, true},
                                    {tSwitchPoint::Renamed, 0, true},
                                    {tSwitchPoint::Renamed, 2, true},
                                    {tSwitchPoint::TailDone, 0, true}}) {
        SCOPED_TRACE(static_cast<int>(c.point) * 10 + c.index);
        for (const auto& [name, bytes] : done) std::filesystem::remove(Data(name));
        for (const auto& [name, bytes] : before) WriteBytes(name, bytes);
        ASSERT_EQ(RunChild([&] {
                      SetFileSwitchHook([&](tSwitchPoint point, int index) {
                          if (point == c.point && index == c.index) ::_exit(kCrashedExit);
                      });
                      Run();
                  }),
                  kCrashedExit);
        EXPECT_TRUE(SwitchLeftovers("TS"));
        EXPECT_EQ(RunChild([] { RecoverFileSwitch("TS"); }), 0);
        EXPECT_EQ(DataFiles(), c.committed ? done : before);
        // A crash inside a recovery is recovered again; a finished one leaves nothing to do.
        EXPECT_FALSE(RecoverFileSwitch("TS"));
        EXPECT_EQ(DataFiles(), c.committed ? done : before);
    }
}

// A source the tail removed and another program then made anew is a new file, also where it got
// the removed file's inode back: the recovery after a crash at the end of the tail leaves it.
TEST_F(FileSwitchTest, ASourceMadeAnewOnTheConsumedOnesInodeIsLeftByTheRecovery) {
    WriteBytes("src.dta", "read by the run");
    ino_t consumed = InodeOf("src.dta");
    ASSERT_EQ(RunChild([&] {
                  SetFileSwitchHook([](tSwitchPoint point, int) {
                      if (point == tSwitchPoint::TailDone) ::_exit(kCrashedExit);
                  });
                  tFileSwitch run("TS");
                  run.ConsumeAfter("src.dta", 15, "");
                  run.Commit();
              }),
              kCrashedExit);
    ASSERT_FALSE(std::filesystem::exists(Data("src.dta")));
    // The file system hands out its lowest free inode: the files made before it on lower free
    // inodes are kept aside until the new source gets the consumed one.
    std::vector<std::filesystem::path> aside;
    for (int tries = 0; tries < 200; ++tries) {
        WriteBytes("src.dta", "new sales");
        if (InodeOf("src.dta") == consumed) break;
        aside.push_back(Data("").parent_path().parent_path() / ("aside" + std::to_string(tries)));
        std::filesystem::rename(Data("src.dta"), aside.back());
    }
    for (const auto& path : aside) std::filesystem::remove(path);
    if (!std::filesystem::exists(Data("src.dta"))) WriteBytes("src.dta", "new sales");
    EXPECT_EQ(RunChild([] { RecoverFileSwitch("TS"); }), 0);
    EXPECT_EQ(DataFiles()["src.dta"], "new sales");
    EXPECT_FALSE(SwitchLeftovers("TS"));
}

// A restore stages thousands of files: past a few, their file system is synced once instead of
// each file, and every one of them is still put in place.
TEST_F(FileSwitchTest, ASwitchOfManyFilesReplacesThemAll) {
    constexpr int kMany = 40;
    {
        tFileSwitch run("TS");
        for (int i = 0; i < kMany; ++i) run.Stage("m" + std::to_string(i) + ".dta").Append("new " + std::to_string(i));
        run.Stage("a.dta").Append("new a");
        run.Commit();
    }
    std::map<std::string, std::string> after = DataFiles();
    for (int i = 0; i < kMany; ++i) EXPECT_EQ(after["m" + std::to_string(i) + ".dta"], "new " + std::to_string(i)) << i;
    EXPECT_EQ(after["a.dta"], "new a");
    EXPECT_FALSE(SwitchLeftovers("TS"));
}

}  // namespace
