// The number pictures are laid out in place for speed. This test holds them to the plain
// digit-string layout they replaced (kept here as the reference): every picture and value must
// give the same bytes, the rounding near halves, the widest values, numbers wider than their
// picture (laid out whole), negative zero and the values that are not numbers included.
#include "runtime/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

namespace reference {

// Rounds half up on the digit text alone, so no binary arithmetic enters. With "999", "995" and
// two decimals, the third decimal '5' rounds up, the carry turns "99999" into "00000", and a '1'
// is put in front: "1000.00". The integer part comes back without leading zeros, but with at least
// one digit.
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
    // Measured from the right after the carry, because an inserted '1' makes the integer part one
    // digit longer than intDigits was.
    std::size_t intLength = digits.size() - decimals;
    std::string intPart = digits.substr(0, intLength);
    std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    return decimals > 0 ? intPart + "." + digits.substr(intLength) : intPart;
}

// Integer arithmetic for the plain cases. It returns false, leaving text unset, whenever it cannot
// be sure of the rounding, and FixedPointText then works from the decimal digits.
bool FastFixedPointText(double magnitude, int decimals, std::string& text) {
    constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals > 6) return false;
    double scaled = magnitude * kScale[decimals];
    // Written as a negated comparison so that NaN, which compares false with everything, is turned
    // away together with infinity and values too wide.
    if (!(scaled < 1e15)) return false;
    double whole = std::floor(scaled);
    double rest = scaled - whole;
    // The multiplication above may itself have rounded, so a rest close to one half proves
    // nothing. 2.675 at two decimals scales to about 267.5 and is left to the digit text, where it
    // reads 2.67499999999999982 and gives 2.67. The margin grows with scaled, as the error of the
    // product does.
    if (std::fabs(rest - 0.5) <= 1e-6 + scaled * 1e-15) return false;
    uint64_t n = static_cast<uint64_t>(whole) + (rest > 0.5 ? 1 : 0);
    uint64_t unit = static_cast<uint64_t>(kScale[decimals]);
    text = std::to_string(n / unit);
    if (decimals > 0) {
        std::string fraction = std::to_string(n % unit);
        text += '.';
        // The remainder has lost its leading zeros: 1.05 at two decimals gives n = 105 and a
        // remainder of "5", which needs one '0' before it to read "1.05".
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
    return true;
}

// The sign follows the value, not the rounded text: -0.001 at two decimals gives "-0.00", while
// negative zero gives no sign. Infinity and NaN skip the digit extraction and come out as zero
// digits. A negative count of decimals counts as none.
std::string FixedPointText(double x, int decimals) {
    decimals = std::max(decimals, 0);
    double magnitude = std::fabs(x);
    if (std::string fast; FastFixedPointText(magnitude, decimals, fast))
        return std::signbit(x) && x != 0 ? "-" + fast : fast;
    std::string intDigits = "0";
    std::string fracDigits;
    if (magnitude != 0 && std::isfinite(magnitude)) {
        char buffer[64];
        // One digit before the point and 17 after it: 18 significant digits, rounded here once and
        // then again by RoundDecimalDigits at the wanted decimal.
        std::snprintf(buffer, sizeof buffer, "%.17e", magnitude);
        std::string text = buffer;
        std::size_t e = text.find('e');
        int exponent = std::atoi(text.c_str() + e + 1);
        std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);
        // How many mantissa digits stand before the decimal point. 1234.5 has exponent 3, so four
        // do; 0.00123 has exponent -3, so pointAt is -2 and two zeros go before the mantissa in
        // the fraction; 1e20 gives 21, so the 18 digits are followed by three zeros.
        int pointAt = exponent + 1;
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

// Raw counts ten-thousandths, so the digits are exact and no binary fraction is involved. The
// magnitude is taken in unsigned arithmetic because INT64_MIN has no positive int64_t counterpart.
std::string FixedPointText(Currency c, int decimals) {
    uint64_t magnitude = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
    std::string digits = std::to_string(magnitude);
    // Five digits leave at least one before the four decimals: raw 50 becomes "00050", split into
    // "0" and "0050", which rounds to 0.01 at two decimals.
    if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
    std::size_t intLength = digits.size() - 4;
    std::string text = RoundDecimalDigits(digits.substr(0, intLength), digits.substr(intLength),
                                          std::max(decimals, 0));
    return c.Raw < 0 ? "-" + text : text;
}

// Text already wider than width is returned whole; nothing is cut here.
std::string RightAlign(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Places counts the digit places on both sides of the point, Decimals those after the first point
// or comma. SignAt is the index of the last '-', or -1 when the picture has none.
struct tPictureShape {
    int Places = 0;
    int Decimals = 0;
    int SignAt = -1;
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
            // A comma opens the decimals just as a point does, and later ones change nothing:
            // "#,###.##" has five decimals, so 1.5 is laid out as "1,500.00".
            afterPoint = true;
        } else if (c == '-') {
            shape.SignAt = static_cast<int>(k);
        }
    }
    return shape;
}

bool IsPlace(char c) { return c == '#' || c == '@'; }

// The number (FixedPointText's text, right-aligned) laid out by the picture; false when a digit
// other than a leading zero, or the sign of a number not shown as zero, found no place.
bool LayOut(std::string& picture, const std::string& number, bool negative) {
    tPictureShape shape = ScanPicture(picture);
    int p = static_cast<int>(picture.size()) - 1;
    int t = static_cast<int>(number.size()) - 1;
    // Both texts are walked from the right. Picture characters that are not places stay as they
    // are, and the number's point, sign and blanks are passed over without using a place, so the
    // digits line up by count alone. "12.30" in "####.##-" puts 0, 3, 2 and 1 into the last four
    // places.
    while (p >= 0 && t >= 0) {
        char c = picture[p];
        if (IsPlace(c)) {
            if (number[t] >= '0' && number[t] <= '9') picture[p--] = number[t];
            --t;
        } else {
            --p;
        }
    }
    // Places left of the last digit used: '#' shows a blank, '@' a zero.
    for (int k = 0; k <= p; ++k) {
        if (picture[k] == '#') picture[k] = ' ';
        if (picture[k] == '@') picture[k] = '0';
    }
    auto hasNonZeroDigit = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return c >= '1' && c <= '9'; });
    };
    // Whatever is left of the number at index t and below found no place. Only a digit from 1 to 9
    // there is a loss; the "0" of "0.50" may be dropped by ".##".
    bool fits = shape.Places == 0 || !hasNonZeroDigit(std::string_view(number).substr(0, static_cast<std::size_t>(t + 1)));
    if (shape.SignAt >= 0) {
        if (!negative) picture[shape.SignAt] = ' ';
    } else if (negative) {
        // Without a sign place, the minus takes the blank just before the first visible character.
        // -12.3 in "###.##" becomes "-12.30", but -123.4 fills all the places and does not fit. A
        // number showing only zeros may lose its sign.
        std::size_t first = picture.find_first_not_of(' ');
        if (first != std::string::npos && first > 0) picture[first - 1] = '-';
        else if (shape.Places > 0 && hasNonZeroDigit(number)) fits = false;
    }
    return fits;
}

// The picture for a number it does not fit: a blank before its integer places (before its point
// when that comes first), those places plain and as many as the number's integer digits where
// these are more.
std::string Widened(std::string picture, int digits) {
    std::size_t pointAt = std::min(picture.find_first_of(".,"), picture.size());
    std::size_t first = picture.find_first_of("#@");
    if (first == std::string::npos) return picture;
    std::string places(static_cast<std::size_t>(std::max(digits, 0)), '#');
    // The point comes before any place, so the integer places are created: ".##" for 12.34 becomes
    // " ##.##".
    if (first > pointAt) return picture.insert(pointAt, " " + places);
    std::size_t last = picture.find_last_of("#@", pointAt - 1);
    std::string region = picture.substr(first, last - first + 1);
    int own = static_cast<int>(std::count_if(region.begin(), region.end(), IsPlace));
    // The region runs from the first to the last integer place, separators included. It is kept
    // while it has enough places; otherwise plain places replace it, so "### ###" for 1234567
    // becomes " #######".
    return picture.replace(first, region.size(), " " + (digits > own ? places : region));
}

// What a picture gives for a number it does not fit: the number whole, after a blank where it
// begins the text.
std::string Whole(const std::string& picture, const std::string& number, bool negative) {
    std::string unsignedNumber = number.substr(number.find_first_not_of(" -"));
    std::string integer = unsignedNumber.substr(0, unsignedNumber.find('.'));
    std::size_t nonZero = integer.find_first_not_of('0');
    int digits = nonZero == std::string::npos ? 0 : static_cast<int>(integer.size() - nonZero);
    std::string widened = Widened(picture, digits);
    // Text at the front leaves no blank for a sign even after widening: "x##" for -12 is widened
    // to "x ##", and the minus goes before the whole text, giving " -x 12" after the next step.
    if (!LayOut(widened, number, negative)) widened.insert(0, 1, '-');
    if (!widened.empty() && (widened[0] == '-' || (widened[0] >= '0' && widened[0] <= '9'))) widened.insert(0, 1, ' ');
    return widened;
}

std::string CutPicture(std::string_view picture) { return std::string(picture.substr(0, 80)); }

// With fits given, the caller gets the plain layout and judges it itself; without it, a number
// that does not fit comes back through Whole. The sign is decided by x < 0, so NaN and negative
// zero count as not negative.
std::string LayOutReal(std::string picture, double x, bool* fits = nullptr) {
    tPictureShape shape = ScanPicture(picture);
    std::string number = RightAlign(FixedPointText(x, shape.Decimals), shape.Places);
    std::string laidOut = picture;
    bool whole = LayOut(laidOut, number, x < 0);
    if (fits) {
        *fits = whole;
        return laidOut;
    }
    return whole ? laidOut : Whole(picture, number, x < 0);
}

bool EndsWithAt(std::string_view picture) { return !picture.empty() && picture.back() == '@'; }

void ReplaceFirst(std::string& text, std::string_view what, std::string_view with) {
    std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
}

// The width is capped at 40, and longer text keeps its first 40 characters, losing decimals at the
// right.
std::string FixedStr(double x, int width, int decimals) {
    return RightAlign(FixedPointText(x, decimals), std::min(width, 40)).substr(0, 40);
}

std::string FormatPic(std::string_view picture, double x) {
    std::string pic = CutPicture(picture);
    // Near zero the whole picture is blank unless it ends in '@'. NaN fails the comparison and
    // goes on to the layout.
    if (!EndsWithAt(pic) && std::fabs(x) < 0.000001) return std::string(pic.size(), ' ');
    bool fits = false;
    std::string result = LayOutReal(pic, x, &fits);
    if (!fits) return LayOutReal(pic, x);
    // A negative value that rounds to zero is blanked: -0.001 in "####.##-" is first "   0.00-",
    // then eight blanks. The replacement has the same length, so the width holds.
    ReplaceFirst(result, " 0.00-", "      ");
    return result;
}

std::string FormatPicC(std::string_view picture, Currency c) {
    std::string pic = CutPicture(picture);
    // The limit is nine ten-thousandths either way, coarser than the one in FormatPic: 0.0009 is
    // blank, 0.0010 is laid out.
    if (!EndsWithAt(pic) && c.Raw > -10 && c.Raw < 10) return std::string(pic.size(), ' ');
    tPictureShape shape = ScanPicture(pic);
    std::string number = RightAlign(FixedPointText(c, shape.Decimals), shape.Places);
    std::string result = pic;
    if (!LayOut(result, number, c.Raw < 0)) return Whole(pic, number, c.Raw < 0);
    ReplaceFirst(result, " 0.00-", "      ");
    return result;
}

std::string FormatPicZ(std::string_view picture, double x) { return LayOutReal(CutPicture(picture), x); }

// The caller's picture with `places` more digit places before its trailing sign, or at its end.
std::string WithMorePlaces(std::string picture, std::size_t places) {
    std::size_t trailingSign = picture.ends_with('-') ? 1 : 0;
    return picture.insert(picture.size() - trailingSign, places, '#');
}

// Shows up to two decimals beyond the picture by taking leading blanks for them, so the width
// stays that of the picture. 12.345 in "####.##-" is laid out as "  12.3450 ", loses one trailing
// zero, then one leading blank, and ends as " 12.345 ".
std::string FormatPicX(std::string_view picture, double x) {
    std::string pic = CutPicture(picture);
    std::size_t trailingSign = pic.ends_with('-') ? 1 : 0;
    bool fits = false;
    std::string result = LayOutReal(WithMorePlaces(pic, 2), x, &fits);
    if (!fits) return LayOutReal(pic, x);

    auto lastDigitAt = [&] { return result.size() - trailingSign - 1; };
    int kept = 2;
    for (int k = 0; k < 2 && result.size() > trailingSign && result[lastDigitAt()] == '0'; ++k) {
        result.erase(lastDigitAt(), 1);
        --kept;
    }
    // A result of blanks alone makes find_first_not_of return npos; the minimum turns that into
    // the full length.
    int blanks = static_cast<int>(std::min(result.find_first_not_of(' '), result.size()));
    if (blanks >= kept) {
        result.erase(0, static_cast<std::size_t>(kept));
    } else {
        // Fewer blanks than decimals to show: the number rounded to as many as find room.
        for (int shown = blanks; shown >= 0; --shown) {
            std::string rounded = LayOutReal(WithMorePlaces(pic, static_cast<std::size_t>(shown)), x, &fits);
            if (shown == 0) {
                result = fits ? rounded : LayOutReal(pic, x);
                if (!fits) return result;
                break;
            }
            // Rounding can carry into the blank being counted on. In "###.##", 12.3456 gives "
            // 12.346" and then "12.346", but 99.9996 gives "100.000" with no blank to drop, so the
            // next round settles on "100.00".
            if (fits && rounded.substr(0, static_cast<std::size_t>(shown)) == std::string(static_cast<std::size_t>(shown), ' ')) {
                result = rounded.substr(static_cast<std::size_t>(shown));
                break;
            }
        }
    }
    // These match only with a blank after the zeros, as a trailing sign place leaves it for a
    // number that is not negative; a zero at the very end of the text stays visible.
    ReplaceFirst(result, " 0.00 ", "      ");
    ReplaceFirst(result, " 0.000 ", "       ");
    ReplaceFirst(result, " 0.0000 ", "        ");
    return result;
}

}  // namespace reference

// Every real picture routine against the reference; the message names the failing pair.
void ExpectSameAsReference(const std::string& picture, double x) {
    // 17 significant digits identify a double exactly, so a failing value can be typed back in. A
    // failed ASSERT_EQ leaves only this helper, and the calling loop goes on with the next pair.
    char value[40];
    std::snprintf(value, sizeof value, "%.17g", x);
    SCOPED_TRACE("picture \"" + picture + "\" value " + value);
    ASSERT_EQ(FormatPic(picture, x), reference::FormatPic(picture, x));
    ASSERT_EQ(FormatPicZ(picture, x), reference::FormatPicZ(picture, x));
    ASSERT_EQ(FormatPicX(picture, x), reference::FormatPicX(picture, x));
}

void ExpectSameAsReference(const std::string& picture, Currency c) {
    SCOPED_TRACE("picture \"" + picture + "\" raw " + std::to_string(c.Raw));
    ASSERT_EQ(FormatPicC(picture, c), reference::FormatPicC(picture, c));
}

// The long entries cross the 80-character cut of the reference: the one of 81 characters loses its
// closing '-', and 79 '#' with ".##" keeps the point but no decimals.
const std::vector<std::string> kPictures = {
    "", "#", "@", "-", "x", "##", "@@", "###", "@@@@", "@@@@@", "######", "### ###", "#.##", "##.#", "###.##",
    "###,##", "###.###", "#.##.#", "#,###.##", "##-##", "-##.##", "####.#@", "###.##@", "####.##-", "#####.##-",
    "#######.##-", "#########.##-", "##########.##-", "-##########.##", "########.#####", "####.####-",
    "#.######", "#.#######", "@@@@@@.@@@@@@@@@@", "Kc ###.## -", "#." + std::string(30, '#'),
    std::string(40, '#') + "." + std::string(39, '#') + "-", std::string(100, '#'), std::string(79, '#') + ".##",
};

// Values around the rounding halves of every decimal count, the widest values of the pictures
// and past them, and the values that are not ordinary numbers.
std::vector<double> EdgeValues() {
    std::vector<double> values = {
        0.0, 1e-7, 0.0000005, 0.000001, 0.0000015, 0.00001, 0.0001, 0.001, 0.004, 0.005, 0.0049999, 0.015, 0.025,
        0.125, 0.5, 1.005, 1.5, 2.5, 2.675, static_cast<double>(Real6(2.675)), static_cast<double>(Real6(0.835)),
        3.14159, 12.3, 12.345, 12.3456, 12.34567, 99.995, 999.995, 999.999, 1234.5, 9999999.99, 9999999.995,
        99999999.99, 999999999.995, 9999999999.995, 123456789012345.67, 999999999999999.9, 1e15, 1e16, 1e20,
        1e300, DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(),
        // 19 significant digits ending in 5: the 18-digit text meets an exact tie.
        (9007199254740991.0) / 8, (9007199254740989.0) / 8, (9007199254740987.0) / 8, (4503599627370497.0) / 4,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
    };
    for (int d = 0; d <= 8; ++d)
        for (double whole : {0.0, 1.0, 7.0, 99.0, 12345.0}) {
            // For d = 2 and whole = 7 this is 7.005, the half at two decimals; its nearest doubles
            // on both sides check that the rounding turns at the right place.
            double half = whole + 5 * std::pow(10.0, -(d + 1));
            values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300),
                                         static_cast<double>(Real6(half))});
        }
    // The count is taken before the loop because each push_back makes the vector longer.
    std::size_t count = values.size();
    for (std::size_t k = 0; k < count; ++k) values.push_back(-values[k]);
    return values;
}

TEST(PictureReference, EveryPictureGivesTheReferenceBytesForTheEdgeValues) {
    for (const std::string& picture : kPictures)
        for (double x : EdgeValues()) ExpectSameAsReference(picture, x);
}

TEST(PictureReference, AmountsGiveTheReferenceBytes) {
    // 49 and 50 lie on either side of half a cent, 9 and 10 on either side of the blanking limit,
    // and INT64_MIN is the amount whose magnitude does not fit int64_t.
    std::vector<int64_t> raws = {0,     1,      5,       9,        10,       49,        50,       -49, -50, 4999,
                                 5000,  15000,  26750,   99995,    999950,   123456789, INT64_MAX, INT64_MIN,
                                 INT64_MIN + 1, -26750, -99999999, 100000000000};
    std::mt19937_64 random(41);
    // Shifting by 0 to 62 bits spreads the amounts over all magnitudes, with both signs. The fixed
    // seed makes every run test the same amounts.
    for (int k = 0; k < 2000; ++k) raws.push_back(static_cast<int64_t>(random()) >> (random() % 63));
    for (const std::string& picture : kPictures)
        for (int64_t raw : raws) ExpectSameAsReference(picture, Currency::FromRaw(raw));
}

TEST(PictureReference, RandomPicturesAndValuesGiveTheReferenceBytes) {
    std::mt19937_64 random(38);
    // Repeated characters are drawn more often; '#' has three chances in fourteen, 'x' one.
    const std::string alphabet = "###@@..,,--  x";
    auto randomPicture = [&] {
        std::string picture(random() % 24, ' ');
        for (char& c : picture) c = alphabet[random() % alphabet.size()];
        return picture;
    };
    auto randomValue = [&]() -> double {
        // Powers from 1e-8 to 1e15, applied to numbers below 10000 with four decimals.
        double scale = std::pow(10.0, static_cast<int>(random() % 24) - 8);
        double x = static_cast<double>(random() % 100'000'000) / 1e4 * scale;
        switch (random() % 4) {
            case 0: x = static_cast<double>(Real6(x)); break;              // as the data files hold it
            case 1: x = std::round(x * 100) / 100 + 0.005; break;          // near a half of cents
            case 2: x = static_cast<double>(random() % 1'000'000) / 8; break;  // exact binary halves
            default: break;
        }
        return random() % 2 ? -x : x;
    };
    for (int k = 0; k < 50'000; ++k) {
        std::string picture = k % 2 ? randomPicture() : kPictures[random() % kPictures.size()];
        ExpectSameAsReference(picture, randomValue());
        // The cast comes before the subtraction, so that the result can be negative: raw amounts
        // from -10^12 to just below 10^12, about 100 million units either way.
        ExpectSameAsReference(picture, Currency::FromRaw(static_cast<int64_t>(random() % 2'000'000'000'000) - 1'000'000'000'000));
    }
}

TEST(PictureReference, FixedStrGivesTheReferenceText) {
    // The lists step outside the usual ranges on purpose: -1 decimals counts as 0, width 50 is
    // capped at 40, 7 or more decimals bypass the fast path, and 60 decimals overrun the 40
    // characters.
    for (double x : EdgeValues())
        for (int decimals : {-1, 0, 1, 2, 4, 7, 20, 60})
            for (int width : {0, 6, 16, 40, 50}) {
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(width) + " " + std::to_string(decimals));
                ASSERT_EQ(FixedStr(x, width, decimals), reference::FixedStr(x, width, decimals));
            }
}

}  // namespace
