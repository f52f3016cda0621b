/*
 * Checks finding a record by its code and fetching its name across several code lists. The Find
 * functions give a record number counted from 1, or a value below 1 when there is no usable match.
 * The name functions fill the caller's string to the list's full name width and leave the record
 * in the list's own buffer, so a lookup also replaces what `Record` held before.
 */
#include "code_list_fixture.h"

#include <gtest/gtest.h>

namespace {

class LookupsTest : public tCodeListTest {};

TEST_F(LookupsTest, CostCentres) {
    WriteList("CI30.DTA", std::vector<tCostCentre>{Centre("00100", "Sklady", "A"),
                                                   Centre("00110", "Hlavní sklad"_cp, " ", "131000"),
                                                   Centre("00120", "Sklad Jih", " ", "131200")});
    OpenCostCentres();
    TfCis30& list = fCis30();
    std::string name;
    struct Case {
        std::string code;
        int found;
        std::string name, account;  // the account the buffer holds after the name lookup
    };
    // The heading 00100 is not found as a usable code, yet its name is still delivered. The two
    // unknown codes lie between and after the existing ones, so a search can miss in both ways.
    for (const Case& c : std::vector<Case>{{"00100", -1, "Sklady", "      "},
                                           {"00110", 2, "Hlavní sklad"_cp, "131000"},
                                           {"00120", 3, "Sklad Jih", "131200"},
                                           {"00115", -1, "", "      "},
                                           {"00999", -1, "", "      "}}) {
        int found = FindCostCentre(c.code);
        // Results below 1 are folded into -1, because only their sign matters in this loop.
        EXPECT_EQ(found > 0 ? found : -1, c.found) << c.code;
        CostCentreName(c.code, name);
        EXPECT_EQ(name, Padded(c.name, 30)) << c.code;
        EXPECT_EQ(list.Record.Account.Get(), c.account) << c.code;
    }
    EXPECT_EQ(FindCostCentre("00100"), -1) << "a heading row gives minus its number";
    // The buffer is read next, so this lookup of an unknown code has to come directly before it.
    CostCentreName("00999", name);
    EXPECT_EQ(list.Record.Code.Get(), "00000") << "an unknown code leaves the blank template";
}

TEST_F(LookupsTest, OtherListsEmptyListsAndDeletedRecordsInFront) {
    // CI10.DTA does not exist: the list opens empty and finds nothing.
    OpenChartOfAccounts();
    std::string name;
    EXPECT_LT(FindAccount("311000"), 1);
    AccountName("000000", name);
    EXPECT_EQ(name, std::string(30, ' '));

    // Blank records in front count in the numbering: "100" is the first real code but record 3.
    WriteList("CI15.DTA", std::vector<tMovementKey>{MovementKey("   ", ""), MovementKey("   ", ""),
                                                    MovementKey("100", "Příjem"_cp), MovementKey("200", "Výdej"_cp),
                                                    MovementKey("300", "Přecenění"_cp)});
    OpenMovementKeys();
    for (auto [code, record] : std::vector<std::pair<std::string, int>>{{"100", 3}, {"200", 4}, {"300", 5}})
        EXPECT_EQ(fCis15().FindCode(code), record) << code;
    MovementKeyName("200", name);
    EXPECT_EQ(name, Padded("Výdej"_cp, 30));
    EXPECT_EQ(fCis15().Record.Code.Get(), "200");
    MovementKeyName("400", name);
    EXPECT_EQ(name, std::string(30, ' '));

    // Codes differing only in case are separate records. In byte order "Abc" would lie between
    // these two, and it must not match either.
    WriteList("CI36.DTA", std::vector<tActivity>{Activity("ABC", "Velká"_cp), Activity("abc", "Malá"_cp)});
    OpenActivities();
    EXPECT_EQ(FindActivity(Padded("ABC", 20)), 1);
    EXPECT_EQ(FindActivity(Padded("abc", 20)), 2);
    EXPECT_LT(FindActivity(Padded("Abc", 20)), 1);
    ActivityName(Padded("abc", 20), name);
    EXPECT_EQ(name, Padded("Malá"_cp, 50));
    ActivityName("", name);
    EXPECT_EQ(name, std::string(50, ' '));
}

}  // namespace
