#include "runtime/codecs.h"

#include "runtime/real6_rounding.h"

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kFractionBits = 39;
constexpr int kBias = 129;
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleBias = 1023;

}  // namespace

// Both directions work on the double's bits: the conversions run for every figure of every
// record a report or a posting reads, and the library's scaling calls cost more than the rest.
double Real6::ToDouble() const { return Real6Value(*this); }

Real6 Real6::FromDouble(double value) {
    if (std::isnan(value) || std::isinf(value))
        throw std::domain_error("Real6: not a finite number");
    Real6 result;
    if (value == 0.0) return result;
    auto doubleBits = std::bit_cast<uint64_t>(value);
    bool negative = doubleBits >> 63;
    int doubleExponent = static_cast<int>((doubleBits >> kDoubleFractionBits) & 0x7FF);
    if (doubleExponent == 0) return result;  // a subnormal double lies far below the smallest Real6
    // 1.fraction in 53 bits, rounded to 40 (1 + 39) to nearest, ties to even.
    constexpr int kDropped = kDoubleFractionBits - kFractionBits;
    constexpr uint64_t kHalf = uint64_t{1} << (kDropped - 1);
    uint64_t mantissa = (doubleBits & ((uint64_t{1} << kDoubleFractionBits) - 1)) | uint64_t{1} << kDoubleFractionBits;
    uint64_t bits = mantissa >> kDropped;
    uint64_t rest = mantissa & ((uint64_t{1} << kDropped) - 1);
    if (rest > kHalf || (rest == kHalf && (bits & 1))) ++bits;
    int biased = doubleExponent - kDoubleBias + kBias;
    if (bits >> (kFractionBits + 1)) {  // rounded up to the next power of two
        bits >>= 1;
        ++biased;
    }
    if (biased <= 0) return result;  // below the smallest exponent: zero
    if (biased > 255) throw std::overflow_error("Real6: value too large");
    uint64_t fraction = bits & ((uint64_t{1} << kFractionBits) - 1);
    if (negative) fraction |= uint64_t{1} << kFractionBits;
    result.Bytes[0] = static_cast<uint8_t>(biased);
    for (int i = 1; i <= 5; ++i) {
        result.Bytes[i] = static_cast<uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    return result;
}

Currency Currency::FromDouble(double value) {
    double scaled = std::round(value * kScale);
    if (!(std::fabs(scaled) < 9.2e18)) throw std::overflow_error("Currency: value out of range");
    return Currency{static_cast<int64_t>(scaled)};
}

std::string GetCountedString(const void* bytes, std::size_t capacity) {
    auto data = static_cast<const char*>(bytes);
    std::size_t length = std::min<std::size_t>(static_cast<unsigned char>(data[0]), capacity);
    return std::string(data + 1, length);
}

void PutCountedString(void* bytes, std::size_t capacity, std::string_view text) {
    auto data = static_cast<char*>(bytes);
    std::size_t length = std::min(text.size(), capacity);
    data[0] = static_cast<char>(length);
    std::memcpy(data + 1, text.data(), length);
}
