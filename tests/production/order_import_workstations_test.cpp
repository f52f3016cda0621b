// The import beside other workstations and killed on its way: a request another workstation's
// register appends is never lost, and skpnv.dta is the old file or the merged one, never a mix.
#include "tests/production/order_import_fixture.h"

#include "runtime/file_switch.h"
#include "framework/data_file.h"
#include "production/order_requests.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/text_format.h"
#include "tests/production/request_fixture.h"
#include "tests/runtime/workstations.h"

#include <fcntl.h>

namespace {

constexpr int kKilled = 7;

class OrderImportWorkstationsTest : public OrderImportTest {
protected:
    void SetUp() override {
        OrderImportTest::SetUp();
        WriteBytes(kRequestFile, Bytes(std::vector{Request({.Indicator = "   "})}));
        WriteExport({{.Rows = {tTestOrderRow{.Quantity = 2}, tTestOrderRow{.Item = "000000200"}}}});
    }
    // Workstation 02 opens the register (a shared lock), appends a request as the register
    // appends one, and keeps the register open until told.
    pid_t StartRegister() {
        return StartWorkstation("02", [this] {
            std::string path = DataPath(kRequestFile);
            LockFile(path, "");
            {
                tHostFile file;
                if (file.Open(path, O_RDWR) != 0) return false;
                tRecordWriteLock lock(path);
                tProductionRequest request = Request({.Delivery = "250401", .Order = "B", .Indicator = "   "});
                if (file.WriteAt(&request, sizeof request, file.Size()) != 0) return false;
            }
            Appended.Raise();
            if (!Close.Wait(60000)) return false;
            UnlockFile(path);
            return true;
        });
    }
    tSignal Appended, Close;
};

TEST_F(OrderImportWorkstationsTest, ARequestAppendedByAnOpenRegisterIsNeverLost) {
    pid_t other = StartRegister();
    ASSERT_TRUE(Appended.Wait(20000));
    std::string held = ReadBytes(kRequestFile);
    RequestsFromOrders();
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Probíhá aktualizace požadavků na výrobu -> nelze provést"_cp});
    EXPECT_EQ(ReadBytes(kRequestFile), held);
    EXPECT_TRUE(StartHas("dlh.rrr"));
    EXPECT_TRUE(StartHas("dlr.rrr"));
    Close.Raise();
    ASSERT_TRUE(Finished(other));

    RequestsFromOrders();
    std::vector<std::string> orders;
    for (const tProductionRequest& request : StoredRequests()) orders.push_back(TrimRightBlanks(request.Order.Get()));
    EXPECT_EQ(orders, (std::vector<std::string>{"        Z1", "0000001001", "0000001001", "         B"}));
    EXPECT_FALSE(StartHas("dlh.rrr"));
}

TEST_F(OrderImportWorkstationsTest, AKilledImportLeavesTheOldRequestsOrTheMergedOnes) {
    std::string before = ReadBytes(kRequestFile), headers = ReadStart("dlh.rrr"), rows = ReadStart("dlr.rrr");
    // The merged file as the replacement puts it in place, before the register sorts it.
    std::string merged;
    SetFileSwitchHook([&](tSwitchPoint point, int step) {
        if (point == tSwitchPoint::RunStep && step == 1) merged = ReadBytes(kRequestFile);
    });
    RequestsFromOrders();
    SetFileSwitchHook({});
    ASSERT_EQ(merged.size(), 3 * sizeof(tProductionRequest));
    for (int step : {0, 1}) {
        SCOPED_TRACE(step);
        WriteBytes(kRequestFile, before);
        WriteStart("dlh.rrr", headers);
        WriteStart("dlr.rrr", rows);
        SetJob(kRequestCountKey, "");
        pid_t run = StartWorkstation("03", [step] {
            SetFileSwitchHook([step](tSwitchPoint point, int at) {
                if (point == tSwitchPoint::RunStep && at == step) ::_exit(kKilled);
            });
            RequestsFromOrders();
        });
        ASSERT_EQ(ExitStatusOf(run), kKilled);
        EXPECT_EQ(ReadBytes(kRequestFile), step == 0 ? before : merged);
        // Either way the register sorts the file at its next close, and the export is there for
        // another import.
        EXPECT_EQ(Job(kRequestCountKey), "A");
        EXPECT_EQ(ReadStart("dlh.rrr"), headers);
    }
}

}  // namespace
