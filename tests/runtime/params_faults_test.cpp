// Parameter files under concurrent changes and full disks.
#include "workstations.h"

#include "runtime/params.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The same file as Host(): the parameter routines get this path, while the tests read and write
// the bytes through the host's path.
const std::string kFile = "D:\\DATA\\par\\sys.par";

class ParamsFaultsTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        fs::create_directories(Data / "par");
    }
    fs::path Host() const { return Data / "par" / "sys.par"; }
    tFastClock Fast;
    // Must stay declared after Fast, from which it is built: members are initialised in this order
    // and destroyed in reverse, so Fast outlives it.
    tScopedClock UseFast{Fast};
};

TEST_F(ParamsFaultsTest, EightWorkstationsAddingKeysAtOnceLoseNone) {
    WriteBytes(Host(), "PRVNI : 1\r\n    \r\n");
    tSignal go;
    std::vector<pid_t> workstations;
    for (int w = 1; w <= 8; ++w) {
        std::string code = "0" + std::to_string(w);
        workstations.push_back(StartWorkstation(code, [&, code] {
            go.Wait(10000);
            for (int k = 0; k < 50; ++k) SetReg(kFile, "K" + code + "_" + std::to_string(k), "v" + code + "." + std::to_string(k));
        }));
    }
    // A ninth compacts the file now and then, replacing it under the others.
    workstations.push_back(StartWorkstation("09", [&] {
        go.Wait(10000);
        for (int i = 0; i < 20; ++i) {
            SetReg(kFile, "", "");
            ::usleep(2000);
        }
    }));
    // One raise for each of the nine waiting processes, given only after all are started, so that
    // their changes overlap.
    for (int i = 0; i < 9; ++i) go.Raise();
    for (pid_t pid : workstations) EXPECT_TRUE(Finished(pid));
    for (int w = 1; w <= 8; ++w) {
        std::string code = "0" + std::to_string(w);
        for (int k = 0; k < 50; ++k)
            ASSERT_EQ(GetReg(kFile, "K" + code + "_" + std::to_string(k)), "v" + code + "." + std::to_string(k))
                << code << " " << k;
    }
    // The key that stood in the file beforehand must also survive the compactions.
    EXPECT_EQ(GetReg(kFile, "PRVNI"), "1");
}

// The file may grow by limit bytes, no more: a longer write fails as on a full disk.
template <typename Body>
void WithFileSizeLimit(const fs::path& file, std::size_t extra, Body body) {
    // The limit holds for a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child.
    pid_t pid = ::fork();
    if (pid == 0) {
        // By default this signal would end the child at the first write past the limit; ignored,
        // the write fails with an error that SetReg has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        // The limit is an absolute file size, so extra is added to the present one: 35 bytes and
        // 10 more allow 45.
        limit.rlim_cur = limit.rlim_max = fs::file_size(file) + extra;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Failures recorded in the child do not reach the parent's test, so the exit status
        // carries them over.
        body();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ParamsFaultsTest, AKeyThatDoesNotFitLeavesTheFileAsItWas) {
    const std::string before = "PRVNI : 1\r\nDRUHY : dlouha hodnota\r\n";
    WriteBytes(Host(), before);
    // The value alone has 24 characters, so the line cannot fit in 10 bytes, yet a part of it
    // could. The comparison below shows that no such part stays behind.
    WithFileSizeLimit(Host(), 10, [] { SetReg(kFile, "NOVY", "hodnota-ktera-se-nevejde"); });
    EXPECT_EQ(ReadBytes(Host()), before);
    EXPECT_EQ(GetReg(kFile, "NOVY"), "");
    // A longer value of a key that stands: the old line stays until the new one is written.
    WithFileSizeLimit(Host(), 10, [] { SetReg(kFile, "PRVNI", "mnohem delsi hodnota"); });
    EXPECT_EQ(ReadBytes(Host()), before);
    EXPECT_EQ(GetReg(kFile, "PRVNI"), "1");
}

TEST_F(ParamsFaultsTest, AFileThatMayNotBeWrittenIsNeverCompacted) {
    // The line of blanks gives a compaction something to remove; without it the file could look
    // unchanged even after being compacted.
    const std::string before = "PRVNI : 1\r\n     \r\nDRUHY : 2\r\n";
    WriteBytes(Host(), before);
    fs::permissions(Host(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    SetReg(kFile, "", "");
    SetReg(kFile, "TRETI", "3");
    EXPECT_EQ(ReadBytes(Host()), before);
    // Replacing the file by a new one could keep its bytes but lose its read-only state, so the
    // permission is checked as well.
    EXPECT_EQ(fs::status(Host()).permissions() & fs::perms::owner_write, fs::perms::none);
    fs::permissions(Host(), fs::perms::owner_all);
}

}  // namespace
