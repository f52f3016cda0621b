// Host files created by several workstations at the same moment.
#include "workstations.h"

#include "runtime/host_file.h"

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
