#include "runtime/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "runtime/text_format.h"

namespace {

constexpr std::size_t kMaxBuffer = 40;
constexpr int64_t kMaxCurrency = std::numeric_limits<int64_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds digit × unit to an amount, saturating instead of wrapping on absurdly long inputs.
int64_t AddDigit(int64_t amount, int64_t multiplier, int digit, int64_t unit) {
    if (amount > (kMaxCurrency - digit * unit) / multiplier) return kMaxCurrency;
    return amount * multiplier + digit * unit;
}

// What laying the amount out by a picture with the decimals and a sign place and reading it back
// gives, in integers: below 0.001 nothing, halves away from zero. The unit is a constant of each
// rounding, so that its divisions become multiplications: the journal's totals round after each
// of a million additions. A rounding up past the largest amount stays at the largest, as the
// reading back does.
template <int kDecimals>
Currency RoundToPlaces(Currency c) {
    static_assert(kDecimals >= 0 && kDecimals <= 4);
    constexpr uint64_t kUnits[] = {10000, 1000, 100, 10, 1};
    constexpr uint64_t kUnit = kUnits[kDecimals];
    if (c.Raw > -10 && c.Raw < 10) return Currency::FromRaw(0);
    uint64_t magnitude = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
    auto kept = static_cast<int64_t>(std::min((magnitude + kUnit / 2) / kUnit * kUnit, static_cast<uint64_t>(kMaxCurrency)));
    return Currency::FromRaw(c.Raw < 0 ? -kept : kept);
}

}  // namespace

int32_t StrToInt0(std::string_view s) {
    int factor = 1;
    std::string buffer;
    for (char c : s) {
        if (c == '-') {
            c = ' ';
            factor = -1;
        } else if (c == '+') {
            c = ' ';
            factor = 1;
        } else if (c == ',') {
            c = '.';
        }
        if (c == ' ' || c == '.' || IsDigit(c)) {
            if (buffer.size() < kMaxBuffer) buffer += c;
        } else {
            factor = 0;
        }
    }
    std::size_t k = buffer.find_first_not_of(' ');
    int64_t value = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; k < buffer.size() && IsDigit(buffer[k]); ++k) {
        value = std::min(value * 10 + (buffer[k] - '0'), kLimit);
    }
    value *= factor;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

double StrToReal(std::string_view s) {
    double factor = 1;
    std::string buffer;
    for (char c : s) {
        if (c == '-') {
            factor = -1;
            continue;
        }
        if (c == ',') c = '.';
        if ((c == '.' || IsDigit(c)) && buffer.size() < kMaxBuffer) buffer += c;
    }
    std::size_t firstPoint = buffer.find('.');
    if (firstPoint != std::string::npos) buffer = buffer.substr(0, buffer.find('.', firstPoint + 1));
    double value = 0;
    std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return value * factor;
}

Currency StrToCurr0(std::string_view s) {
    int64_t factor = 1;
    int64_t amount = 0;
    int fractionDigits = -1;  // -1 while reading the integer part
    static constexpr int64_t kUnits[] = {1000, 100, 10, 1};
    for (char c : s) {
        if (c == '-') {
            factor = -1;
        } else if (c == '.' || c == ',') {
            if (fractionDigits < 0) fractionDigits = 0;
        } else if (IsDigit(c)) {
            int digit = c - '0';
            if (fractionDigits < 0) {
                amount = AddDigit(amount, 10, digit, Currency::kScale);
            } else {
                if (fractionDigits < 4) {
                    amount = AddDigit(amount, 1, digit, kUnits[fractionDigits]);
                } else if (fractionDigits == 4 && digit >= 5) {
                    amount = AddDigit(amount, 1, 1, 1);
                }
                ++fractionDigits;
            }
        }
    }
    return Currency::FromRaw(amount * factor);
}

Currency RoundCurr0(Currency c) { return RoundToPlaces<0>(c); }
Currency RoundCurr2(Currency c) { return RoundToPlaces<2>(c); }
Currency RoundCurr3(Currency c) { return RoundToPlaces<3>(c); }
Currency RoundCurr4(Currency c) { return RoundToPlaces<4>(c); }

Currency RoundCurr1(Currency c) {
    int64_t magnitude = c.Raw < 0 ? -std::max(c.Raw, -kMaxCurrency) : c.Raw;
    Currency raised = Currency::FromRaw(magnitude > kMaxCurrency - 490 ? kMaxCurrency : magnitude + 490);
    double value = StrToReal(FormatPicC("############.#-", raised));
    if (c.Raw < 0) value = -value;
    return Currency::FromRaw(std::llround(value * Currency::kScale));
}

double RoundQuantity(double x) {
    if (!(std::fabs(x) < 9e14)) return x;
    return RoundCurr3(Currency::FromDouble(x)).ToDouble();
}

bool IsNonZero(double x) { return std::fabs(x) >= 0.00009; }

bool FitsFigures(double x) { return std::fabs(x) < 1e12; }

namespace {

// The last decimal of x laid out by a picture that ends with decimals and a sign place.
bool LastDecimalNotZero(std::string_view picture, double x) {
    std::string text = FormatPic(picture, x);
    return text[text.size() - 2] != '0';
}

}  // namespace

bool HasThirdDecimal(double x) { return LastDecimalNotZero("#########.###-", x); }

bool HasFourthDecimal(double x) { return LastDecimalNotZero("########.####-", x); }
