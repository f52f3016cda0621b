/*
 * Checks how the contract limits file grows, is searched and is sorted. New contracts are appended
 * behind the sorted part as a tail, whose length is kept in the job parameter ZAKMUV; CloseList
 * merges the tail and drops deleted records, unless another holder has the file. Because the tail
 * is out of order, a search has to cover both parts. The last test ends a process in the middle of
 * the sort and expects the old file byte for byte.
 */
#include "codebooks/contract_limits.h"

#include "code_list_fixture.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

namespace {

// Contract numbers are right-aligned, as the editor stores them.
std::string Aligned(const std::string& number) { return PadStr(number, "P", " ", 20); }

tContractLimit Contract(const std::string& number, double material = 0, double wages = 0) {
    tContractLimit c;
    c.Contract.Set(Aligned(number));
    c.ReserveText1.Set(Padded("", 20));
    c.ReserveText2.Set(Padded("", 20));
    c.MaterialLimit = material;
    c.WageLimit = wages;
    return c;
}

// Ends the process from inside the sort. `_exit` runs no destructors and flushes no streams, so
// nothing gets tidied up on the way out.
class TfCrashingZakMUV : public TfZakMUV {
public:
    int CrashAt = 0;

protected:
    void SortProgress(int written) override {
        if (written == CrashAt) ::_exit(0);
    }
};

class ContractLimitsTest : public tCodeListTest {
protected:
    // Runs after a failed ASSERT too, so the shared list is closed however far the test came.
    // Tests that closed it themselves close it twice.
    void TearDown() override {
        fZakMUV().CloseList();
        tCodeListTest::TearDown();
    }
    // Trimming the left blanks undoes the alignment, but a deleted number keeps its inner blanks,
    // since its first character is '#'.
    std::vector<std::string> OnFile() {
        std::vector<std::string> numbers;
        for (const tContractLimit& c : Records<tContractLimit>(ReadBytes("zakmuv.dta")))
            numbers.push_back(TrimLeftBlanks(c.Contract.Get()));
        return numbers;
    }
    std::string Counter() { return GetJobParamIn(DataPath(""), "ZAKMUV"); }
};

TEST_F(ContractLimitsTest, NewContractsGoToTheCountedTailAndTheSortDropsTheDeleted) {
    WriteList("zakmuv.dta", std::vector<tContractLimit>{Contract("ABC", 1000), Contract("XYZ", 0, 500)});
    OpenContractLimits("zakmuv.dta");
    TfZakMUV& f = fZakMUV();
    // Typed letters are stored as capitals, so "abc" meets the existing ABC and "def" is saved as
    // DEF.
    ui.Key(vkF4).Text("abc").Key(vkTab).Key(vkEnter).Key(vkEscape)  // refused: "ABC" is there
        .Key(vkF4).Text("def").Key(vkF2)
        .Do([&] {
            EXPECT_EQ(OnFile(), (std::vector<std::string>{"ABC", "XYZ", "DEF"}));
            EXPECT_EQ(StrToInt0(Counter()), 1);
            EXPECT_EQ(f.SearchKey(Aligned("DEF")), 3) << "found in the tail";
        })
        .Key(vkUp).Key(vkUp).Key(vkF8).Key('A')
        .Do([&] { EXPECT_EQ(OnFile()[0], "#                ABC"); })
        .Key(vkEscape);
    f.ShowModal();
    EXPECT_TRUE(std::count(ui.Log.begin(), ui.Log.end(), "message: " + "Tato zakázka již existuje"_cp));
    // The sort happens here: the record marked '#' goes, DEF moves before XYZ and the tail count
    // returns to 0.
    f.CloseList();
    EXPECT_EQ(OnFile(), (std::vector<std::string>{"DEF", "XYZ"}));
    EXPECT_EQ(StrToInt0(Counter()), 0);
}

TEST_F(ContractLimitsTest, WithASecondHolderTheTailStaysAndIsFound) {
    WriteList("zakmuv.dta", std::vector<tContractLimit>{Contract("ABC"), Contract("XYZ")});
    {
        tOtherHolder holder("zakmuv.dta");
        ASSERT_TRUE(holder.Held);
        OpenContractLimits("zakmuv.dta");
        ui.Key(vkF4).Text("aaa").Key(vkF2).Key(vkEscape);
        fZakMUV().ShowModal();
        // Still inside the holder's block, so the list is left while the file is held and AAA
        // stays third.
        fZakMUV().CloseList();
    }
    EXPECT_EQ(OnFile(), (std::vector<std::string>{"ABC", "XYZ", "AAA"})) << "not sorted";
    OpenContractLimits("zakmuv.dta");
    EXPECT_EQ(fZakMUV().SearchKey(Aligned("AAA")), 3);
    EXPECT_GE(fZakMUV().SearchKey(Aligned("XYZ")), 1);
}

TEST_F(ContractLimitsTest, ACrashInsideTheSortLeavesTheOldFileWhole) {
    // Out of order on purpose: a sort writing over the file itself would already have changed
    // record 1 from XYZ to ABC.
    WriteList("zakmuv.dta", std::vector<tContractLimit>{Contract("XYZ"), Contract("ABC"), Contract("MMM")});
    std::string before = ReadBytes("zakmuv.dta");
    for (int crashAt : {1, 2, 3}) {
        // The form runs in a process of its own, as `_exit` would otherwise end the whole test
        // run.
        pid_t pid = StartWorkstation("0" + std::to_string(crashAt + 1), [&] {
            TfCrashingZakMUV form;
            form.CrashAt = crashAt;
            form.OpenContractLimits("zakmuv.dta");
            // No edit was made, so the change that calls for a sort is set by hand.
            form.DataChanged = true;
            form.CloseList();
            return false;  // the crash ends the process with 0 before this
        });
        EXPECT_TRUE(Finished(pid));
        EXPECT_BYTES(ReadBytes("zakmuv.dta"), before) << "crash at record " << crashAt;
    }
}

}  // namespace
