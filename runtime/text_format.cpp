#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "runtime/number_parse.h"

namespace {

constexpr std::size_t kMaxPicture = 80;
constexpr int kMaxFill = 255;
constexpr int kMaxFixed = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Code page 1250 bytes: a-z and the eleven Czech lower-case letters that the suite raises.
// ů ň ť ď are left alone on purpose; stored keys were upper-cased this way.
constexpr std::array<unsigned char, 256> MakeUpperTable() {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 'a' + 'A');
    constexpr unsigned char pairs[][2] = {
        {0xE1, 0xC1}, {0xE9, 0xC9}, {0xED, 0xCD}, {0xFA, 0xDA}, {0xFD, 0xDD}, {0xF3, 0xD3},
        {0xEC, 0xCC}, {0xF8, 0xD8}, {0x9A, 0x8A}, {0xE8, 0xC8}, {0x9E, 0x8E},
    };
    for (const auto& pair : pairs) table[pair[0]] = pair[1];
    return table;
}
constexpr auto kUpperCz = MakeUpperTable();

// Decimal digits of a non-negative magnitude split at the point, rounded half away from zero
// to `decimals` places on the digit string itself.
std::string RoundDecimalDigits(std::string intDigits, std::string fracDigits, int decimals) {
    bool roundUp = static_cast<int>(fracDigits.size()) > decimals && fracDigits[decimals] >= '5';
    fracDigits.resize(decimals, '0');
    std::string digits = intDigits + fracDigits;
    if (roundUp) {
        int k = static_cast<int>(digits.size()) - 1;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits.insert(digits.begin(), '1');
        }
    }
    std::size_t intLength = digits.size() - decimals;
    std::string intPart = digits.substr(0, intLength);
    std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    return decimals > 0 ? intPart + "." + digits.substr(intLength) : intPart;
}

// x with exactly `decimals` decimals, "-" in front when negative, no padding. The binary value
// is first written with 18 significant digits and then rounded as a decimal text.
// The same text as the decimal rounding below whenever the scaled magnitude lies clearly off
// the half: there the binary product rounds as the 18-digit text does. Reports lay out millions
// of numbers through here.
bool FastFixedPointText(double magnitude, int decimals, std::string& text) {
    constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals > 6) return false;
    double scaled = magnitude * kScale[decimals];
    if (!(scaled < 1e15)) return false;
    double whole = std::floor(scaled);
    double rest = scaled - whole;
    if (std::fabs(rest - 0.5) <= 1e-6 + scaled * 1e-15) return false;
    uint64_t n = static_cast<uint64_t>(whole) + (rest > 0.5 ? 1 : 0);
    uint64_t unit = static_cast<uint64_t>(kScale[decimals]);
    text = std::to_string(n / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(n % unit);
        text += '.';
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return true;
}

std::string FixedPointText(double x, int decimals) {
    decimals = std::max(decimals, 0);
    double magnitude = std::fabs(x);
    if (std::string fast; FastFixedPointText(magnitude, decimals, fast))
        return std::signbit(x) && x != 0 ? "-" + fast : fast;
    std::string intDigits = "0";
    std::string fracDigits;
    if (magnitude != 0 && std::isfinite(magnitude)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.17e", magnitude);
        std::string text = buffer;  // d.ddddddddddddddddde+XX
        std::size_t e = text.find('e');
        int exponent = std::atoi(text.c_str() + e + 1);
        std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
        int pointAt = exponent + 1;  // digits before the decimal point
        if (pointAt <= 0) {
            fracDigits = std::string(-pointAt, '0') + mantissa;
        } else if (pointAt >= static_cast<int>(mantissa.size())) {
            intDigits = mantissa + std::string(pointAt - mantissa.size(), '0');
        } else {
            intDigits = mantissa.substr(0, pointAt);
            fracDigits = mantissa.substr(pointAt);
        }
    }
    std::string text = RoundDecimalDigits(intDigits, fracDigits, decimals);
    return std::signbit(x) && x != 0 ? "-" + text : text;
}

// c / 10000 exactly, rounded half away from zero to `decimals` places.
std::string FixedPointText(Currency c, int decimals) {
    uint64_t magnitude = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    std::size_t intLength = digits.size() - 4;
    std::string text = RoundDecimalDigits(digits.substr(0, intLength), digits.substr(intLength),
                                          std::max(decimals, 0));
    return c.Raw < 0 ? "-" + text : text;
}

std::string RightAlign(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

struct tPictureShape {
    int Places = 0;    // "#" and "@"
    int Decimals = 0;  // digit places after the first "." or ","
    int SignAt = -1;   // index of the last "-", -1 without a sign place
};

tPictureShape ScanPicture(std::string_view picture) {
    tPictureShape shape;
    bool afterPoint = false;
    for (std::size_t k = 0; k < picture.size(); ++k) {
        char c = picture[k];
        if (c == '#' || c == '@') {
            ++shape.Places;
            if (afterPoint) ++shape.Decimals;
        } else if (c == '.' || c == ',') {
            afterPoint = true;
        } else if (c == '-') {
            shape.SignAt = static_cast<int>(k);
        }
    }
    return shape;
}

// Fills the digit places of the picture from the right with the digits of the number text;
// places the number does not reach become blanks ("#") or zeros ("@"), and the sign goes to
// the sign place or, without one, in front of the first digit when there is room.
std::string LayOut(std::string picture, const std::string& number, bool negative) {
    tPictureShape shape = ScanPicture(picture);
    int p = static_cast<int>(picture.size()) - 1;
    int t = static_cast<int>(number.size()) - 1;
    while (p >= 0 && t >= 0) {
        char c = picture[p];
        if (c == '#' || c == '@') {
            if (IsDigit(number[t])) picture[p--] = number[t];
            --t;
        } else {
            --p;
        }
    }
    for (int k = 0; k <= p; ++k) {
        if (picture[k] == '#') picture[k] = ' ';
        if (picture[k] == '@') picture[k] = '0';
    }
    if (shape.SignAt >= 0) {
        if (!negative) picture[shape.SignAt] = ' ';
    } else if (negative) {
        std::size_t first = picture.find_first_not_of(' ');
        if (first != std::string::npos && first > 0) picture[first - 1] = '-';
    }
    return picture;
}

std::string CutPicture(std::string_view picture) {
    return std::string(picture.substr(0, kMaxPicture));
}

std::string LayOutReal(std::string picture, double x) {
    tPictureShape shape = ScanPicture(picture);
    std::string number = RightAlign(FixedPointText(x, shape.Decimals), shape.Places);
    return LayOut(std::move(picture), number, x < 0);
}

bool EndsWithAt(std::string_view picture) { return !picture.empty() && picture.back() == '@'; }

void ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

std::string ExtractValue(std::string key, std::string text, std::string_view sep) {
    if (key.empty()) return "";
    std::string separator = sep.empty() ? ";" : std::string(sep);
    std::string rest = std::move(text);
    for (;;) {
        std::size_t at = rest.find(key);
        if (at == std::string::npos) return "";
        rest = rest.substr(at + key.size(), 255);
        if (rest.starts_with(" :")) {
            rest.erase(0, 2);
            break;
        }
        if (rest.starts_with(":") || rest.starts_with(" ")) {
            rest.erase(0, 1);
            break;
        }
        if (rest.empty()) return "";
    }
    std::size_t end = rest.find(separator);
    return TrimLeftBlanks(rest.substr(0, end));
}

}  // namespace

std::string FillStr(int n, char ch) { return std::string(std::clamp(n, 0, kMaxFill), ch); }

std::string Spaces(int n) { return FillStr(n, ' '); }

std::string TrimRightBlanks(std::string_view s) {
    std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? "" : std::string(s.substr(0, end + 1));
}

std::string TrimLeftBlanks(std::string_view s) {
    std::size_t start = s.find_first_not_of(' ');
    return start == std::string_view::npos ? "" : std::string(s.substr(start));
}

std::string RemoveSpaces(std::string_view s) {
    std::string result;
    for (char c : s) {
        if (c != ' ') result += c;
    }
    return result;
}

std::string ZerosToSpaces(std::string_view s) {
    std::string result(s);
    for (char& c : result) {
        if (c != '0') break;
        c = ' ';
    }
    return result;
}

std::string UpperCz(std::string_view s) {
    std::string result(s);
    for (char& c : result) c = static_cast<char>(kUpperCz[static_cast<unsigned char>(c)]);
    return result;
}

std::string PadStr(std::string_view s, std::string_view side, std::string_view pad, int width) {
    if (side.empty() || pad.empty()) return "";
    std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    if (side[0] == 'L' || side[0] == 'l') {
        std::string r = TrimLeftBlanks(s);
        while (r.size() < w) r += pad;
        return r.substr(0, w);
    }
    if (side[0] == 'P' || side[0] == 'p') {
        std::string r = TrimRightBlanks(s);
        while (r.size() < w) r.insert(0, pad);
        return r.substr(r.size() - w);
    }
    return "";
}

bool HasNonDigit(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && !IsDigit(c); });
}

bool MatchWildcard(std::string_view s, std::string_view pattern) {
    if (s.size() != pattern.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (pattern[k] != '*' && pattern[k] != s[k]) return false;
    }
    return true;
}

std::string IntToStrW(int64_t n, int width) {
    return RightAlign(std::to_string(n), std::min(width, kMaxFixed));
}

std::string FixedStr(double x, int width, int decimals) {
    return RightAlign(FixedPointText(x, decimals), std::min(width, kMaxFixed)).substr(0, kMaxFixed);
}

std::string FormatPic(std::string_view picture, double x) {
    std::string pic = CutPicture(picture);
    if (!EndsWithAt(pic) && std::fabs(x) < 0.000001) return std::string(pic.size(), ' ');
    std::string result = LayOutReal(pic, x);
    ReplaceFirst(result, " 0.00-", "      ");
    return result;
}

std::string FormatPicD(std::string_view picture, double x) { return FormatPic(picture, x); }

std::string FormatPicC(std::string_view picture, Currency c) {
    std::string pic = CutPicture(picture);
    if (!EndsWithAt(pic) && c.Raw > -10 && c.Raw < 10) return std::string(pic.size(), ' ');
    tPictureShape shape = ScanPicture(pic);
    std::string number = RightAlign(FixedPointText(c, shape.Decimals), shape.Places);
    std::string result = LayOut(pic, number, c.Raw < 0);
    ReplaceFirst(result, " 0.00-", "      ");
    return result;
}

std::string FormatPicZ(std::string_view picture, double x) { return LayOutReal(CutPicture(picture), x); }

std::string FormatPicX(std::string_view picture, double x) {
    std::string extended = CutPicture(picture);
    std::size_t trailingSign = extended.ends_with('-') ? 1 : 0;
    extended.insert(extended.size() - trailingSign, "##");
    std::string result = LayOutReal(extended, x);

    auto lastDigitAt = [&] { return result.size() - trailingSign - 1; };
    int kept = 2;
    for (int k = 0; k < 2 && result.size() > trailingSign && result[lastDigitAt()] == '0'; ++k) {
        result.erase(lastDigitAt(), 1);
        --kept;
    }
    for (int k = 0; k < kept && result.size() > trailingSign; ++k) {
        result.erase(result[0] == ' ' ? 0 : lastDigitAt(), 1);
    }
    ReplaceFirst(result, " 0.00 ", "      ");
    ReplaceFirst(result, " 0.000 ", "       ");
    ReplaceFirst(result, " 0.0000 ", "        ");
    return result;
}

std::string ExtractKeyValue(std::string_view key, std::string_view text, std::string_view sep) {
    return ExtractValue(UpperCz(key), UpperCz(text), sep);
}

std::string ExtractKeyValueCased(std::string_view key, std::string_view text, std::string_view sep) {
    return ExtractValue(std::string(key), std::string(text), sep);
}

std::string NextDocNumber(std::string_view s) {
    std::string_view digits = s.size() > 2 ? s.substr(2, 4) : std::string_view();
    std::string prefix(s.substr(0, std::min<std::size_t>(s.size(), 2)));
    return prefix + FormatPic("@@@@", StrToInt0(digits) + 1.0);
}
