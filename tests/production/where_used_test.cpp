// The where-used reports: the sorted where-used lines, RM16 four products to a line, RM16A two,
// and the file deleted by each report.
#include "tests/golden_file.h"
#include "tests/codebooks/cost_centre_records.h"
#include "tests/production/listing_fixture.h"

#include "codebooks/code_list_pickers.h"
#include "production/where_used.h"

namespace {

class WhereUsedTest : public tListingTest {
protected:
    void SetUp() override {
        tListingTest::SetUp();
        // Flour in the bread and the rolls and in three products more, once in the warehouse
        // 00000, which never appears; salt and yeast in the dough.
        WriteBytes("rm01h.dta", ReadBytes("rm01h.dta") + Bytes(std::vector{ListedNorm("000000301", "Bageta", 2, 6),
                                                                          ListedNorm("000000302", "Vánočka"_cp, 1, 8),
                                                                          ListedNorm("000000303", "Koláč"_cp, 1, 9)}));
        tNormRow hidden = NormRow(" ", "000000001", 7);
        hidden.Warehouse.Set("00000");
        // These rows follow the six already in the file and so have the indexes 6 to 9: 6 and 7
        // belong to Bageta, 8 to Vánočka and 9 to Koláč. The hidden row is the second one of
        // Bageta, which still has flour through row 6.
        WriteBytes("rm01r.dta", ReadBytes("rm01r.dta") + Bytes(std::vector{NormRow(" ", "000000001", 1.5), hidden,
                                                                          NormRow(" ", "000000001", 0.125),
                                                                          NormRow(" ", "000000001", 2)}));
        // Counts the three headers appended above; it has to change with their number.
        SetJob("RM01H", "    3");
        WriteBytes("CI30.DTA", Bytes(std::vector{Centre("00001", "Sklad pekárny"_cp, " ", "112000")}));
        // The selection: flour, an item in no norm, salt.
        std::vector<tStockItem> items = ReadItems();
        tStockItem unused = Item("000000009", "Nepoužitá"_cp, 1, 0, "");
        WriteBytes("../sk03v.wrk", ItemsBytes({items[0], unused, items[1]}));
        gSelOrder = "2";
    }
    void TearDown() override {
        CloseCodeLists();
        tListingTest::TearDown();
    }
};

// The sort writes rmn.wrk and a report uses it up, so each report that is to print needs a sort of
// its own before it.
TEST_F(WhereUsedTest, FourProductsALineOrTwoWithTheirNames) {
    SortNormRowsByItem();
    std::string lines = ReadFile(folder / "rmn.wrk");
    ASSERT_EQ(lines.size(), 11 * sizeof(tWhereUsedLine));  // the 9 rows not of 00000, two bounding lines
    PrintWhereUsedReport();
    ExpectGolden(Report("RM16"), "production/rm16.txt");
    EXPECT_FALSE(std::filesystem::exists(folder / "rmn.wrk"));

    // No sort came in between, so this report finds no lines and says that no products were
    // chosen.
    PrintWhereUsedNamesReport();
    EXPECT_TRUE(Said("Pro tisk se nevybraly žádné výrobky"_cp));

    SortNormRowsByItem();
    PrintWhereUsedNamesReport();
    ExpectGolden(Report("RM16A"), "production/rm16a.txt");
    int flourLines = 0;
    bool inFlour = false;
    // A heading line tells which item the following product lines belong to; only those under the
    // flour are counted. Its five products, two to a line, take 2 + 2 + 1, that is three lines.
    for (const std::string& line : Lines("RM16A")) {
        if (line.rfind("Č.pol.:"_cp, 0) == 0) inFlour = line.find("Mouka") != std::string::npos;
        else if (inFlour && line.rfind("  00001/", 0) == 0) ++flourLines;
    }
    EXPECT_EQ(flourLines, 3);
    // Two, not the three selected: the item used in no norm is left out of the total.
    EXPECT_NE(LineStarting("RM16A", "Celkem položek:      2"_cp), "");
}

TEST_F(WhereUsedTest, QuantitiesShowUpToTwoMoreDecimalsWithoutTrailingZeros) {
    struct Case {
        double x;
        std::string expected;
    } cases[] = {{1.5, "        1.5 "}, {0.125, "      0.125 "}, {2, "          2 "}, {60, "         60 "},
                 {1234.5678, "  1 234.5678 "}, {-0.25, "       0.25-"}};
    for (const Case& c : cases) {
        // The further decimals take the place of leading blanks, so the width stays that of the
        // plain picture. The blanks in front are trimmed before the texts are compared, and this
        // check of the size alone covers them. The last character is the place of the sign, blank
        // or a minus.
        std::string shown = FormatPicTrimmed("#### ###.##-", c.x);
        EXPECT_EQ(shown.size(), FormatPic("#### ###.##-", 1).size()) << c.x;
        EXPECT_EQ(TrimLeftBlanks(shown), TrimLeftBlanks(c.expected)) << c.x;
    }
}

TEST_F(WhereUsedTest, NoNormRowsSaySoAndWriteNothing) {
    // The norm headers stay, so the message comes from the missing rows alone.
    std::filesystem::remove(Data("rm01r.dta"));
    SortNormRowsByItem();
    EXPECT_TRUE(Said("Žádné normy spotřeby na výrobky nejsou v evidenci"_cp));
    EXPECT_FALSE(std::filesystem::exists(folder / "rmn.wrk"));
}

}  // namespace
