#include "runtime/codecs.h"


#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr int kFractionBits = 39;
constexpr int kBias = 129;

}  // namespace

double Real6::ToDouble() const {
    if (Bytes[0] == 0) return 0.0;
    uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | Bytes[i];
    bool negative = (fraction >> kFractionBits) & 1;
    fraction &= (uint64_t{1} << kFractionBits) - 1;
    double mantissa = 1.0 + std::ldexp(static_cast<double>(fraction), -kFractionBits);
    double value = std::ldexp(mantissa, Bytes[0] - kBias);
    return negative ? -value : value;
}

Real6 Real6::FromDouble(double value) {
    if (std::isnan(value) || std::isinf(value))
        throw std::domain_error("Real6: not a finite number");
    Real6 result;
    if (value == 0.0) return result;
    bool negative = value < 0;
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    // mantissa * 2^40 = 1.fraction * 2^39; the double's 53 bits fit in 64.
    double scaled = std::ldexp(mantissa, kFractionBits + 1);
    double whole = std::nearbyint(scaled);  // default rounding mode: nearest, ties to even
    auto bits = static_cast<uint64_t>(whole);
    int biased = exponent - 1 + kBias;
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
