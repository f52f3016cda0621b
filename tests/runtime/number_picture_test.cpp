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
// place; the digits must be those of the general path that FixedStr prints, cut from the left
// to the places, with the sign where the picture puts it.
TEST(NumberPictures, PlainPicturesShowTheDigitsOfTheGeneralPath) {
    std::vector<double> values = EdgeAndRandomValues();
    for (int places : {1, 2, 5, 9, 12}) {
        for (int decimals : {0, 1, 2, 3, 4, 6, 7}) {
            std::string digits = std::string(places, '#') + (decimals > 0 ? "." + std::string(decimals, '#') : "");
            int width = static_cast<int>(digits.size());
            auto lastPlaces = [&](double x) { return FixedStr(x, width, decimals).substr(FixedStr(x, width, decimals).size() - width); };
            for (double x : values) {
                ASSERT_EQ(FormatPicZ(digits, x), lastPlaces(x)) << digits << " " << x;
                ASSERT_EQ(FormatPicZ(digits + "-", x), lastPlaces(std::fabs(x)) + (x < 0 ? "-" : " "))
                    << digits << "- " << x;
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
        }
        for (int64_t raw : {int64_t{0}, int64_t{9}, int64_t{-10}, int64_t{-49}, int64_t{26750}, int64_t{-125000},
                            int64_t{12345678901234}, INT64_MIN}) {
            std::string out;
            laidOut.AppendC(out, Currency::FromRaw(raw));
            ASSERT_EQ(out, FormatPicC(picture, Currency::FromRaw(raw))) << picture << " " << raw;
        }
    }
}

}  // namespace
