// The sort on leaving replaces the whole list: a workstation that dies in the middle of it must
// leave the old file or the new one, never a mixture.
#include "code_list_fixture.h"

#include <gtest/gtest.h>

namespace {

class TfCrashingCis30 : public TfCis30 {
public:
    int CrashAt = 0;

protected:
    void SortProgress(int written) override {
        if (written == CrashAt) ::_exit(0);
    }
};

class CodeListFaultsTest : public tCodeListTest {};

TEST_F(CodeListFaultsTest, ACrashInsideTheSortLeavesTheOldListWhole) {
    std::vector<tCostCentre> centres = {Centre("     ", ""), Centre("00030", "C"), Centre("00010", "A"),
                                        Centre("00020", "B")};
    WriteList("CI30.DTA", centres);
    std::string before = ReadBytes("CI30.DTA");
    // Each crash leaves its exclusive lock behind, which only another user may clear.
    for (int crashAt : {1, 2, 3}) {
        pid_t pid = StartWorkstation("0" + std::to_string(crashAt + 1), [&] {
            TfCrashingCis30 list;
            list.CrashAt = crashAt;
            list.OpenList();
            list.CloseForGood();
            return false;  // the crash ends the process with 0 before this
        });
        EXPECT_TRUE(Finished(pid));
        EXPECT_BYTES(ReadBytes("CI30.DTA"), before) << "crash at record " << crashAt;
    }
    OpenCostCentres();
    CloseCodeLists();
    EXPECT_BYTES(ReadBytes("CI30.DTA"), Bytes<tCostCentre>({centres[2], centres[3], centres[1]}));
}

}  // namespace
