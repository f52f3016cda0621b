/*
 * Runs the check-digit routines over tables of inputs and expected results, mostly printing the
 * failing input beside a mismatch. Accepted numbers stand next to near misses, wrong in one digit,
 * in length or in the month, so a check that is too loose fails as surely as one that is too
 * strict.
 */
#include "runtime/check_digits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Ean, CheckDigitAndValidity) {
    struct Case {
        const char* code;
        std::string withCheck;
    };
    // Weights 1 and 3 alternate from the left: 859123456789 sums to 127, and 3 fills that up to
    // 130. In the row with A the letter counts 'A' - '0' = 17, so 17*3 = 51 needs a 9. Eleven
    // characters or none come back unchanged.
    const std::vector<Case> cases = {
        {"859123456789", "8591234567893"}, {"400638133393", "4006381333931"},
        {"000000000000", "0000000000000"}, {"85912345678", "85912345678"},
        {"00000000000A", "00000000000A9"},  // a letter counts by its code
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AddEanCheckDigit(c.code), c.withCheck) << c.code;

    EXPECT_TRUE(IsValidEan13("8591234567893"));
    EXPECT_FALSE(IsValidEan13("8591234567890"));
    EXPECT_FALSE(IsValidEan13("859123456789"));
    EXPECT_FALSE(IsValidEan13("85912345678931"));
}

TEST(BirthNumber, NineAndTenDigits) {
    struct Case {
        const char* number;
        bool valid;
    };
    // Months 51 to 62 stand for 1 to 12 as well. In ten digits the last is the first nine modulo
    // 11: 780101125 leaves 1, so a final 1 passes and a final 2 fails.
    const std::vector<Case> cases = {
        {"455501123", true},    {"454501123", false},  {"456301123", false},  {"451201123", true},
        {"456201123", true},    {"451301123", false},  {"45 55 01/123", true},
        {"7801011240", true},   {"7801011251", true},  {"780101/1251", true}, {" 780101 / 1251 ", true},
        {"7801011252", false},
        {"7801010020", true},   // the first nine leave 10: written with a final 0
        {"7801010060", false},
        {"", false},            {"78010112", false},   {"78010112511", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidBirthNumber(c.number), c.valid) << '"' << c.number << '"';
}

TEST(BankAccount, ValidatesAndRewrites) {
    struct Case {
        std::string input;
        bool valid;
        std::string rewritten;
    };
    // Prefix and number each need a weighted sum divisible by 11: 35 gives 5*1 + 3*2 = 11, 36
    // gives 12. Blanks taken out inside return in front, which keeps the field's width.
    const std::vector<Case> cases = {
        {"35-1234567899", true, "35-1234567899"},
        {"35 - 1234567899 ", true, "   35-1234567899"},  // a field of 16 characters
        {"1234567899", true, "1234567899"},
        {"1234567898", false, "1234567898"},
        {"000000-1234567899", false, "000000-1234567899"},
        {"351234567899", true, "35-1234567899"},
        {"19-2000145399", true, "19-2000145399"},
        {"1234567-899", true, " 1234567899"},        // a "-" before three characters goes
        {"36-1234567899", false, "36-1234567899"},    // rewritten though invalid
        {"", false, ""},
        {"  abc  ", false, "  abc  "},
        {"0000-000000", false, "0000-000000"},
    };
    for (const auto& c : cases) {
        // CheckBankAccount changes its argument in place, so it gets a copy and c.input stays
        // whole for the messages.
        std::string account = c.input;
        EXPECT_EQ(CheckBankAccount(account), c.valid) << '"' << c.input << '"';
        EXPECT_EQ(account, c.rewritten) << '"' << c.input << '"';
    }
}

}  // namespace

TEST(CompanyId, EightDigitsWithTheirCheckDigit) {
    // The first seven digits weigh 8 down to 2: 45274649 sums to 156, 156 mod 11 = 2, and 11 - 2 =
    // 9 is its last digit.
    struct Case {
        const char* ico;
        bool valid;
    };
    // 00000019: sum 1*2 = 2, (11 - 2) mod 10 = 9; 00000086: sum 8*2 = 16, (11 - 5) = 6;
    // 00000108: sum 1*3 = 3, 11 - 3 = 8; 00000221: sum 2*3 + 2*2 = 10, (11 - 10) = 1;
    // 00000230: sum 12, 12 mod 11 = 1, 10 mod 10 = 0.
    std::vector<Case> cases = {{"45274649", true}, {"45274648", false}, {"00000019", true}, {"00000086", true},
                               {"00000108", true}, {"00000221", true}, {"00000230", true}, {"4527464", false},
                               {"4527464x", false}, {"452746490", false}, {"", false}, {" 4527464", false}};
    for (const Case& c : cases) EXPECT_EQ(IsValidIco(c.ico), c.valid) << c.ico;
}
