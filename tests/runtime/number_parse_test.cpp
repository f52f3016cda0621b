/*
 * Checks the routines that read numbers from text and those that round them, mostly by tables of
 * inputs and expected results. Currency results are compared through Raw, which counts
 * ten-thousandths, so 1.5 is 15000. Currency rounding is tested against fixed values and then
 * against a round trip, where FormatPicC prints an amount and StrToCurr0 reads it back, so a
 * change to either of those can fail the rounding test too.
 */
#include "runtime/number_parse.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "runtime/text_format.h"

namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();

TEST(NumberReaders, StrToInt0) {
    struct Case {
        std::string text;
        int32_t expected;
    };
    // A decimal comma or point cuts the number off without rounding (1,9 gives 1), but a letter
    // after the digits makes the result 0. A blank inside ends the number. The last row has 41
    // characters: 39 zeros and the 1 fit in the buffer, the 2 does not.
    const std::vector<Case> cases = {
        {"", 0},          {"-15", -15},     {"15-", -15},    {"1,9", 1},
        {"12a", 0},       {"+7", 7},        {"x-5", -5},     {"5x", 0},
        {"1 234", 1},     {"  42  ", 42},   {"-+3", 3},      {"12.7", 12},
        {"2147483647", kMaxInt},            {"2147483648", kMaxInt},
        {"99999999999999", kMaxInt},        {"-2147483648", kMinInt},
        {"-99999999999999", kMinInt},
        {std::string(39, '0') + "12", 1},  // the buffer holds 40 characters
    };
    for (const auto& c : cases) EXPECT_EQ(StrToInt0(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberReaders, StrToReal) {
    struct Case {
        std::string text;
        double expected;
    };
    // Blanks between digits are skipped here, unlike in StrToInt0, so 12 000,25 is read whole.
    // Comma and point both serve as the decimal mark.
    const std::vector<Case> cases = {
        {"-0,5", -0.5},  {"abc", 0},         {"12 000,25 Kč"_cp, 12000.25},
        {"", 0},         {".", 0},           {"5.", 5},
        {",5", 0.5},     {"+3", 3},          {"3-", -3},
        {"1.234.567,89", 1.234},  // a second point ends the number
        {"1,2,3", 1.2},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToReal(c.text), c.expected) << '"' << c.text << '"';
}

TEST(NumberReaders, StrToCurr0IsExactToFourDecimals) {
    struct Case {
        std::string text;
        int64_t raw;
    };
    // Digits past the fourth decimal round the amount: 12,34567 is 123456.7 ten-thousandths and
    // gives 123457. 922337203685477.5807 is exactly the largest Raw, more digits than a double can
    // hold.
    const std::vector<Case> cases = {
        {"0,00005", 1},         {"0,00004", 0},       {"1.2.3", 12300},
        {"12,34567", 123457},   {"-1.5", -15000},     {"", 0},
        {"1 234,5 Kč"_cp, 12345000}, {"0,123456789", 1235},
        {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
        {std::string(30, '9'), std::numeric_limits<int64_t>::max()},  // saturates, no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(StrToCurr0(c.text).Raw, c.raw) << '"' << c.text << '"';
}

TEST(Rounding, RoundCurrFamily) {
    struct Case {
        Currency (*round)(Currency);
        const char* name;
        int64_t raw;
        int64_t expected;
    };
    // RoundCurr1 differs from the rest: it moves away from zero to the next tenth once the excess
    // reaches 10 raw units, so 10010 gives 11000 but 10009 gives 10000. RoundCurr4 is not a plain
    // pass-through either, as 5 becomes 0. RoundCurr0 leaves the largest amount alone, since the
    // next whole unit would overflow int64_t.
    const std::vector<Case> cases = {
        {RoundCurr2, "2", 50, 100},       {RoundCurr2, "2", -50, -100},
        {RoundCurr2, "2", 9, 0},          {RoundCurr2, "2", 26750, 26800},
        {RoundCurr2, "2", 23450, 23500},  {RoundCurr2, "2", -23450, -23500},
        {RoundCurr2, "2", 23449, 23400},
        {RoundCurr2, "2", 12345678901234500, 12345678901234500},  // no integer digit is lost
        {RoundCurr0, "0", std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()},
        {RoundCurr0, "0", 25000, 30000},  {RoundCurr0, "0", -25000, -30000},
        {RoundCurr0, "0", 24999, 20000},
        {RoundCurr3, "3", 12345, 12350},  {RoundCurr3, "3", -12345, -12350},
        {RoundCurr4, "4", 5, 0},          {RoundCurr4, "4", 12345, 12345},
        {RoundCurr1, "1", 0, 0},          {RoundCurr1, "1", 10, 1000},
        {RoundCurr1, "1", 10009, 10000},  {RoundCurr1, "1", 10010, 11000},
        {RoundCurr1, "1", -10100, -11000}, {RoundCurr1, "1", 11000, 11000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.round(Currency::FromRaw(c.raw)).Raw, c.expected) << "RoundCurr" << c.name << " " << c.raw;
    }
}

// The rounding is computed in integers; it must stay what printing the amount by the picture
// and reading it back gives, which other programs of the suite do.
TEST(Rounding, RoundCurrMatchesThePicturesItPrintsThrough) {
    struct Case {
        Currency (*round)(Currency);
        const char* picture;
    };
    const std::vector<Case> cases = {{RoundCurr0, "############-"},
                                     {RoundCurr2, "############.##-"},
                                     {RoundCurr3, "############.###-"},
                                     {RoundCurr4, "############.####-"}};
    // 9999999999994999 and 9999999999995000 lie on either side of a half: in whole units the
    // second carries from twelve digits to thirteen.
    std::vector<int64_t> raws = {0, 9, -9, 10, -10, 49, -49, 50, -50, 4999, 5000, -5000, 9999999999994999,
                                 9999999999995000, -9999999999995000, 10000000000000000, 99999999999999999,
                                 std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    std::mt19937_64 random(34);
    for (int k = 0; k < 20000; ++k) {
        // The random shift spreads the amounts over all sizes: a shift by 50 leaves at most 14
        // bits, an amount below 1.6384. Unshifted numbers would nearly all be huge.
        int64_t raw = static_cast<int64_t>(random() >> (random() % 64));
        raws.push_back(k % 2 ? -raw : raw);
    }
    for (const auto& c : cases) {
        for (int64_t raw : raws) {
            Currency amount = Currency::FromRaw(raw);
            ASSERT_EQ(c.round(amount).Raw, StrToCurr0(FormatPicC(c.picture, amount)).Raw) << c.picture << " " << raw;
        }
    }
}

// Quantities computed through doubles come back at three decimals, halves away from zero: the
// binary noise of products and sums is gone, a third decimal typed stays.
TEST(Rounding, QuantitiesKeepTheirThreeDecimals) {
    double sum = 0;
    for (int k = 0; k < 100; ++k) sum += static_cast<double>(Real6(0.3));
    // Proves that the sum really carries noise; otherwise its row below would pass without testing
    // anything.
    EXPECT_NE(sum, 30.0);
    const std::vector<std::pair<double, double>> cases = {
        {sum, 30.0}, {753.9999942, 754.0}, {-29.9999998, -30.0}, {1.2345, 1.235}, {-1.2345, -1.235},
        {0.0004, 0.0}, {12.125, 12.125}, {1e15, 1e15}};
    // The comparison is exact, so the result must be the very double that the literal gives.
    for (const auto& [x, rounded] : cases) EXPECT_EQ(RoundQuantity(x), rounded) << x;
}

TEST(Rounding, PresenceAndDecimalTests) {
    EXPECT_TRUE(IsNonZero(0.00009));
    EXPECT_TRUE(IsNonZero(-0.00009));
    EXPECT_FALSE(IsNonZero(0.0000899));
    EXPECT_TRUE(HasThirdDecimal(1.2346));
    // At three decimals 1.2399 is 1.240, which ends in 0, while 1.2346 above is 1.235.
    EXPECT_FALSE(HasThirdDecimal(1.2399));
    // Zero answers true here and in HasFourthDecimal, so a true result does not prove that a
    // decimal digit is present.
    EXPECT_TRUE(HasThirdDecimal(0));
    EXPECT_TRUE(HasThirdDecimal(-5.001));
    EXPECT_TRUE(HasFourthDecimal(1.23456));
    EXPECT_FALSE(HasFourthDecimal(1.23999));
    EXPECT_TRUE(HasFourthDecimal(0));
}

}  // namespace
