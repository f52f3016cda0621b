#include "platform/ui/text_fit.h"

#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

struct tFitCase {
    const char* text;
    int cells;
    const char* shown;
};

TEST(TextFit, ALineGivesUpItsLongestRunsOfBlanksFirstAndKeepsTwo) {
    tFitCase cases[] = {
        {"A     B  C", 10, "A     B  C"},     // it fits
        {"A     B  C   ", 10, "A     B  C   "}, // blanks at the end cost nothing
        {"A     B   C", 10, "A    B   C"},    // the longest run first
        {"A     B   C", 7, "A  B  C"},        // then the next, two blanks staying
        {"A     B   C", 5, "A  B  C"},        // longer than the cells: the caller cuts
        {"Pocet:     5", 9, "Pocet:  5"},
    };
    for (const auto& c : cases) EXPECT_EQ(SqueezeBlanks(c.text, c.cells), c.shown) << c.text << " in " << c.cells;
}

TEST(TextFit, ACellCutsATextButNeverANumber) {
    tFitCase cases[] = {
        {"      19.000 ", 13, "      19.000 "},
        {"      19.000 ", 8, " 19.000 "},     // leading blanks go: no digit is lost
        {"      19.000 ", 5, "#####"},
        {"   -1234,5", 4, "####"},
        {"  12.50-", 6, "12.50-"},
        {"000001003", 6, "######"},           // a number code too, where the column does not say
        {"1 234 567 890.12 ", 15, "###############"},  // in groups of three
        {"   1 234.50-", 9, "1 234.50-"},
        {"12 34", 3, "12 "},                  // groups that are not of three: a text
        {"Matice M6 pozink", 8, "Matice M"},  // a text is cut at the right
        {"12.01.25", 5, "12.01"},             // a date is no number
        {"   ", 1, " "},
    };
    for (const auto& c : cases) EXPECT_EQ(FitCellText(c.text, c.cells), c.shown) << c.text << " in " << c.cells;
}

// A cell that holds a whole line of columns, cut by the window's right edge or, scrolled sideways,
// by its left: the part of a number the edge splits shows as "#", sign and decimals being part of
// the number; words, codes of digits and dates are cut as texts.
TEST(TextFit, ALineCutByAnEdgeHashesTheNumberTheEdgeSplits) {
    const std::string line = "  1. 000000123      74.000-  12.01.25 Mouka";
    tFitCase right[] = {
        {line.c_str(), 26, "  1. 000000123      ######"},  // the minus past the edge
        {line.c_str(), 23, "  1. 000000123      ###"},
        {line.c_str(), 27, "  1. 000000123      74.000-"},
        {line.c_str(), 10, "  1. 00000"},  // a code
        {line.c_str(), 33, "  1. 000000123      74.000-  12.0"},  // a date
    };
    for (const auto& c : right) EXPECT_EQ(FitCellText(c.text, c.cells), c.shown) << c.text << " in " << c.cells;
    EXPECT_EQ(FitCellText("  2.   9 876 543.21-  Sůl"_cp, 11), "  2.   ####") << "a number in groups";
    EXPECT_EQ(FitCellText("  3.  000000123 4.50  Sůl"_cp, 17), "  3.  000000123 #") << "a code beside a number";
    EXPECT_EQ(FitCellText(line, 26, tCellKind::Text), "  1. 000000123      74.000") << "a text column says what it holds";
    struct tFromCase {
        std::size_t at;
        std::string shown;
    };
    const std::vector<tFromCase> left = {
        {22, "#####  12.01.25 Mouka"},
        {26, "#  12.01.25 Mouka"},
        {20, "74.000-  12.01.25 Mouka"},
        {8, "000123      74.000-  12.01.25 Mouka"},
        {line.size(), ""},
        {line.size() + 3, ""},
    };
    for (const tFromCase& c : left) EXPECT_EQ(LineFrom(line, c.at), c.shown) << "from " << c.at;
}

// A help line breaks only where a key begins, so no key is ever cut: "Alt F1 F2 F3 ..." stays one
// key, "Nový doklad" goes with its F4. Keys that two rows cannot hold are left out whole and a
// mark says there are more.
TEST(TextFit, AHelpLineBreaksOnlyWhereAKeyBegins) {
    struct tCase {
        std::string text;
        int cells;
        std::vector<std::string> rows;
    };
    const std::string journal = " Mezera=Oprava  F1=Help  F4=Přidej  ^F4=Vlož před záznam  F8=Zruš  ^F8=Zruš_označené "
                                "Esc=Konec  F10=Menu "_cp;
    const std::string items = "F3-najdi F4-přidej Mezera-oprav  F5-Skl.karta Esc-Konec Alt F1 F2 F3 Seřadit dle "
                              "Názvu-1, Nomenkl., Označ. F9-Změna čísel sazeb DPH"_cp;
    const std::string entry = "F3-Najdi F4-Nový doklad F5-Nastavení počítadel F6-Duplik F7-Duplik se změnou DP "
                              "F10-Tisk dokladu F8-Storno Mezera,Enter-Oprav hlavičku  Esc-Konec  "_cp;
    const std::vector<tCase> cases = {
        {" F1-Help F4-Nová ", 30, {" F1-Help F4-Nová "}},
        {journal, 101,
         {"Mezera=Oprava  F1=Help  F4=Přidej  ^F4=Vlož před záznam  F8=Zruš  ^F8=Zruš_označené Esc=Konec"_cp,
          "F10=Menu"}},
        {items, 78,
         {"F3-najdi F4-přidej Mezera-oprav  F5-Skl.karta Esc-Konec"_cp,
          "Alt F1 F2 F3 Seřadit dle Názvu-1, Nomenkl., Označ. F9-Změna čísel sazeb DPH"_cp}},
        {entry, 78,
         {"F3-Najdi F4-Nový doklad F5-Nastavení počítadel F6-Duplik"_cp,
          "F7-Duplik se změnou DP F10-Tisk dokladu F8-Storno "_cp + kMoreKeys}},
        // A key longer than a row breaks between its words.
        {"F1-Dlouhý popis klávesy přes celý řádek"_cp, 20, {"F1-Dlouhý popis"_cp, "klávesy přes celý "_cp + kMoreKeys}},
    };
    for (const tCase& c : cases) EXPECT_EQ(WrapHelpKeys(c.text, c.cells, 2), c.rows) << c.text << " in " << c.cells;
}

// A column that says what it holds: a code of digits is a text there, cut at the right; a
// number column hashes a number it cannot show whole.
TEST(TextFit, AColumnsKindDecidesBetweenCutAndHashes) {
    EXPECT_EQ(FitCellText("000001003", 6, tCellKind::Text), "000001");
    EXPECT_EQ(FitCellText("000001003", 6, tCellKind::Number), "######");
    EXPECT_EQ(FitCellText("   12.50", 5, tCellKind::Number), "12.50");
    EXPECT_EQ(FitCellText("Matice M6", 5, tCellKind::Text), "Matic");
}

}  // namespace
