// The norm listing RM07 (chosen norms, expanded or collapsed semi-products, the CSV copy, the
// prices) and RM04 (a plan or composite plan).
#include "tests/golden_file.h"
#include "tests/production/listing_fixture.h"

#include "production/norm_listing.h"
#include "runtime/text_format.h"

#include <fstream>

namespace {

class NormListingTest : public tListingTest {
protected:
    // RM07 of the products chosen by pattern, no paging; the price list "  S" when prices.
    void ChooseAndRun(const std::string& pattern, bool expansion, bool prices) {
        Answer(pattern);
        ui->Key(vkEnter);  // the second entry left at "*********" ends the choice
        No();
        expansion ? Yes() : No();
        prices ? Yes() : No();
        if (prices) ui->Key(vkEnter);
        PrintNormsReport("");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    }
    // The price column of the first row line of the item in RM07 of the bread, expanded.
    std::string PriceOfItem(const std::string& itemLineStart) const {
        std::string line = LineStarting("RM07", itemLineStart);
        return line.size() >= 57 ? line.substr(47, 10) : "(no line)";
    }
};

TEST_F(NormListingTest, ChosenNormWithItsSemiProductExpandedOrCollapsedAndItsCsvCopy) {
    ChooseAndRun("12*******", true, true);
    ExpectGolden(Report("RM07"), "production/rm07_expanded.txt");

    ChooseAndRun("12*******", false, true);
    std::string collapsed = Report("RM07");
    ExpectGolden(collapsed, "production/rm07_collapsed.txt");
    ExpectGolden(Csv("RM07"), "production/rm07.csv");
    // The collapsed semi-product line keeps its columns: the sum of the components' amounts per
    // 100 products where the amount stands, the quantity per product as printed.
    std::string semi = LineStarting("RM07", "      200 00001 Těsto"_cp);
    ASSERT_EQ(semi.size(), 127u) << semi;
    EXPECT_EQ(semi.substr(66, 13), FormatPic("########.###-", 40));
    EXPECT_EQ(semi.substr(84, 10), FormatPic("#######.##", 20 * 4 + 10 * 2));  // salt 20 × 4, yeast 10 × 2
    EXPECT_EQ(semi.substr(96, 16), "  " + FormatPic("#########.####-", 0.4).substr(0, 14));
    EXPECT_EQ(semi.substr(113), FormatPic("#########.####-", 1.0).substr(0, 14));
    EXPECT_NE(LineStarting("RM07", "       77 00001 NENÍ POLOŽKA"_cp), "");
}

TEST_F(NormListingTest, PricesComeFromTheChosenSourceWithFallbacks) {
    WriteBytes("skcn7.dta", RowsBytes({ListRow("000000001", 30.25), ListRow("000000003", 0)}));
    struct Case {
        std::string code;
        bool vatRoundDown;
        std::string flour, salt, yeast;
    } cases[] = {
        {"S", false, "     12.50", "      4.00", "      2.00"},
        {"P1", false, "     24.20", "      4.00", "      3.63"},
        {"P1", true, "     20.00", "      4.00", "      3.00"},
        {"7", true, "     25.00", "      4.00", "      3.00"},  // yeast: list price 0, sales price 1
        {"7", false, "     30.25", "      4.00", "      3.63"},
    };
    for (const Case& c : cases) {
        gVatRoundDown = c.vatRoundDown;
        Yes();  // expansion
        Yes();  // prices
        Answer(c.code);
        PrintNormsReport("00001120000100");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
        EXPECT_EQ(PriceOfItem("        1 00001 Mouka"), c.flour) << c.code << c.vatRoundDown;
        EXPECT_EQ(PriceOfItem("        2 00001 Sůl"_cp), c.salt) << c.code << c.vatRoundDown;
        EXPECT_EQ(PriceOfItem("        3 00001 Droždí"_cp), c.yeast) << c.code << c.vatRoundDown;
    }
}

TEST_F(NormListingTest, APriceListCodeNamesOnlyAListFileOfTheDataFolder) {
    WriteBytes("skcn7.dta", RowsBytes({ListRow("000000001", 30.25)}));
    std::filesystem::create_directories(Data("x"));
    WriteBytes("x/skcn1.dta", RowsBytes({ListRow("000000001", 99)}));
    No();
    Yes();
    Answer("9");    // no such list
    Answer("x/1");  // not a code: never a path
    Answer("7");
    PrintNormsReport("00001120000100");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_TRUE(Said("Ceník   9 nenalezen"_cp));
    EXPECT_TRUE(Said("Ceník X/1 nenalezen"_cp));
    EXPECT_EQ(PriceOfItem("        1 00001 Mouka"), "     30.25");
}

// A substitution file of a wrong length is named when the substitution is asked for, and the
// listing stops before its report.
TEST_F(NormListingTest, ASubstitutionFileOfAWrongLengthStopsTheListing) {
    WriteBytes("rmmod.dta", std::string("\x05" "00002\x05" "00009") + "x");
    std::ofstream(folder / "RM07.TXT", std::ios::binary) << "earlier";
    Answer("12*******");
    ui->Key(vkEnter);
    No();
    No();
    No();
    Yes();  // the warehouses are to be substituted
    PrintNormsReport("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    EXPECT_TRUE(Said("Chybná délka souboru rmmod.dta"_cp));
    EXPECT_EQ(Report("RM07"), "earlier");
}

TEST_F(NormListingTest, AShortProductAnswerIsZeroFilled) {
    ChooseAndRun("100", false, false);
    EXPECT_NE(LineStarting("RM07", "Výrobek:      1       100  Rohlík"_cp), "");
    EXPECT_EQ(LineStarting("RM07", "Výrobek:      1 120000100"_cp), "");
}

TEST_F(NormListingTest, NothingSelectedSaysSo) {
    ChooseAndRun("99*******", false, false);
    EXPECT_NE(LineStarting("RM07", "  DLE ZADANÉHO VÝBĚRU NENALEZENY ŽÁDNÉ VÝROBKY"_cp), "");
}

TEST_F(NormListingTest, TheListFormHasALineANorm) {
    Answer("S");
    ui->Key(vkEnter);  // the price list "  S"
    PrintNormsReport("");
    EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    ExpectGolden(Report("RM07"), "production/rm07_list.txt");
}

class PlanRequirementTest : public NormListingTest {
protected:
    void SetUp() override {
        NormListingTest::SetUp();
        // P00001: 10 breads; P00002: 5 breads and 20 rolls.
        WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("P00001", "Týden 1"_cp, 1, 0), PlanHeader("P00002", "Týden 2"_cp, 2, 1)}));
        WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("120000100", 10), PlanRow("120000100", 5), PlanRow("000000100", 20)}));
    }
    void WriteComposite(const std::string& number, const std::vector<std::pair<std::string, double>>& plans) {
        tCompositePlanHeader header{};
        header.PlanNo.Set(number);
        header.Name.Set(Padded("Měsíc"_cp, 20));
        header.RowCount = static_cast<uint16_t>(plans.size());
        header.FirstRow = 0;
        std::vector<tCompositePlanRow> rows;
        for (const auto& [plan, count] : plans) {
            tCompositePlanRow row{};
            row.PlanNo.Set(plan);
            row.Count = count;
            rows.push_back(row);
        }
        WriteBytes("plsh.dta", Bytes(std::vector{header}));
        WriteBytes("plsr.dta", Bytes(rows));
    }
    void RunPlan(const std::string& plan) {
        Answer(plan);
        No();
        Yes();
        ui->Key(vkEnter);
        PrintNormsReport("ROZP000000");
        EXPECT_TRUE(ui->ScriptDone()) << ui->Dump();
    }
};

TEST_F(PlanRequirementTest, ACompositePlanAddsItsPlansTimesTheirCounts) {
    WriteComposite("S00001", {{"P00001", 1}, {"P00002", 2}});
    RunPlan("S00001");
    EXPECT_NE(LineStarting("RM04", "\f"), "");
    std::vector<std::string> lines = Lines("RM04");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find("ROZPIS PLÁNU: S00001  Měsíc"_cp), std::string::npos) << lines[1];
    std::string bread = LineStarting("RM04", "Výrobek:      1 120000100"_cp);
    std::string rolls = LineStarting("RM04", "Výrobek:      1       100"_cp);
    EXPECT_EQ(bread.substr(bread.find("Pl.množ.:"_cp) + 9), TrimRightBlanks(FormatPic("########.###-", 20))) << bread;
    EXPECT_EQ(rolls.substr(rolls.find("Pl.množ.:"_cp) + 9), TrimRightBlanks(FormatPic("########.###-", 40))) << rolls;
    // Flour per planned quantity: 60 × 20 / 100 for the bread, 10 × 40 / 100 for the rolls.
    EXPECT_NE(LineStarting("RM04", "   CELKEM PLÁN: S00001 Měsíc"_cp), "");
    ExpectGolden(Report("RM04"), "production/rm04_composite.txt");
}

// The bread planned 99,999,999.999 times: every amount per product and every sum of them prints
// the digits of its exact decimal, 7.5, 0.8 and 0.2 per bread of flour, salt and yeast.
TEST_F(PlanRequirementTest, AmountsOfALargePlannedQuantityAndTheirSumsAreExact) {
    WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("000009", "Rok"_cp, 1, 0)}));
    WriteBytes("pl01r.dta", Bytes(std::vector{PlanRow("120000100", 99999999.999)}));
    RunPlan("9");
    struct Case {
        std::string LineStart, End;
    };
    const std::vector<Case> cases = {
        {"Výrobek:      1 120000100"_cp, "Pl.množ.:99999999.999"_cp},
        {"        1 00001 Mouka", " 749999999.9925"},
        {"      200 00001 Těsto"_cp, "  99999999.9990"},
        {"Celkem výrobek:     1 120000100"_cp, " 849999999.9915"},
        {"   CELKEM PLÁN: 000009 Rok"_cp, " 849999999.9915"},
        {std::string(56, ' ') + "Bez polotovarů:"_cp, " 749999999.9925"},  // of the bread and of the plan
        {std::string(56, ' ') + "    Polotovary:", "  99999999.9990"},
    };
    for (const Case& c : cases) {
        int found = 0;
        for (const std::string& line : Lines("RM04")) {
            if (!line.starts_with(c.LineStart)) continue;
            ++found;
            EXPECT_TRUE(line.ends_with(c.End)) << line;
        }
        EXPECT_GT(found, 0) << c.LineStart;
    }
}

TEST_F(PlanRequirementTest, APlanEarlierInThePlanFileThanThePreviousOneIsNotFound) {
    WriteComposite("S00002", {{"P00002", 1}, {"P00001", 1}});
    RunPlan("S00002");
    EXPECT_TRUE(Said("Plán P00001 nenalezen"_cp));
    EXPECT_FALSE(std::filesystem::exists(folder / "RM04.TXT"));
}

TEST_F(PlanRequirementTest, AShortPlanAnswerFindsThePlan) {
    WriteBytes("pl01h.dta", Bytes(std::vector{PlanHeader("000007", "Týden 7"_cp, 1, 0)}));
    RunPlan("7");
    EXPECT_NE(LineStarting("RM04", "Výrobek:      1 120000100"_cp), "");
}

}  // namespace
