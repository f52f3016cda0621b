#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

std::string Blanks(int n) { return std::string(n, ' '); }

TEST(Pictures, RealsFollowThePictureWidthsAndRoundingAndNeverLoseADigit) {
    struct Case {
        const char* picture;
        double x;
        std::string expected;
    };
    const double stored2675 = Real6(2.675);  // lies just below the half
    const std::vector<Case> cases = {
        {"###.##", 3.14159, "  3.14"},
        {"@@@@@", 42, "00042"},
        {"#####.##-", -12.5, "   12.50-"},
        {"#####.##-", 12.5, "   12.50 "},
        {"######", -12, "   -12"},
        {"### ###", 1234, "  1 234"},
        {"##.##-", -0.001, Blanks(6)},
        {"####.##", 0, Blanks(7)},
        {"####.#@", 0, "   0.00"},
        {"#.##", 123.456, " 123.46"},          // a number wider than its picture comes out whole
        {"###", 1234, " 1234"},
        {"@@@@", 10000, " 10000"},
        {"@@", -5, " -05"},                  // a sign without room goes in front
        {"##", 2.5, " 3"},               // halves away from zero, not to even
        {"##", -2.5, "-3"},
        {"###.##", 0.125, "  0.13"},
        {"###.##", -0.125, " -0.13"},
        {"###.##", stored2675, "  2.67"},
        {"###,##", 1.5, "  1,50"},
        {"#.##.#", 1.25, "1.25.0"},      // a later point is a literal among the decimals
        {"#,###.##", 1234.5, " 1234,500.00"},  // the first "," is the point, not a thousands mark
        {"##-##", -3, "  - 3"},           // a sign place in the middle stays where it is
        {"##-##", 3, "    3"},
        {"###.##", 999.999, " 1000.00"},  // a carry into a new digit
        {"### ###.##-", -1234567.5, " 1234567.50-"},  // the groups go: a blank would read as a column's edge
        {"#,###", 12, " 12,000"},          // no integer places: they come before the point
        {"Kc ##.#", 123.4, "Kc  123.4"},     // a literal before the places stays
        {"###.##", -123.45, " -123.45"},
        {"@@@.@@", -0.004, "000.00"},        // a number shown as zero needs no sign
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPic(c.picture, c.x), c.expected) << c.picture << " " << c.x;
        EXPECT_EQ(FormatPicD(c.picture, c.x), c.expected);
    }
}

TEST(Pictures, AmountsAreLaidOutExactlyOnTheirDecimalValue) {
    struct Case {
        const char* picture;
        int64_t raw;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"###.####", 5, Blanks(8)},             // 0.0005 counts as nothing
        {"###.##", -9, Blanks(6)},
        {"###.##@", 5, "  0.001"},            // except when the picture ends with "@"
        {"###.##", 26750, "  2.68"},            // 2.675 exactly: the half goes up
        {"###.##", -26750, " -2.68"},
        {"#####.##-", -125000, "   12.50-"},
        {"###.##-", -49, Blanks(7)},            // rounds to a negative zero
        {"###############.####", INT64_MAX, "922337203685477.5807"},
        {"####################.####", INT64_MIN, "    -922337203685477.5808"},
        {"@@", 1234567, " 123"},
        {"### ### ###.##-", 123456789010000, " 12345678901.00 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatPicC(c.picture, Currency::FromRaw(c.raw)), c.expected) << c.picture << " " << c.raw;
    }
}

TEST(Pictures, ZeroAndExtraDecimalVariants) {
    EXPECT_EQ(FormatPicZ("####.##", 0), "   0.00");
    EXPECT_EQ(FormatPicZ("##.##-", -0.001), " 0.00-");  // no negative-zero blanking
    EXPECT_EQ(FormatPicZ("###", 1234), " 1234");

    struct Case {
        const char* picture;
        double x;
        std::string expected;
    };
    const std::vector<Case> extra = {
        {"####.##", 12.3, "  12.30"},
        {"####.##", 12.345, " 12.345"},
        {"####.##", 12.3456, "12.3456"},
        {"####.##", 12.34567, "12.3457"},
        {"####.##-", -12.345, " 12.345-"},
        {"####.##-", 0, Blanks(8)},
        {"####.##-", 0.0001, " 0.0001 "},
        {"##.##", 123.4567, " 123.46"},
        {"####.##", 123.4567, "123.457"},  // room for one more decimal: rounded, not cut
        {"####.##", 1234.5678, "1234.57"},
    };
    for (const auto& c : extra) EXPECT_EQ(FormatPicX(c.picture, c.x), c.expected) << c.picture << " " << c.x;
}

// What a picture wrote, for other programs: the minus in front, no blanks, so no groups.
TEST(Pictures, NumbersForOtherProgramsHaveTheMinusInFrontAndNoGroups) {
    struct Case {
        std::string shown, plain, spreadsheet;
    };
    const std::vector<Case> cases = {
        {"  40.000-", "-40.000", "-40,000"}, {"  1 234.50", "1234.50", "1234,50"}, {"   -12", "-12", "-12"},
        {Blanks(9), "", ""},                 {"12 345 678 901.00 ", "12345678901.00", "12345678901,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainNumber(c.shown), c.plain) << c.shown;
        EXPECT_EQ(SpreadsheetNumber(c.shown), c.spreadsheet) << c.shown;
    }
}

TEST(Pictures, LongPicturesAreCutAt80) {
    std::string picture(100, '#');
    EXPECT_EQ(FormatPic(picture, 1).size(), 80u);
    EXPECT_EQ(FormatPic(picture, 0).size(), 80u);
    EXPECT_EQ(FormatPicC(picture, Currency::FromRaw(10000)).back(), '1');
}

TEST(TextHelpers, FillTrimAndAlign) {
    EXPECT_EQ(FillStr(300, 'x'), std::string(255, 'x'));
    EXPECT_EQ(FillStr(0, 'x'), "");
    EXPECT_EQ(Spaces(-3), "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(TrimRightBlanks(" a b \t  "), " a b \t");
    EXPECT_EQ(TrimLeftBlanks("   "), "");
    EXPECT_EQ(TrimLeftBlanks("  a "), "a ");
    EXPECT_EQ(RemoveSpaces(" 1 2\t3 "), "12\t3");
    EXPECT_EQ(ZerosToSpaces("00120"), "  120");
    EXPECT_EQ(ZerosToSpaces(" 012"), " 012");
    EXPECT_EQ(IntToStrW(12345, 3), "12345");
    EXPECT_EQ(IntToStrW(-42, 5), "  -42");
    EXPECT_EQ(FixedStr(2.5, 6, 2), "  2.50");
    EXPECT_EQ(FixedStr(-0.125, 0, 2), "-0.13");
    EXPECT_EQ(FixedStr(0.5, 3, 0), "  1");

    struct Pad {
        const char* s;
        const char* side;
        const char* pad;
        int width;
        std::string expected;
    };
    const std::vector<Pad> pads = {
        {"abcdef", "L", " ", 3, "abc"}, {"abcdef", "P", " ", 3, "def"}, {"7", "P", "0", 2, "07"},
        {"  ab", "l", "*", 4, "ab**"},  {"ab  ", "p", "-", 4, "--ab"},  {"7", "Pravo", "ab", 4, "bab7"},
        {"x", "X", " ", 3, ""},         {"x", "", " ", 3, ""},
    };
    for (const auto& p : pads) EXPECT_EQ(PadStr(p.s, p.side, p.pad, p.width), p.expected) << p.s << p.side;
}

TEST(TextHelpers, DigitTestAndWildcard) {
    EXPECT_FALSE(HasNonDigit(""));
    EXPECT_FALSE(HasNonDigit(" 12 3"));
    EXPECT_TRUE(HasNonDigit("1a"));
    EXPECT_TRUE(HasNonDigit("1\t2"));
    EXPECT_TRUE(MatchWildcard("", ""));
    EXPECT_TRUE(MatchWildcard("A", "*"));
    EXPECT_TRUE(MatchWildcard("AB12", "AB**"));
    EXPECT_TRUE(MatchWildcard("A*12", "A*12"));
    EXPECT_FALSE(MatchWildcard("AB1", "AB**"));
    EXPECT_FALSE(MatchWildcard("AC12", "AB**"));
    EXPECT_FALSE(MatchWildcard("ab12", "AB**"));
}

TEST(TextHelpers, UpperCzRaisesOnlyItsOwnLetters) {
    EXPECT_EQ(UpperCz("Příliš žluťoučký kůň úpěl ďábelské ódy"_cp),
              "PŘÍLIŠ ŽLUťOUČKÝ Kůň ÚPĚL ďÁBELSKÉ ÓDY"_cp);
    const std::string lower = "abcdefghijklmnopqrstuvwxyzáéíúýóěřščž"_cp;
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÚÝÓĚŘŠČŽ"_cp;
    EXPECT_EQ(UpperCz(lower), upper);
    for (int b = 0; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        if (lower.find(one) == std::string::npos) {
            EXPECT_EQ(UpperCz(one), one) << "byte " << b;
        }
    }
}

TEST(TextHelpers, KeyValuesInFreeText) {
    const std::string firm = "Firma ABC; ICO : 123 45;DIC:CZ1";
    EXPECT_EQ(ExtractKeyValue("ico", firm, ""), "123 45");
    EXPECT_EQ(ExtractKeyValue("dic", firm, ""), "CZ1");
    EXPECT_EQ(ExtractKeyValue("XYZ", firm, ""), "");
    EXPECT_EQ(ExtractKeyValue("DPH", "NEDPH: 5", ""), "5");          // found inside a word
    EXPECT_EQ(ExtractKeyValue("ico", "ICOS; ICO:5", ""), "5");       // the first hit is no key
    EXPECT_EQ(ExtractKeyValue("a", "a:1,2", ","), "1");
    EXPECT_EQ(ExtractKeyValue("pozn", "pozn: žluť"_cp, ""), "ŽLUť"_cp);
    EXPECT_EQ(ExtractKeyValue("", "x:1", ""), "");
    EXPECT_EQ(ExtractKeyValueCased("dic", "DIC:x; dic:cz1", ""), "cz1");
    EXPECT_EQ(ExtractKeyValueCased("dic", "DIC:x", ""), "");
}

TEST(TextHelpers, NextDocNumberCountsTheFourDigits) {
    EXPECT_EQ(NextDocNumber("PR0041"), "PR0042");
    EXPECT_EQ(NextDocNumber("PR9999"), "PR0000");
    EXPECT_EQ(NextDocNumber("PR"), "PR0001");
}

}  // namespace
