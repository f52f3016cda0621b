// Host files created by several workstations at the same moment.
#include "folder_syncs.h"
#include "workstations.h"

#include "runtime/host_file.h"

#include <algorithm>

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>

namespace {

class HostFileFaultsTest : public RuntimeTest {};

// Two workstations create one new file at the same moment, one as NEWN.DTA and the other as
// newn.dta: the names are one file to the suite, so one of them creates it and the other finds
// it there.
TEST_F(HostFileFaultsTest, OneFileUnderTwoSpellingsCreatedAtOnceIsOneFile) {
    constexpr int kRounds = 200;
    auto* barrier = static_cast<pthread_barrier_t*>(
        ::mmap(nullptr, sizeof(pthread_barrier_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(barrier, MAP_FAILED);
    pthread_barrierattr_t shared;
    pthread_barrierattr_init(&shared);
    pthread_barrierattr_setpshared(&shared, PTHREAD_PROCESS_SHARED);
    pthread_barrier_init(barrier, &shared, 2);
    auto create = [&](bool upper) {
        for (int round = 0; round < kRounds; ++round) {
            std::string name = (upper ? "NEW" : "new") + std::to_string(round) + (upper ? ".DTA" : ".dta");
            pthread_barrier_wait(barrier);
            tHostFile file;
            file.Open("D:\\DATA\\" + name, O_RDWR | O_CREAT | O_EXCL);
        }
    };
    pid_t first = StartWorkstation("01", [&] { create(true); });
    pid_t second = StartWorkstation("02", [&] { create(false); });
    EXPECT_TRUE(Finished(first));
    EXPECT_TRUE(Finished(second));
    pthread_barrier_destroy(barrier);
    ::munmap(barrier, sizeof(pthread_barrier_t));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Data))
        if (entry.path().filename().string().rfind("new", 0) == 0 || entry.path().filename().string().rfind("NEW", 0) == 0)
            ++files;
    EXPECT_EQ(files, kRounds);
}

}  // namespace

namespace {

// A rename that commits a new content is followed by a sync of its folder, so that a power cut
// cannot take it back while what was written after it stays. A work file, rebuilt by every run
// before it is read, spares both syncs.
TEST_F(HostFileFaultsTest, AReplacementSyncsItsFolderAfterTheRename) {
    tFolderSyncTrace trace = TraceFolderSyncs([] {
        WriteFileAtomically("D:\\DATA\\SK02.DTA", "state");
        tReplacementFile report;
        report.Create("D:\\DATA\\REPORT.TXT");
        report.Append("lines");
        report.Commit();
    });
    EXPECT_EQ(trace.Renamed.size(), 2u);
    EXPECT_TRUE(trace.UnsyncedAfter.empty()) << ::testing::PrintToString(trace.Renamed);
    EXPECT_EQ(ReadBytes(Data / "SK02.DTA"), "state");
}

// The temporary of a replacement killed before its rename is named after its file: the run that
// writes the file removes it in its recovery, and leaves those of other files, which other
// workstations may be writing now.
TEST_F(HostFileFaultsTest, ATemporaryLeftByAKillIsRemovedByTheRecoveryOfItsFileOnly) {
    int status = ExitStatusOf(StartWorkstation("01", [] {
        SetReplacementHook([](const std::string&) { ::_exit(kCrashedExit); });
        WriteFileAtomically("D:\\DATA\\skj01.dta", "journal");
    }));
    ASSERT_EQ(status, kCrashedExit);
    tReplacementFile other;  // another workstation's, in progress
    ASSERT_EQ(other.Create("D:\\DATA\\skj02.dta"), 0);
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Data))
            if (entry.path().filename().string().rfind(".ravoro-", 0) == 0) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    ASSERT_EQ(temporaries().size(), 2u);
    EXPECT_EQ(temporaries()[0].rfind(".ravoro-skj01.dta-", 0), 0u) << temporaries()[0];
    RemoveReplacementLeftovers("D:\\DATA\\SKJ01.DTA");
    ASSERT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(temporaries()[0].rfind(".ravoro-skj02.dta-", 0), 0u) << temporaries()[0];
    EXPECT_FALSE(fs::exists(Data / "skj01.dta"));
}

}  // namespace
