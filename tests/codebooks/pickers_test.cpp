#include "code_list_fixture.h"

#include <gtest/gtest.h>

namespace {

class PickersTest : public tCodeListTest {};

TEST_F(PickersTest, PickAndCheck) {
    WriteList("CI10.DTA", std::vector<tAccount>{Account("311000", "Odběratelé"_cp), Account("500000", " Náklady"_cp),
                                                Account("501000", "Spotřeba materiálu"_cp)});
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00100", "Sklady", "A"), Centre("00110", "Hlavní sklad"_cp)});
    WriteList("CI36.DTA", std::vector<tActivity>{Activity("Z1", "Zakázka 1"_cp), Activity("Z2", "Zakázka 2"_cp)});
    struct Case {
        const char* what;
        std::function<void(tHeadless&)> keys;
        std::function<bool(std::string&)> call;
        std::string code, codeAfter;
        bool wrong;
        std::string form;
        int shows;
    };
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
        int before = ShownCount(c.form);
        c.keys(ui);
        std::string code = c.code;
        EXPECT_EQ(c.call(code), c.wrong) << c.what;
        EXPECT_EQ(code, c.codeAfter) << c.what;
        EXPECT_EQ(ShownCount(c.form) - before, c.shows) << c.what;
    }
}

TEST_F(PickersTest, PickJobLeavesOnEscWhenNoJobCanBeChosen) {
    for (const std::vector<tActivity>& jobs : {std::vector<tActivity>{}, std::vector<tActivity>{Activity(" X", "")}}) {
        WriteList("CI36.DTA", jobs);
        ui.Key(vkEscape);
        std::string code = "Z9";
        EXPECT_TRUE(PickJob(code));
        EXPECT_EQ(code, "Z9");
        CloseCodeLists();
    }
}

}  // namespace
