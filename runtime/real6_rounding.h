#pragma once
// Sums that are stored as Real6 after every addition but read far more often than written (the
// report totals rolled up at every group break) are kept as doubles holding exactly what their
// Real6 would: Real6::FromDouble(value).ToDouble() without the bytes.
#include "runtime/codecs.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Real6::ToDouble inline, for the figures a report reads from every line. The six bytes are read
// as four and two: one eight-byte read of two narrower copies would wait for both to be stored.
inline double Real6Value(Real6 value) {
    uint32_t low = 0;
    uint16_t high = 0;
    std::memcpy(&low, value.Bytes, sizeof low);
    std::memcpy(&high, value.Bytes + sizeof low, sizeof high);
    uint64_t bits = low | uint64_t{high} << 32;
    uint64_t exponent = bits & 0xFF;  // 129 + e; 0 is zero
    uint64_t sign = bits >> 47 & 1;
    uint64_t fraction = bits >> 8 & ((uint64_t{1} << 39) - 1);
    double decoded = std::bit_cast<double>(sign << 63 | (exponent + 1023 - 129) << 52 | fraction << 13);
    return exponent == 0 ? 0.0 : decoded;
}

// The double's 52-bit fraction rounded to Real6's 39 bits, to nearest even (a carry moves into
// the exponent, as FromDouble's does). Inline: a report rounds several sums at every line.
inline double RoundedAsReal6(double value) {
    constexpr uint64_t kDropped = (uint64_t{1} << 13) - 1, kHalf = uint64_t{1} << 12;
    auto bits = std::bit_cast<uint64_t>(value);
    // A value the Real6 holds as it is (sums of whole quantities, mostly) returns without a
    // round trip through the integer unit, so a running sum waits on the addition alone.
    if ((bits & kDropped) == 0 && (bits >> 52 & 0x7FF) - (1023 - 128) <= 254) return value;
    uint64_t rest = bits & kDropped;
    bits -= rest;
    if (rest > kHalf || (rest == kHalf && (bits >> 13 & 1))) bits += kDropped + 1;
    uint64_t exponent = bits >> 52 & 0x7FF;  // 1023 + e; a Real6 holds 129 + e in 1..255
    if (exponent >= 1023 - 128 && exponent <= 1023 + 126) return std::bit_cast<double>(bits);
    if (exponent < 1023 - 128 && value == value) return 0.0;  // zero or too small (a NaN fails value == value)
    return Real6::FromDouble(value).ToDouble();                // throws: too large or not a number
}
