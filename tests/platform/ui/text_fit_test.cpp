#include "platform/ui/text_fit.h"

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

// A column that says what it holds: a code of digits is a text there, cut at the right; a
// number column hashes a number it cannot show whole.
TEST(TextFit, AColumnsKindDecidesBetweenCutAndHashes) {
    EXPECT_EQ(FitCellText("000001003", 6, tCellKind::Text), "000001");
    EXPECT_EQ(FitCellText("000001003", 6, tCellKind::Number), "######");
    EXPECT_EQ(FitCellText("   12.50", 5, tCellKind::Number), "12.50");
    EXPECT_EQ(FitCellText("Matice M6", 5, tCellKind::Text), "Matic");
}

}  // namespace
