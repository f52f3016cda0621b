// The groups register: its record, the search, the sort, the listing and the tracked unit.
#include "stock/stock_groups.h"
#include "stock/tracked_unit.h"

#include "groups_fixture.h"
#include "tests/runtime/other_holder.h"
#include "platform/ui/headless.h"
#include "runtime/master_job.h"

#include <gtest/gtest.h>

namespace {

class GroupsTest : public tReportTest {
protected:
    // The groups form is a shared object that outlives the test. Closing its list here also covers
    // a test that a failed ASSERT ended early, so the next one does not meet an open file.
    void TearDown() override {
        fSkup().CloseList();
        tReportTest::TearDown();
    }
    void WriteGroups(const std::vector<tStockGroup>& groups) { WriteBytes(kGroupFile, RecordsBytes(groups)); }
    std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        for (const tStockGroup& group : RecordsOf<tStockGroup>(ReadBytes(kGroupFile))) codes.push_back(group.Code.Get());
        return codes;
    }
};

TEST_F(GroupsTest, TheRecordKeepsItsLayout) {
    const char* units[] = {"ks", "bal", "kar", "pal", "t", "kg", "g", "m", "cm", "l"};
    const double factors[] = {1, 12, 144, 1728, 0.5, 0.001, 1000, 2.5, 250, 0.25};
    // Value-initialised so that bytes no field sets are zero and the golden comparison is
    // repeatable. The ten factors all differ, so two exchanged places would show.
    tStockGroup group{};
    group.Code.Set("ABC");
    group.Name.Set("Skupina vzorová"_cp);
    group.GroupUnit.Set("ks");
    for (int k = 0; k < 10; ++k) {
        group.Units[k].Unit.Set(units[k]);
        group.Units[k].Factor = factors[k];
    }
    ExpectGolden(RecordsBytes(std::vector<tStockGroup>{group}), "stock/group_record.bin");
}

// The file is in the order of the upper-cased codes; a code typed in lower case sorts among them.
TEST_F(GroupsTest, FindGroupComparesCodesUpperCased) {
    // By upper-cased code, abc lies between ABB and ABD. By plain bytes it would come after XYZ,
    // and a search comparing that way would miss it.
    WriteGroups({TestGroup("AAA", "První"_cp), TestGroup("ABB", "Před"_cp), TestGroup("abc", "Malými"_cp),
                 TestGroup("ABD", "Za"), TestGroup("XYZ", "Poslední"_cp)});
    TfSkup& form = fSkup();
    form.OpenGroupRegister();
    struct Case {
        std::string code;
        int position;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{"abc", 3, "Malými"_cp}, {"ABC", 3, "Malými"_cp}, {"ABD", 4, "Za"},
                                           {"AAA", 1, "První"_cp}, {"XYZ", 5, "Poslední"_cp}, {"ABE", -1, ""}}) {
        int found = form.FindGroup(c.code);
        // Results below 1 all count as not found, so the test does not depend on which one a miss
        // returns. After a miss the form's record has to be blank as well, as the case ABE shows.
        EXPECT_EQ(found >= 1 ? found : -1, c.position) << c.code;
        EXPECT_EQ(TrimRightBlanks(form.Record.Name.Get()), c.name) << c.code;
    }
}

TEST_F(GroupsTest, SortDropsBlankCodesAndWaitsForAnotherHolder) {
    // Five groups in no order, one with a blank code. The sort has to leave four, with abc taken
    // as ABC between ABB and ABD.
    std::vector<tStockGroup> groups = {TestGroup("ZZZ", "Z"), TestGroup("   ", "Smazaná"_cp), TestGroup("abc", "Malá"_cp),
                                       TestGroup("ABB", "B"), TestGroup("ABD", "D")};
    WriteGroups(groups);
    {
        // The holder lives only inside this block. The sort within it must give up and leave each
        // byte as it was, and the one after the block finds the file free.
        tOtherHolder other(kGroupFile);
        ASSERT_TRUE(other.Held);
        SortGroupFile();
        EXPECT_EQ(ReadBytes(kGroupFile), RecordsBytes(groups)) << "another workstation holds the file";
    }
    SortGroupFile();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"ABB", "abc", "ABD", "ZZZ"}));
    // The sort must also let go of its own lock, or the next workstation would find the file busy.
    EXPECT_EQ(LockHolder(DataPath(kGroupFile)), "");
}

TEST_F(GroupsTest, SetridShowsThatTheFileIsBusy) {
    // Written in the wrong order on purpose: a sort that went ahead despite the holder would turn
    // B, A into A, B.
    WriteGroups({TestGroup("B", "B"), TestGroup("A", "A")});
    tOtherHolder other(kGroupFile);
    ASSERT_TRUE(other.Held);
    tHeadless ui;
    SetMessageSink(&log);
    // F10 prints first; the popup follows the viewer: "Opis", then "Setřiď".
    ui.Key(vkF10).ExpectTop("fPozri").Key(vkEscape).Key(vkDown).Key(vkEnter).Key(vkEscape);
    TfSkup& form = fSkup();
    form.OpenGroupRegister();
    form.EditMode = true;
    form.ShowModal();
    form.CloseList();
    EXPECT_TRUE(Logged("Se souborem se pracuje"));
    EXPECT_EQ(Codes(), (std::vector<std::string>{"B", "A"}));
}

TEST_F(GroupsTest, TheListingShowsFactorsOneToSixOverTwoPages) {
    std::vector<tStockGroup> groups;
    for (int n = 1; n <= 6; ++n)
        groups.push_back(TestGroup("G" + std::to_string(n), "Skupina "_cp + std::to_string(n),
                                   {{"bal", 10.0 * n}, {"kar", 0.5}, {"pal", 1000}, {"t", 0.00125}, {"kg", 1},
                                    {"g", 12345.678}, {"m", 7}, {"cm", 8}, {"mm", 9}, {"km", 10}}));
    WriteGroups(groups);
    gPageLines = 10;
    tHeadless ui;
    ui.Key(vkF10).ExpectTop("fPozri").Key(vkEscape).Key(vkEscape).Key(vkEscape);
    TfSkup& form = fSkup();
    form.OpenGroupRegister();
    form.ShowModal();
    form.CloseList();
    ExpectGolden(Report("SKUPINY.TXT"), "stock/skupiny.txt");
}

TEST_F(GroupsTest, TrackedUnit) {
    struct Case {
        std::string answer, slmj1, slmj2;
    };
    // The answer loses its leading blanks and its accents and is upper-cased. At most ten
    // characters are kept, eight in SLMJ1 and two in SLMJ2: kilogramový becomes KILOGRAM and OV. A
    // blank answer empties both.
    for (const Case& c : std::vector<Case>{{"  kg", "KG", ""}, {"kilogramový"_cp, "KILOGRAM", "OV"},
                                           {"balení"_cp, "BALENI", ""}, {"   ", "", ""}}) {
        StoreTrackedUnit(NormalizeTrackedUnit(c.answer));
        EXPECT_EQ(GetJobParam("SLMJ1"), c.slmj1) << c.answer;
        EXPECT_EQ(GetJobParam("SLMJ2"), c.slmj2) << c.answer;
    }
    // Entries that must not yield a factor stand beside one that must. The factor 0.000005 counts
    // as none, as does 0, the accented balení does not match BALENI, and krabice in the seventh
    // place gives 0. Of the two bal entries the first wins, so the answer is 12.
    tStockGroup group = TestGroup("ABC", "Skupina",
                                  {{"kg", 0.000005}, {"balení", 4}, {"bal", 12}, {"bal", 6}, {"t", 0}, {"x", 1},
                                   {"krabice", 20}});
    struct Factor {
        std::string unit;
        double factor;
    };
    for (const Factor& c : std::vector<Factor>{{"KG", 0}, {"BALENI", 0}, {"BAL", 12}, {"T", 0}, {"KRABICE", 0}})
        EXPECT_EQ(GroupUnitFactor(group, c.unit), c.factor) << c.unit;
    // The quantity is divided by the factor, 36 / 12 = 3. A factor of zero or next to zero leaves
    // the quantity unconverted instead of dividing by it.
    EXPECT_EQ(ToTrackedUnit(36, 12), 3);
    EXPECT_EQ(ToTrackedUnit(36, 0.000005), 36);
    EXPECT_EQ(ToTrackedUnit(36, 0), 36);
}

TEST_F(GroupsTest, TheTrackedUnitIsAskedOnlyWhenThereAreGroups) {
    // Starts as a question mark to show that the unit is emptied even when nothing is asked.
    std::string unit = "?";
    EXPECT_FALSE(AskTrackedUnit(unit));
    EXPECT_EQ(unit, "");
    WriteGroups({TestGroup("ABC", "C", {{"kg", 1}})});
    SetJobParam("SLMJ1", "KUS");
    tHeadless ui;
    // The first A accepts the question, and the field then proposes the stored unit, padded to ten
    // characters.
    ui.Key('A').Do([&] { EXPECT_TRUE(ui.ScreenContains("KUS       ")) << ui.Dump(); });
    // Cut to ten characters before the leading blanks go.
    ui.Key('A', ssCtrl).Text("  kilogramový"_cp).Key(vkEnter);
    EXPECT_TRUE(AskTrackedUnit(unit));
    EXPECT_EQ(unit, "KILOGRAM  ");
    EXPECT_EQ(GetJobParam("SLMJ1"), "KILOGRAM");
    EXPECT_EQ(GetJobParam("SLMJ2"), "");
}

TEST_F(GroupsTest, TrackedUnitFactorsReadTheFileOnce) {
    WriteGroups({TestGroup("ABB", "B", {{"bal", 10}}), TestGroup("abc", "C", {{"Bal", 4}}), TestGroup("ABD", "D")});
    // The constructor reads the groups, so emptying the file afterwards must not change the
    // answers.
    tTrackedUnitFactors factors(NormalizeTrackedUnit("bal"));
    // Read once: what changes later does not count for this report.
    WriteGroups({});
    EXPECT_EQ(factors.FactorOf("ABB"), 10);
    // Neither the group code nor the unit depends on case: ABC finds abc, and BAL finds its Bal. A
    // group without the unit, a blank code and an unknown code all give 0.
    EXPECT_EQ(factors.FactorOf("ABC"), 4);
    EXPECT_EQ(factors.FactorOf("ABD"), 0);
    EXPECT_EQ(factors.FactorOf("   "), 0);
    EXPECT_EQ(factors.FactorOf("QQQ"), 0);
}

}  // namespace
