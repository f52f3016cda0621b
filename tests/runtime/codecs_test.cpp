#include "runtime/codecs.h"
#include "runtime/real6_rounding.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<uint8_t> BytesOf(const void* data, std::size_t size) {
    auto p = static_cast<const uint8_t*>(data);
    return {p, p + size};
}

TEST(Real6, KnownVectorsEncodeAndDecodeExactly) {
    struct Case {
        double value;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {1.0, {0x81, 0, 0, 0, 0, 0}},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5, {0x80, 0, 0, 0, 0, 0}},
        {12.5, {0x84, 0, 0, 0, 0, 0x48}},
        {100.0, {0x87, 0, 0, 0, 0, 0x48}},
        {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
        {0.0, {0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0}},
        {1e-45, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Real6 r = Real6::FromDouble(c.value);
        EXPECT_EQ(BytesOf(r.Bytes, 6), c.bytes) << c.value;
        if (c.value != 1e-45) {
            Real6 decoded;
            std::memcpy(decoded.Bytes, c.bytes.data(), 6);
            EXPECT_NEAR(decoded.ToDouble(), c.value, 1e-12);
            EXPECT_EQ(BytesOf(Real6(decoded.ToDouble()).Bytes, 6), c.bytes) << "decoding is exact";
        }
    }
}

TEST(Real6, RoundsToNearestEvenAndRefusesWhatItCannotHold) {
    // 1 + 2^-40 lies halfway between 1 and the next Real6; the tie goes to the even fraction.
    EXPECT_EQ(Real6(1.0 + std::ldexp(1.0, -40)).ToDouble(), 1.0);
    EXPECT_EQ(Real6(1.0 + 3 * std::ldexp(1.0, -40)).ToDouble(), 1.0 + std::ldexp(1.0, -38));
    // Just below 2: rounding carries into the exponent.
    EXPECT_EQ(Real6(2.0 - std::ldexp(1.0, -45)).ToDouble(), 2.0);
    EXPECT_THROW(Real6::FromDouble(std::nan("")), std::domain_error);
    EXPECT_THROW(Real6::FromDouble(INFINITY), std::domain_error);
    EXPECT_THROW(Real6::FromDouble(1e40), std::overflow_error);
    EXPECT_NO_THROW(Real6::FromDouble(1e38));
}

// The conversions work on bits; their arithmetic definition, kept here, must give the same
// values and bytes everywhere: at ties, at the smallest and largest exponents, and between.
double Real6ByDefinition(const Real6& r) {
    if (r.Bytes[0] == 0) return 0.0;
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | r.Bytes[i];
    bool negative = (fraction >> 39) & 1;
    fraction &= (uint64_t{1} << 39) - 1;
    double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(fraction), -39), r.Bytes[0] - 129);
    return negative ? -value : value;
}

std::vector<uint8_t> Real6BytesByDefinition(double value) {
    std::vector<uint8_t> bytes(6, 0);
    if (value == 0.0) return bytes;
    int exponent = 0;
    auto bits = static_cast<uint64_t>(std::nearbyint(std::ldexp(std::frexp(std::fabs(value), &exponent), 40)));
    int biased = exponent - 1 + 129;
    if (bits >> 40) bits >>= 1, ++biased;
    if (biased <= 0) return bytes;
    uint64_t fraction = (bits & ((uint64_t{1} << 39) - 1)) | (value < 0 ? uint64_t{1} << 39 : 0);
    bytes[0] = static_cast<uint8_t>(biased);
    for (int i = 1; i <= 5; ++i, fraction >>= 8) bytes[i] = static_cast<uint8_t>(fraction & 0xFF);
    return bytes;
}

TEST(Real6, ConversionsMatchTheirArithmeticDefinition) {
    std::mt19937_64 random(6);
    std::vector<double> values = {1.0, -1.0, 0.1, 2.675, 1e-300, std::numeric_limits<double>::denorm_min(),
                                  std::ldexp(1.0, -129), std::ldexp(1.0 - std::ldexp(1.0, -45), -128),
                                  std::ldexp(1.0, -128), std::ldexp(1.9, 126), std::ldexp(2.0 - std::ldexp(1.0, -39), 126)};
    for (int k = 0; k < 200'000; ++k) {
        double x = std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52), static_cast<int>(random() % 256) - 130);
        if (k % 4 == 0) x = std::ldexp(std::floor(std::ldexp(x, 40 - std::ilogb(x))) + 0.5, std::ilogb(x) - 40);  // a tie
        values.push_back(k % 2 ? -x : x);
    }
    values.push_back(-0.0);
    for (double x : values) {
        Real6 r = Real6::FromDouble(x);
        ASSERT_EQ(BytesOf(r.Bytes, 6), Real6BytesByDefinition(x)) << x;
        ASSERT_EQ(r.ToDouble(), Real6ByDefinition(r)) << x;
        // Sums kept as doubles are rounded this way after every addition: bit for bit the
        // value a Real6 would hold (minus zero included).
        ASSERT_EQ(std::bit_cast<uint64_t>(RoundedAsReal6(x)), std::bit_cast<uint64_t>(r.ToDouble())) << x;
    }
    EXPECT_THROW(RoundedAsReal6(std::ldexp(2.0 - std::ldexp(1.0, -45), 126)), std::overflow_error);
    EXPECT_THROW(RoundedAsReal6(std::nan("")), std::domain_error);
    for (int k = 0; k < 100'000; ++k) {
        Real6 r;
        uint64_t bits = random();
        std::memcpy(r.Bytes, &bits, 6);
        if (k % 16 == 0) r.Bytes[0] = 0;  // zero, whatever the fraction bytes hold
        ASSERT_EQ(r.ToDouble(), Real6ByDefinition(r));
        // The inline decode of the reports' per-line figures: bit for bit the same.
        ASSERT_EQ(std::bit_cast<uint64_t>(Real6Value(r)), std::bit_cast<uint64_t>(r.ToDouble())) << bits;
    }
}

TEST(Currency, IsTenThousandthsLittleEndian) {
    Currency c = Currency::FromRaw(125000);
    EXPECT_EQ(BytesOf(&c, 8), (std::vector<uint8_t>{0x48, 0xE8, 0x01, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.ToDouble(), 12.5);
}

TEST(CStr, ClampsLengthAndKeepsTrailingBytes) {
    CStr<5> s;
    EXPECT_EQ(BytesOf(&s, 6), (std::vector<uint8_t>{0, ' ', ' ', ' ', ' ', ' '}));
    s.Set("abcdefg");
    EXPECT_EQ(s.Get(), "abcde");
    s.Set("xy");
    EXPECT_EQ(BytesOf(&s, 6), (std::vector<uint8_t>{2, 'x', 'y', 'c', 'd', 'e'}));
    s.Len = 200;  // a damaged length byte reads as the capacity
    EXPECT_EQ(s.Get(), "xycde");

    uint8_t raw[4] = {9, 'a', 'b', 'c'};
    EXPECT_EQ(GetCountedString(raw, 3), "abc");
    PutCountedString(raw, 3, "z");
    EXPECT_EQ(BytesOf(raw, 4), (std::vector<uint8_t>{1, 'z', 'b', 'c'}));
}

// Every length a text can have, in each width its bytes are moved in: exactly the text's bytes
// change, neither those after it in the field nor those after the field.
TEST(CStr, SetMovesExactlyTheTextsBytesAtEveryLength) {
    std::string source;
    for (int k = 0; k < 80; ++k) source += static_cast<char>('A' + k % 26);
#pragma pack(push, 1)
    struct tGuarded {
        CStr<70> Text;
        char Guard[8];
    };
#pragma pack(pop)
    for (std::size_t length = 0; length <= 75; ++length) {
        tGuarded record;
        std::memset(static_cast<void*>(&record), '#', sizeof record);
        record.Text.Set(std::string_view(source).substr(0, length));
        std::size_t kept = std::min<std::size_t>(length, 70);
        std::string expected = static_cast<char>(kept) + source.substr(0, kept) + std::string(70 - kept + 8, '#');
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record), sizeof record), expected) << "length " << length;
    }
}

}  // namespace
