// The production requests from the planning menu: a request typed in the register of entry 4 is
// in the file in key order after leaving, and entry 15 turns the requests of a day into a plan
// of the plan files and marks them planned.
#include "tests/codebooks/cost_centre_records.h"
#include "tests/production/register_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/shell/shell_fixture.h"

#include "runtime/master_job.h"
#include "shell/menus.h"
#include "shell/production_routines.h"

namespace {

// Runs two entries of the planning menu from a queued key script: one adds a request in the
// register, the other makes a plan from stored requests. SetUp writes one product with a norm, a
// cost centre and empty plan files. The tests put their own requests in the file, queue the keys,
// call MenuROZP to play them and read the request and plan files back.
class PlanningRequestsMenuTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TallScreen();
        gCurrentItemFile = "sk03.dta";
        WriteState("001", " ");
        WriteBytes(Data / "sk03.dta", ItemsBytes({TestItem("00001", "000000100", "Chléb"_cp, 10)}));
        // A norm with no rows, to go with the empty row file.
        WriteBytes(Data / "rm01h.dta", Bytes(std::vector{NormHeader("000000100", "Chléb"_cp, 0, 0)}));
        WriteBytes(Data / "rm01r.dta", "");
        WriteBytes(Data / "CI30.DTA", Bytes(std::vector{Centre("00700", "Pekárna"_cp)}));
        WriteBytes(Data / "pl01h.dta", "");
        WriteBytes(Data / "pl01r.dta", "");
        InstallProductionRoutines();
    }
    std::string DataJob(const std::string& key) {
        gJobCacheMode = -1;
        return GetJobParamIn(DataPath(""), key);
    }
    // Reads the file anew on each call, so the result is the state at that moment.
    std::vector<tProductionRequest> Requests() { return Records<tProductionRequest>(ReadBytes(Data / kRequestFile)); }
};

TEST_F(PlanningRequestsMenuTest, ARequestTypedInEntryFourIsSortedIn) {
    WriteBytes(Data / kRequestFile, Bytes(std::vector{Request({.Delivery = "250120"})}));
    Ui().Click("Entry4").Key(vkEnter);
    Ui().Key(vkF4);
    Type(Ui(), "02.01.25").Key(vkTab);
    Type(Ui(), "10.01.25").Key(vkTab);
    Type(Ui(), "00001").Key(vkTab);
    Type(Ui(), "000000100").Key(vkTab);
    Type(Ui(), "4").Key(vkTab);
    Type(Ui(), "00700").Key(vkTab).Key(vkTab);
    std::string counter;
    // Looks at the counter right after the save, with the register still open: one request is
    // waiting to be sorted in. After the sort the same key must be empty.
    Ui().Key(vkF2).Do([&] { counter = DataJob("PNV"); });
    Ui().Key(vkEscape).Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    EXPECT_EQ(counter, "   1");
    std::vector<tProductionRequest> stored = Requests();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].Delivery.Get(), "250110");
    EXPECT_EQ(static_cast<double>(stored[0].Quantity), 4.0);
    // The name was never typed; it is filled in from the product and padded to 20 characters.
    EXPECT_EQ(stored[0].ProductName.Get(), Padded("Chléb"_cp, 20));
    EXPECT_EQ(stored[1].Delivery.Get(), "250120");
    EXPECT_EQ(DataJob("PNV"), "");
    EXPECT_EQ(DataJob("SKPNV"), "");
}

TEST_F(PlanningRequestsMenuTest, EntryFifteenPlansTheRequestsOfTheDays) {
    // One request is meant to be planned; the second fails on its customer, the third on its day,
    // 250103, past the end date typed.
    WriteBytes(Data / kRequestFile, Bytes(std::vector{Request({.Customer = 102}), Request({.Product = "000000200", .Customer = 12}),
                                                      Request({.Product = "000000300", .Into = "250103"})}));
    Ui().Click("Entry15").Key(vkEnter);
    Type(Ui(), "01.01.25").Key(vkEnter);
    Type(Ui(), "02.01.25").Key(vkEnter);
    // The mask goes by position: customer 102, right-aligned as "  102", fits it, while 12 has a
    // blank where the 1 must be.
    Type(Ui(), "  1*2").Key(vkEnter);
    Ui().Key(vkEnter);  // "*****": no more customers
    Ui().Key(vkEscape);
    MenuROZP();

    EXPECT_TRUE(Ui().ScriptDone()) << Ui().Dump();
    std::vector<tPlanHeader> plans = Records<tPlanHeader>(ReadBytes(Data / kPlanHeaderFile));
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(plans[0].PlanNo.Get(), "730600");
    EXPECT_EQ(int{plans[0].RowCount}, 1);
    std::vector<tProductionRequest> requests = Requests();
    // Six characters of plan number and three of indicator; nine blanks below mean a request was
    // left untouched.
    EXPECT_EQ(requests[0].Plan.Get() + requests[0].Indicator.Get(), "730600  P");
    EXPECT_EQ(requests[1].Plan.Get() + requests[1].Indicator.Get(), "         ");
    EXPECT_EQ(requests[2].Plan.Get() + requests[2].Indicator.Get(), "         ");
    EXPECT_EQ(DataJob("PL20"), "");
    EXPECT_EQ(DataJob("VYDEJKY"), "");
}

}  // namespace
