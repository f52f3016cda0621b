/*
 * Checks the functions that let the user pick an account, a cost centre or a job, those that check
 * a typed code, and the joint closing of the lists. A pick or check function takes the code by
 * reference, may replace it, and returns true when the code is still wrong at the end. The tests
 * write the list files first, queue the keys, and only then make the call, which shows the list
 * and uses up those keys.
 */
#include "code_list_fixture.h"

#include <gtest/gtest.h>

namespace {

class PickersTest : public tCodeListTest {};

TEST_F(PickersTest, PickAndCheck) {
    // Account 500000, with a blank before its name, and cost centre 00100, with "A" as its third
    // value, are the headings that the cases below try to pick.
    WriteList("CI10.DTA", std::vector<tAccount>{Account("311000", "Odběratelé"_cp), Account("500000", " Náklady"_cp),
                                                Account("501000", "Spotřeba materiálu"_cp)});
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00100", "Sklady", "A"), Centre("00110", "Hlavní sklad"_cp)});
    WriteList("CI36.DTA", std::vector<tActivity>{Activity("Z1", "Zakázka 1"_cp), Activity("Z2", "Zakázka 2"_cp)});
    // The field wrong is the expected return value, and shows is how many times the list named by
    // form must appear during the call.
    struct Case {
        const char* what;
        std::function<void(tHeadless&)> keys;
        std::function<bool(std::string&)> call;
        std::string code, codeAfter;
        bool wrong;
        std::string form;
        int shows;
    };
    // In the heading case Enter on 500000 is refused and the list comes up a second time; Down and
    // Enter then take 501000, so shows is 2. Where shows is 0, the code is accepted without the
    // list and no keys are queued.
    std::vector<Case> cases = {
        {"Esc on an unknown account", [](tHeadless& ui) { ui.Key(vkEscape); }, PickAccount, "999999", "999999", true,
         "fCis10", 1},
        {"Esc on a valid account", [](tHeadless& ui) { ui.Key(vkEscape); }, PickAccount, "311000", "311000", false,
         "fCis10", 1},
        {"a heading shows the list again", [](tHeadless& ui) { ui.Key(vkEnter).Key(vkDown).Key(vkEnter); },
         PickAccount, "500000", "501000", false, "fCis10", 2},
        {"a heading row is no cost centre", [](tHeadless& ui) { ui.Key(vkEnter).Key(vkDown).Key(vkEnter); },
         PickCostCentre, "00100", "00110", false, "fCis30", 2},
        {"Esc on a job shows the list again", [](tHeadless& ui) { ui.Key(vkEscape).Key(vkEnter); }, PickJob, "",
         Padded("Z1", 20), false, "fCis36", 2},
        {"000000 is an account", [](tHeadless&) {}, CheckAccount, "000000", "000000", false, "fCis10", 0},
        {"an unknown account shows the chart", [](tHeadless& ui) { ui.Key(vkDown).Key(vkDown).Key(vkEnter); },
         CheckAccount, "400000", "501000", false, "fCis10", 1},
        {"no cost centre on a balance account",
         [](tHeadless&) {}, [](std::string& code) { return CheckCostCentre(code, "311000"); }, "00000", "00000", false,
         "fCis30", 0},
        {"costs need a cost centre", [](tHeadless& ui) { ui.Key(vkEscape); },
         [](std::string& code) { return CheckCostCentre(code, "501000"); }, "00000", "00000", true, "fCis30", 1},
    };
    for (const Case& c : cases) {
        // The counter runs on across the cases, so only the difference belongs to this one.
        int before = ShownCount(c.form);
        c.keys(ui);
        std::string code = c.code;
        EXPECT_EQ(c.call(code), c.wrong) << c.what;
        EXPECT_EQ(code, c.codeAfter) << c.what;
        EXPECT_EQ(ShownCount(c.form) - before, c.shows) << c.what;
    }
}

TEST_F(PickersTest, PickJobLeavesOnEscWhenNoJobCanBeChosen) {
    // Neither an empty list nor one whose only job code begins with a blank offers a job to
    // choose. One Escape must then be enough, while with real jobs it shows the list again.
    for (const std::vector<tActivity>& jobs : {std::vector<tActivity>{}, std::vector<tActivity>{Activity(" X", "")}}) {
        WriteList("CI36.DTA", jobs);
        ui.Key(vkEscape);
        std::string code = "Z9";
        EXPECT_TRUE(PickJob(code));
        EXPECT_EQ(code, "Z9");
        // Closed within the loop so that the next pass opens the file it has just written.
        CloseCodeLists();
    }
}

}  // namespace

namespace {

// Each list that really closes stores its place in par\okna2.par: the order of those lines is
// the order of the closes.
TEST_F(PickersTest, CloseCodeListsClosesInItsOrderAndSortsTheMovementKeys) {
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00010", "A"), Centre("00020", "B")});
    WriteList("CI10.DTA", std::vector<tAccount>{Account("311000", "A")});
    std::vector<tMovementKey> keys = {MovementKey("100", "A"), MovementKey("200", "B"), MovementKey("300", "C")};
    WriteList("CI15.DTA", keys);
    // The lists are opened in the order 30, 15, 10, which differs from the expected closing order
    // 10, 30, 15, so the test cannot pass by following the opening order.
    OpenCostCentres();
    OpenMovementKeys();
    OpenChartOfAccounts();
    TfCis15& movements = fCis15();
    movements.GoToRecord(2, 1);
    // F8 deletes the second key, yet the file still has three records after its own list is
    // closed. They drop to two, A and C, only in CloseCodeLists.
    ui.Key(vkF8).Key(vkEscape);
    movements.ShowModal();
    movements.CloseList();
    EXPECT_EQ(Records<tMovementKey>(ReadBytes("CI15.DTA")).size(), 3u) << "movement keys sort only at the end";

    CloseCodeLists();
    std::ifstream okna("par/okna2.par");
    std::vector<std::string> order;
    // Only lines that begin with a form's name count. List 36 was never opened, so it must leave
    // no line.
    for (std::string line; std::getline(okna, line);)
        for (const char* form : {"fCis10 Index", "fCis30 Index", "fCis15 Index", "fCis36 Index"})
            if (line.rfind(form, 0) == 0) order.push_back(form);
    EXPECT_EQ(order, (std::vector<std::string>{"fCis10 Index", "fCis30 Index", "fCis15 Index"}));
    for (int list : {10, 15, 30, 36}) EXPECT_EQ(gCodeListState[static_cast<std::size_t>(list)], 0);
    // Sorted movement keys are written like edited ones: they take the date.
    for (tMovementKey& key : keys) key.ChangeDate.Set("260315");
    EXPECT_BYTES(ReadBytes("CI15.DTA"), Bytes<tMovementKey>({keys[0], keys[2]}));
}

}  // namespace
