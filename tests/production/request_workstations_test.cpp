// Requests another workstation adds while this one sorts the register or marks the requests
// planned or produced are kept: the marks change the file in place, and the sort does not
// replace a file another workstation holds.
#include "framework/data_file.h"
#include "production/pair_editing.h"
#include "production/request_marks.h"
#include "production/request_register.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "tests/production/pair_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/runtime/workstations.h"

#include <fcntl.h>

namespace {

constexpr int kMarked = 300;

class RequestWorkstationsTest : public tPairTest {
protected:
    void SetUp() override {
        tPairTest::SetUp();
        gUserCode = "01";
        std::vector<tProductionRequest> requests;
        for (int n = 1; n <= kMarked; ++n) requests.push_back(Request({.Product = ProductNo(n), .Plan = "730600"}));
        WriteBytes(kRequestFile, Bytes(requests));
        std::ofstream(folder / "skpnv.vyb", std::ios::binary) << Bytes(requests);
        SetJob("PLNORM", "730600");
        SetJob(kRequestCountKey, "   1");
    }
    // Workstation 02 with the register open, appending requests of order B as a register
    // appends them until told to stop.
    pid_t StartAppending() {
        return StartWorkstation("02", [this] {
            std::string path = DataPath(kRequestFile);
            LockFile(path, "");
            tHostFile file;
            if (file.Open(path, O_RDWR) != 0) return false;
            for (int n = 0; !Stop.Wait(0); ++n) {
                tRecordWriteLock lock(path);
                tProductionRequest request = Request({.Delivery = "250301", .Into = "250301", .Order = "B" + std::to_string(n)});
                if (file.WriteAt(&request, sizeof request, file.Size()) != 0) return false;
                if (n == 0) Appending.Raise();
            }
            UnlockFile(path);
            return true;
        });
    }

    tSignal Appending, Stop;
};

TEST_F(RequestWorkstationsTest, RequestsAppendedMeanwhileSurviveTheMarksAndTheSort) {
    pid_t other = StartAppending();
    ASSERT_TRUE(Appending.Wait(20000));
    MarkRequestsPlanned();
    MarkRequestsProduced("250115");
    fPNV().OpenRequestRegister();
    fPNV().SortRequests();
    fPNV().CloseList();
    Stop.Raise();
    ASSERT_TRUE(Finished(other));

    std::vector<tProductionRequest> stored = Records<tProductionRequest>(ReadBytes(kRequestFile));
    ASSERT_GT(stored.size(), static_cast<std::size_t>(kMarked));
    for (int n = 0; n < kMarked; ++n) {
        EXPECT_EQ(stored[static_cast<std::size_t>(n)].Indicator.Get(), " VP") << n;
        EXPECT_EQ(stored[static_cast<std::size_t>(n)].Produced.Get(), "250115") << n;
    }
    // Every request of the other workstation, numbered from B0 on, is there once, unmarked.
    for (std::size_t i = kMarked; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].Order.Get(), Request({.Order = "B" + std::to_string(i - kMarked)}).Order.Get()) << i;
        EXPECT_EQ(stored[i].Indicator.Get(), "   ") << i;
    }
    // The sort found the file held and left it, and its mark, for a later close.
    EXPECT_EQ(Job(kRequestCountKey), "   1");
}

}  // namespace
