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
        {"000001003", 6, "######"},           // a number code too
        {"Matice M6 pozink", 8, "Matice M"},  // a text is cut at the right
        {"12.01.25", 5, "12.01"},             // a date is no number
        {"   ", 1, " "},
    };
    for (const auto& c : cases) EXPECT_EQ(FitCellText(c.text, c.cells), c.shown) << c.text << " in " << c.cells;
}

}  // namespace
