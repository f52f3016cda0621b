// Plans made from the production requests, and the planned and produced marks they lead to.
#include "platform/ui/application.h"
#include "platform/ui/headless.h"
#include "production/request_marks.h"
#include "production/request_plans.h"
#include "tests/production/pair_fixture.h"
#include "tests/production/request_fixture.h"
#include "tests/stream_bytes.h"
#include "tests/wrong_length.h"

#include <fstream>
#include <map>

namespace {

class RequestPlansTest : public tPairTest {
protected:
    void SetUp() override {
        tPairTest::SetUp();
        gUserCode = "01";
        WriteBytes(kPlanRowFile, Rows(tPairKind::Plans, {"a.1", "a.2", "a.3", "a.4", "a.5"}));
        WriteBytes(kPlanHeaderFile, Bytes(std::vector{StoredPlanHeader("700000", "stary", 5, 0)}));
    }
    void WriteRequests(const std::vector<tProductionRequest>& requests) const { WriteBytes(kRequestFile, Bytes(requests)); }
    std::vector<tProductionRequest> Requests() const { return Records<tProductionRequest>(ReadBytes(kRequestFile)); }
    std::string Local(const std::string& name) const {
        return ::ReadBytes(folder / name);
    }
    bool LocalExists(const std::string& name) const { return std::filesystem::exists(folder / name); }
    static tPlanSelection Day(const std::string& first, const std::string& last = "") {
        return tPlanSelection{first, last.empty() ? first : last, {}};
    }
};

// 450 keys of one day fill two plans of 200 rows and a third of 50; the addresses go on from
// the rows already in pl01r.dta, and the plans and marks reach the files.
TEST_F(RequestPlansTest, FourHundredFiftyKeysOfADayMakeThreePlans) {
    std::vector<tProductionRequest> requests;
    for (int n = 1; n <= 450; ++n) requests.push_back(Request({.Product = ProductNo(n)}));
    WriteRequests(requests);
    BuildPlansFromRequests(Day("250101"));

    std::vector<tPlanHeader> plans = Records<tPlanHeader>(Local("plhl.wrk"));
    std::string name = "01.01.25  Středa      "_cp;
    name.resize(20);
    EXPECT_EQ(Bytes(plans), Bytes(std::vector{StoredPlanHeader("730600", name, 200, 5), StoredPlanHeader("730601", name, 200, 205),
                                              StoredPlanHeader("730602", name, 50, 405)}));
    std::vector<tPlanRow> rows = Records<tPlanRow>(Local("plra.wrk"));
    ASSERT_EQ(rows.size(), 450u);
    EXPECT_EQ(rows[449].Product.Get(), ProductNo(450));
    EXPECT_EQ(GetJobParam("PLOD"), "730600");
    EXPECT_EQ(GetJobParam("PLDO"), "730699");
    EXPECT_EQ(Job("PL20"), "A");
    EXPECT_TRUE(Logged("Hotovo"));

    SortUnderPairLock(tPairKind::Plans);
    MarkRequestsPlanned();
    std::vector<tPlanHeader> stored = Records<tPlanHeader>(ReadBytes(kPlanHeaderFile));
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[3].PlanNo.Get(), "730602");
    std::vector<tProductionRequest> marked = Requests();
    EXPECT_EQ(marked[0].Plan.Get(), "730600");
    EXPECT_EQ(marked[200].Plan.Get(), "730601");
    EXPECT_EQ(marked[449].Plan.Get(), "730602");
    for (const tProductionRequest& request : marked) EXPECT_EQ(request.Indicator.Get(), "  P");
    EXPECT_FALSE(LocalExists("skpnv.vyb"));
}

// Requests of one key make one row of their summed quantity, both are marked; produced,
// deleted, undated and out-of-span requests stay out, and a planned one is planned again.
TEST_F(RequestPlansTest, EqualKeysShareARowAndOnlyOpenRequestsOfTheSpanArePlanned) {
    WriteRequests({Request({.Quantity = 2, .Delivery = "250105"}), Request({.Quantity = 3, .Delivery = "250107"}),
                   Request({.Product = "000000200", .Plan = "730500", .Indicator = "DLP"}),
                   Request({.Product = "000000300", .Indicator = " V ", .Produced = "250101"}),
                   Request({.Product = "000000400", .Quantity = 0}), Request({.Product = "000000500", .Into = ""}),
                   Request({.Product = "000000600", .Into = "250102"})});
    BuildPlansFromRequests(Day("250101"));
    std::vector<tPlanRow> rows = Records<tPlanRow>(Local("plra.wrk"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Product.Get(), "000000100");
    EXPECT_EQ(static_cast<double>(rows[0].Quantity), 5.0);
    EXPECT_EQ(rows[1].Product.Get(), "000000200");

    MarkRequestsPlanned();
    std::vector<tProductionRequest> marked = Requests();
    std::vector<std::pair<std::string, std::string>> expected = {{"730600", "  P"}, {"730600", "  P"}, {"730600", "DLP"},
                                                                 {"      ", " V "}, {"      ", "   "}, {"      ", "   "},
                                                                 {"      ", "   "}};
    ASSERT_EQ(marked.size(), expected.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i].Plan.Get(), expected[i].first) << i;
        EXPECT_EQ(marked[i].Indicator.Get(), expected[i].second) << i;
    }
}

TEST_F(RequestPlansTest, PlanNumbersCountDaysFromTheEndOf2004) {
    struct Case {
        std::string Date, Plan, Name;
    };
    for (const Case& c : std::vector<Case>{{"050101", "000100", "01.01.05  Sobota"},
                                           {"041231", "000000", "31.12.04  Pátek"_cp},
                                           {"250106", "731100", "06.01.25  Pondělí"_cp}}) {
        WriteRequests({Request({.Into = c.Date})});
        BuildPlansFromRequests(Day(c.Date));
        std::vector<tPlanHeader> plans = Records<tPlanHeader>(Local("plhl.wrk"));
        ASSERT_EQ(plans.size(), 1u) << c.Date;
        EXPECT_EQ(plans[0].PlanNo.Get().substr(0, 4), c.Plan.substr(0, 4)) << c.Date;
        EXPECT_EQ(plans[0].Name.Get(), Padded(c.Name, 20)) << c.Date;
    }
}

TEST_F(RequestPlansTest, CustomerEntriesMatchPlaceByPlaceWithStars) {
    struct Case {
        int Customer;
        std::vector<std::string> Entries;
        bool Selected;
    };
    for (const Case& c : std::vector<Case>{{102, {"  1*2"}, true},
                                           {112, {"  1*2"}, true},
                                           {12, {"  1*2"}, false},
                                           {7, {}, true},
                                           {7, {"   12", "    7"}, true},
                                           {0, {"    7"}, false}})
        EXPECT_EQ(RequestCustomerSelected(c.Customer, c.Entries), c.Selected) << c.Customer;
}

// A span whose last day has no four-place day number, and a day of more than 100 plans, are
// refused before anything reaches the plan files or the keys of the run.
TEST_F(RequestPlansTest, DaysPlanNumbersCannotHoldAreRefusedWithNothingWritten) {
    SetJobParam("PLOD", "old");
    std::vector<tProductionRequest> requests;
    for (int n = 1; n <= 20001; ++n) requests.push_back(Request({.Product = ProductNo(n)}));
    WriteRequests(requests);
    std::ofstream(folder / "plhl.wrk") << "stale";

    BuildPlansFromRequests(Day("320501", "320518"));
    EXPECT_TRUE(Logged("Datum 18.05.32 nelze převést na číslo plánu"_cp));
    BuildPlansFromRequests(Day("250101"));
    EXPECT_TRUE(Logged("Pro den 01.01.25 více než 100 plánů -> nelze vytvořit plány"_cp));

    for (const char* file : {"plhl.wrk", "plra.wrk", "skpnv.vyb"}) EXPECT_FALSE(LocalExists(file)) << file;
    EXPECT_EQ(GetJobParam("PLOD"), "old");
    EXPECT_EQ(Job("PL20"), "");
}

// A day of exactly 20,000 keys fills its 100 plans; the next day begins with its own numbers.
TEST_F(RequestPlansTest, AFullDayIsFollowedByTheNextDaysPlans) {
    std::vector<tProductionRequest> requests;
    for (int n = 1; n <= 20000; ++n) requests.push_back(Request({.Product = ProductNo(n)}));
    requests.push_back(Request({.Into = "250102"}));
    WriteRequests(requests);
    BuildPlansFromRequests(Day("250101", "250102"));
    std::vector<tPlanHeader> plans = Records<tPlanHeader>(Local("plhl.wrk"));
    ASSERT_EQ(plans.size(), 101u);
    EXPECT_EQ(plans[99].PlanNo.Get(), "730699");
    EXPECT_EQ(plans[100].PlanNo.Get(), "730700");
    EXPECT_EQ(int{plans[100].RowCount}, 1);
}

class ProducedMarksTest : public RequestPlansTest {
protected:
    void SetUp() override {
        RequestPlansTest::SetUp();
        WriteRequests({Request({.Plan = "730600", .Indicator = "DLP"}), Request({.Product = "000000200", .Plan = "730601", .Indicator = "  P"}),
                       Request({.Product = "000000300", .Plan = "730602", .Indicator = "  P"}), Request({.Product = "000000400"})});
        // The composite plan S00002 lies in the unsorted tail of plsh.dta.
        WritePair(tPairKind::CompositePlans, {{1, "jedna", 1, 0}, {2, "dva", 2, 1}}, {"730602", "730600", "730601"});
        SetJob("PLSH", "    1");
    }
    std::vector<std::string> Marks() const {
        std::vector<std::string> marks;
        for (const tProductionRequest& r : Requests()) marks.push_back(r.Produced.Get() + r.Indicator.Get());
        return marks;
    }
};

// Run twice with one date the marks are the same: a recovery may run the marking again.
TEST_F(ProducedMarksTest, ThePlanOrTheCompositePlanInPostingIsMarkedOnce) {
    struct Case {
        std::string Plan, Composite;
        std::vector<std::string> Marks;
    };
    const std::string before = ReadBytes(kRequestFile);
    const std::vector<std::string> unmarked = {"      DLP", "        P", "        P", "         "};
    for (const Case& c : std::vector<Case>{{"730601", "", {"      DLP", "250115 VP", "        P", "         "}},
                                           {"", "S00002", {"250115DVP", "250115 VP", "        P", "         "}},
                                           {"", "S00009", unmarked},
                                           {"", "", unmarked}}) {
        WriteBytes(kRequestFile, before);
        SetJob("PLNORM", c.Plan);
        SetJob("PLSLOZ", c.Composite);
        MarkRequestsProduced("250115");
        std::string once = ReadBytes(kRequestFile);
        MarkRequestsProduced("250115");
        EXPECT_EQ(ReadBytes(kRequestFile), once) << c.Plan << c.Composite;
        EXPECT_EQ(Marks(), c.Marks) << c.Plan << c.Composite;
        if (c.Marks == unmarked) {
            EXPECT_EQ(once, before) << c.Composite;
        }
    }
}

}  // namespace

namespace {

// The requests or the selection of planned requests of a wrong length: the error box names the
// file (not a sort's failure), no work file is left for the next step and no request is marked.
TEST_F(RequestPlansTest, ARequestFileOfAWrongLengthIsNamedAndMakesOrMarksNoPlans) {
    std::string requests = Bytes(std::vector{Request({})});
    std::string spoilt = BytesInserted(Bytes(std::vector{Request({.Plan = "730600"})}));
    struct Case {
        std::filesystem::path file;
        std::string named;
        std::function<void()> run;
    };
    std::vector<Case> cases = {
        {folder / "DATA" / kRequestFile, kRequestFile, [] { BuildPlansFromRequests(Day("250101")); }},
        {folder / "skpnv.vyb", DataPath(kPlannedRequestsFile), MarkRequestsPlanned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        WriteBytes(kRequestFile, requests);
        std::ofstream(c.file, std::ios::binary) << spoilt;
        std::map<std::string, std::string> before = PairFiles();
        tHeadless ui(80, 24);
        ui.ErrorsExpected = true;
        ui.Key(vkEnter);  // the error box
        RunHandler(c.run);
        EXPECT_EQ(std::count(ui.Log.begin(), ui.Log.end(), "error: " + "Chybná délka souboru "_cp + c.named), 1)
            << ::testing::PrintToString(ui.Log);
        EXPECT_EQ(PairFiles(), before);
        EXPECT_EQ(::ReadBytes(c.file), spoilt);
        EXPECT_FALSE(LocalExists("plhl.wrk"));
        EXPECT_FALSE(Logged("Třízení"_cp));
        std::filesystem::remove(c.file);
    }
}

// Leaving a question of the run, the span's days or a customer, ends it before any file or key
// is written: a customer question left is no choice of all customers.
TEST_F(RequestPlansTest, LeavingAQuestionMakesNoPlans) {
    WriteRequests({Request({})});
    SetJobParam("PLOD", "old");
    for (int enters : {0, 1, 3}) {  // the first day, the last, the customer after the span's warning
        SCOPED_TRACE(enters);
        std::map<std::string, std::string> before = PairFiles();
        tHeadless ui(80, 24);
        for (int k = 0; k < enters; ++k) ui.Key(vkEnter);
        ui.Key(vkEscape);
        CreatePlansFromRequests();
        EXPECT_TRUE(ui.ScriptDone()) << ui.Dump();
        EXPECT_EQ(PairFiles(), before);
        EXPECT_EQ(GetJobParam("PLOD"), "old");
        EXPECT_FALSE(Logged("Hotovo"));
    }
}

}  // namespace
