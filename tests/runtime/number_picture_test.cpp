#include "runtime/number_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/text_format.h"

namespace {

// Values around the places where laying out goes wrong: halves at each decimal, a stored value
// just below its half, carries into a dropped digit, the edge of the fast rounding (1e15) and
// values far beyond every width; and random values of every size, a tenth of them exact halves.
std::vector<double> EdgeAndRandomValues() {
    std::vector<double> values = {0, -0.0, 0.004, 0.005, -0.005, 0.125, -0.125, double(Real6(2.675)), 0.5, 1.5,
                                  -2.5, 9.995, 99.995, 999.999, -999.9999, 123456.785, 999999999.999,
                                  1234567890.12, 1e14 + 0.5, 1e15, -1e15, 1e20, -1e20,
                                  std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(34);
    std::uniform_real_distribution<double> mantissa(0, 10);
    std::uniform_int_distribution<int> exponent(-7, 13), decimals(0, 6);
    for (int k = 0; k < 3000; ++k) {
        double x = mantissa(random) * std::pow(10.0, exponent(random));
        if (k % 10 == 0) x = (std::floor(x) + 0.5) / std::pow(10.0, decimals(random));
        values.push_back(k % 2 ? -x : x);
    }
    return values;
}

// The plain number pictures ("#...#.#...#", with or without a trailing sign) are laid out in
// place; the digits must be those of the general path that FixedStr prints, whole after a blank
// when they are wider than the places, with the sign where the picture puts it (in front when it
// has no room).
TEST(NumberPictures, PlainPicturesShowTheDigitsOfTheGeneralPath) {
    std::vector<double> values = EdgeAndRandomValues();
    for (int places : {1, 2, 5, 9, 12}) {
        for (int decimals : {0, 1, 2, 3, 4, 6, 7}) {
            std::string digits = std::string(places, '#') + (decimals > 0 ? "." + std::string(decimals, '#') : "");
            int width = static_cast<int>(digits.size());
            for (double x : values) {
                // Wider than the places: whole, after a blank. A number shown as zero needs no
                // sign, so it takes none where there is no room.
                std::string expected = FixedStr(x, width, decimals);
                if (static_cast<int>(expected.size()) > width && expected.find_first_of("123456789") == std::string::npos)
                    expected.erase(0, 1);
                if (static_cast<int>(expected.size()) > width) expected.insert(0, 1, ' ');
                ASSERT_EQ(FormatPicZ(digits, x), expected) << digits << " " << x;
                std::string magnitude = FixedStr(std::fabs(x), width, decimals);
                if (static_cast<int>(magnitude.size()) > width) magnitude.insert(0, 1, ' ');
                ASSERT_EQ(FormatPicZ(digits + "-", x), magnitude + (x < 0 ? "-" : " ")) << digits << "- " << x;
            }
        }
    }
}

TEST(NumberPictures, AppendingGivesWhatTheFormatRoutinesReturn) {
    const std::vector<std::string> pictures = {"#######.##-", "#########.##-", "###########.##-", "########.#####",
                                               "###.##",      "@@@@",          "### ###",         "##-##",
                                               "####.#@",     "#,###.##",      "##",              std::string(100, '#')};
    std::vector<double> values = EdgeAndRandomValues();
    values.resize(400);
    for (const std::string& picture : pictures) {
        tNumberPicture laidOut(picture);
        for (double x : values) {
            std::string out = "ab";
            laidOut.Append(out, x);
            laidOut.AppendZ(out, x);
            laidOut.AppendX(out, x);
            ASSERT_EQ(out, "ab" + FormatPic(picture, x) + FormatPicZ(picture, x) + FormatPicX(picture, x))
                << picture << " " << x;
            // Laid out in place in a line, after a part of odd length.
            tLineRoom line;
            line.Add("ab");
            laidOut.Append(line, x);
            laidOut.AppendZ(line, x);
            laidOut.AppendX(line, x);
            ASSERT_EQ(line.View(), out) << picture << " " << x;
        }
        for (int64_t raw : {int64_t{0}, int64_t{9}, int64_t{-10}, int64_t{-49}, int64_t{26750}, int64_t{-125000},
                            int64_t{12345678901234}, INT64_MIN}) {
            std::string out;
            laidOut.AppendC(out, Currency::FromRaw(raw));
            ASSERT_EQ(out, FormatPicC(picture, Currency::FromRaw(raw))) << picture << " " << raw;
        }
    }
}

// Amounts are laid out from their ten-thousandths where that rounds as their double does: the
// text must be the double's at halves of every decimal count, at the edge of that path (a
// billion) and for amounts of every size.
TEST(NumberPictures, AmountsAreLaidOutAsTheirDoubles) {
    std::vector<int64_t> raws = {0, 1, -1, 49, 50, -50, 51, 4999, 5000, 5001, -5000, 9999, 10000, 26750, -125050,
                                 9'999'999'999'999, 10'000'000'000'000, -10'000'000'000'000, 123'456'789'012'345,
                                 INT64_MAX, INT64_MIN};
    std::mt19937_64 random(42);
    for (int k = 0; k < 20'000; ++k) {
        int64_t raw = static_cast<int64_t>(random() >> (random() % 64));
        if (k % 4 == 0) raw = raw / 100 * 100 + 50;  // a half of the hundredths
        raws.push_back(k % 2 ? -raw : raw);
    }
    for (const char* picture : {"#########.##-", "###########.##-", "#######.##", "####", "###.#-", "##.###",
                                "####.####-", "###.#####", "@@@@.##", "##.## Kc"}) {
        tNumberPicture laidOut(picture);
        for (int64_t raw : raws) {
            Currency c = Currency::FromRaw(raw);
            tLineRoom line;
            line.Add('a');
            laidOut.Append(line, c);
            laidOut.AppendZ(line, c);
            ASSERT_EQ(line.View(), "a" + FormatPic(picture, c.ToDouble()) + FormatPicZ(picture, c.ToDouble()))
                << picture << " " << raw;
        }
    }
}

// FormatPicX as its contract reads, on the general layout of the picture with two more decimal
// places: of the two, trailing zeros are dropped; each one left takes a leading blank; with too
// few blanks the number is rounded to the decimals that have one; a field that shows "0.00" to
// "0.0000" before a blank is blank; a number too wide for the picture comes out whole.
std::string ExtraDecimalsModel(const std::string& picture, double x) {
    std::size_t sign = picture.ends_with('-') ? 1 : 0;
    auto withPlaces = [&](std::size_t count) { return std::string(picture).insert(picture.size() - sign, count, '#'); };
    std::string text = FormatPicZ(withPlaces(2), x);
    if (text.size() > picture.size() + 2) return FormatPicZ(picture, x);
    auto last = [&] { return text.size() - sign - 1; };
    std::size_t kept = 2;
    for (; kept > 0 && text[last()] == '0'; --kept) text.erase(last(), 1);
    std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    for (std::size_t shown = std::min(kept, blanks);; --shown) {
        if (shown < kept) text = FormatPicZ(withPlaces(shown), x);
        if (shown == 0 || text.substr(0, shown) == std::string(shown, ' ')) {
            text.erase(0, shown);
            break;
        }
    }
    for (std::string zero : {" 0.00 ", " 0.000 ", " 0.0000 "}) {
        if (std::size_t at = text.find(zero); at != std::string::npos) text.replace(at, zero.size(), zero.size(), ' ');
    }
    return text;
}

// Plain pictures get their two more decimals laid out in place; the text must stay the general
// path's: halves at the last shown and the last extra decimal, nines that carry into a new
// integer digit, numbers that fill the width (no blank left for an extra decimal: rounded) or
// pass it (whole, the sign without a place in front), zeros and negative zeros.
TEST(NumberPictures, ExtraDecimalsOfPlainPicturesAreTheGeneralPaths) {
    struct Case {
        const char* picture;
        double x;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"#######.##-", 12.34565, "   12.3456 "},      {"#######.##-", 12.34575, "   12.3458 "},
        {"#######.##-", 0.00005, "    0.0001 "},       {"#######.##-", -0.00005, "    0.0001-"},
        {"#######.##-", 9.99995, "     10.00 "},       {"#######.##-", 9999999.99995, " 10000000.00 "},
        {"#######.##-", -9999999.999, " 10000000.00-"}, {"#######.##-", 1234567.891, "1234567.89 "},
        {"#######.##-", 123456.7891, "123456.789 "},   {"#######.##-", 12345678.5, " 12345678.50 "},
        {"#######.##-", 123456.7896, "123456.790 "},
        {"#######.##-", 0.00001, "           "},       {"#######.##-", -0.00001, "      0.00-"},
        {"#######.##-", -0.0, "           "},          {"#######.##-", 0.001, "     0.001 "},
        {"#######.##-", 0.1, "      0.10 "},           {"#######.##", -0.00001, "     -0.00"},
        {"#######.##", -123456.789, "-123456.79"},     {"#######.##", -1234567.891, " -1234567.89"},
        {"####.#", 0.05, "  0.05"},                    {"####.#", 0.00049, "   0.0"},
        {"###.###-", 0, "        "},                   {"###.####-", 0, "         "},
        {"###.####-", 0.00001, " 0.00001 "},           {"#.##-", 9.99999, " 10.00 "},
        {"#.##", -9.99, " -9.99"},                     {"##.##", 99.995, " 100.00"},  // just above the half
        {"#####,##-", -1.00049, "  1,0005-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPicX(c.picture, c.x), c.expected) << c.picture << " " << c.x;
        EXPECT_EQ(ExtraDecimalsModel(c.picture, c.x), c.expected) << c.picture << " " << c.x;
    }

    std::vector<double> values = EdgeAndRandomValues();
    std::mt19937_64 random(42);
    std::uniform_int_distribution<int> places(1, 9), decimals(0, 6);
    for (int k = 0; k < 20'000; ++k) {
        // Values that end in 5 or 9 at some decimal, or that just fill a number of places.
        double scale = std::pow(10.0, decimals(random));
        double x = static_cast<double>(random() % 1'000'000'000) / scale;
        if (k % 3 == 0) x = (std::floor(x * 10) + (k % 2 ? 5 : 9)) / (scale * 10);
        if (k % 7 == 0) x = std::pow(10.0, places(random)) - 1 / scale;
        values.push_back(k % 4 == 1 ? -x : x);
    }
    for (int integers : {1, 2, 3, 5, 7, 9, 11}) {
        for (int places : {0, 1, 2, 3, 4, 5}) {
            std::string picture = std::string(integers, '#') + (places > 0 ? "." + std::string(places, '#') : "");
            for (const std::string& p : {picture, picture + "-"}) {
                tNumberPicture laidOut(p);
                for (double x : values) {
                    std::string out;
                    laidOut.AppendX(out, x);
                    ASSERT_EQ(out, ExtraDecimalsModel(p, x)) << p << " " << x;
                }
            }
        }
    }
}

// A line room takes each part as a string's append would, also a counted string whose count
// exceeds its record's characters (those are taken) and runs of blanks longer than its largest
// part; what lies past kKept characters is dropped, and a cleared room starts a line afresh.
TEST(LineRoom, TakesPartsAsAStringWouldAndDropsTextPastItsWidth) {
    CStr<9> full("123456789"), shorter("12"), none("");
    CStr<5> overcounted("abcde");
    overcounted.Len = 200;
    tNumberPicture amount("#########.##-");
    tLineRoom line;
    std::string model;
    line.Add(" =");
    AddCounted(line, full);
    line.Add('/');
    AddCounted(line, shorter);
    AddCounted(line, none);
    AddCounted(line, overcounted);
    line.Add(std::string_view("Celkem 00001"));
    model = " =123456789/12abcdeCelkem 00001";
    ASSERT_EQ(line.View(), model);
    for (std::size_t blanks : {0, 1, 13, 96, 97, 200}) {
        line.AddBlanks(blanks);
        amount.Append(line, -1234.5);
        model += std::string(blanks, ' ') + FormatPic("#########.##-", -1234.5);
        ASSERT_EQ(line.View(), model.substr(0, std::min(model.size(), tLineRoom::kKept))) << blanks;
    }
    ASSERT_GT(model.size(), tLineRoom::kKept + tLineRoom::kLargestPart);
    line.Add(std::string_view(std::string(300, 'x')));
    line.Add('y');
    amount.AppendX(line, 1);
    EXPECT_EQ(line.View(), model.substr(0, tLineRoom::kKept));

    line.Clear();
    line.Add("    ");
    amount.AppendZ(line, 0);
    EXPECT_EQ(line.View(), "    " + FormatPicZ("#########.##-", 0));
}

}  // namespace
