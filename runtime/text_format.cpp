#include "runtime/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/number_parse.h"
#include "runtime/number_picture.h"

namespace {

constexpr std::size_t kMaxPicture = 80;
constexpr int kMaxFill = 255;
constexpr int kMaxFixed = 40;

bool TextFormatIsDigit(char c) { return c >= '0' && c <= '9'; }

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

// "00" "01" .. "99"
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int k = 0; k < 100; ++k) {
        pairs[2 * k] = static_cast<char>('0' + k / 10);
        pairs[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return pairs;
}
constexpr auto kDigitPairs = MakeDigitPairs();

// Room for the digits of any double laid out by a picture: 309 integer digits, a carry and the
// decimals of a picture of at most 80 characters.
constexpr int kDigitRoom = 400;
constexpr int kLongestInteger = 310;

// Writes the decimal digits of n, returns the position after them.
char* WriteDigits(char* out, uint64_t n) { return std::to_chars(out, out + 20, n).ptr; }

// The digits of a non-negative number are built in room[1..] as its integer digits followed by
// exactly `decimals` decimals; room[0] takes a carry. Rounding is half away from zero on the
// digit text, when the first dropped digit is 5 or more (roundUp). The result drops the leading
// zeros of the integer part (one stays).
std::string_view FinishDigits(char* room, int intLength, int decimals, bool roundUp) {
    int end = 1 + intLength + decimals;
    int start = 1;
    if (roundUp) {
        int k = end - 1;
        while (k >= 1 && room[k] == '9') room[k--] = '0';
        if (k >= 1) {
            ++room[k];
        } else {
            room[0] = '1';
            start = 0;
        }
    }
    while (start < end - decimals - 1 && room[start] == '0') ++start;
    return {room + start, static_cast<std::size_t>(end - start)};
}

// The binary value written with 18 significant digits (as "%.17e" writes it): the digits and
// how many of them stand before the decimal point (can be 0 or less, or more than 18).
struct tSignificant {
    char Digits[18];
    int PointAt = 0;
};

tSignificant SignificantDigits(double magnitude) {
    char text[32];
    char* end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17).ptr;
    tSignificant s;  // text is d.ddddddddddddddddde+XX
    s.Digits[0] = text[0];
    std::memcpy(s.Digits + 1, text + 2, 17);
    int exponent = 0;
    for (const char* c = text + 21; c < end; ++c) exponent = exponent * 10 + (*c - '0');
    s.PointAt = (text[20] == '-' ? -exponent : exponent) + 1;
    return s;
}

// Where the scaled magnitude lies clearly off the half, the binary product rounds as the
// 18-digit text does; reports lay out millions of numbers this way. n: the magnitude times
// 10^decimals, rounded.
bool FastScaled(double magnitude, int decimals, uint64_t& n) {
    constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals > 6) return false;
    double scaled = magnitude * kScale[decimals];
    if (!(scaled < 1e15)) return false;
    auto whole = static_cast<uint64_t>(static_cast<int64_t>(scaled));  // the floor: 0 <= scaled < 1e15
    double rest = scaled - static_cast<double>(whole);
    if (std::fabs(rest - 0.5) <= 1e-6 + scaled * 1e-15) return false;
    n = whole + (rest > 0.5 ? 1 : 0);
    return true;
}

bool FastDigits(double magnitude, int decimals, char* room, std::string_view& digits) {
    uint64_t n = 0;
    if (!FastScaled(magnitude, decimals, n)) return false;
    char decimalDigits[6];
    for (int k = decimals - 1; k >= 0; --k, n /= 10) decimalDigits[k] = static_cast<char>('0' + n % 10);
    char* at = WriteDigits(room + 1, n);
    std::memcpy(at, decimalDigits, static_cast<std::size_t>(decimals));
    digits = FinishDigits(room, static_cast<int>(at - room - 1), decimals, false);
    return true;
}

// The digits of |x| with exactly `decimals` decimals; room holds kLongestInteger + decimals
// characters. The binary value is first written with 18 significant digits and then rounded as
// a decimal text, so a stored 2.675 (just below the half) gives 2.67.
std::string_view MagnitudeDigits(double x, int decimals, char* room) {
    double magnitude = std::fabs(x);
    if (std::string_view fast; FastDigits(magnitude, decimals, room, fast)) return fast;
    char* out = room + 1;
    if (magnitude == 0 || !std::isfinite(magnitude)) {
        out[0] = '0';
        std::fill_n(out + 1, decimals, '0');
        return FinishDigits(room, 1, decimals, false);
    }
    tSignificant s = SignificantDigits(magnitude);
    auto digitAt = [&](int i) { return i >= 0 && i < 18 ? s.Digits[i] : '0'; };
    int intLength = std::max(s.PointAt, 1);
    for (int k = 0; k < intLength; ++k) out[k] = s.PointAt > 0 ? digitAt(k) : '0';
    for (int k = 0; k < decimals; ++k) out[intLength + k] = digitAt(s.PointAt + k);
    return FinishDigits(room, intLength, decimals, digitAt(s.PointAt + decimals) >= '5');
}

// The digits of |c| / 10000 exactly, with exactly `decimals` decimals.
std::string_view MagnitudeDigits(Currency c, int decimals, char* room) {
    uint64_t magnitude = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
    char text[24];
    int length = static_cast<int>(WriteDigits(text, magnitude) - text);
    int intLength = std::max(length - 4, 1);
    int padding = intLength + 4 - length;  // the leading zeros of "0.000d"
    auto digitAt = [&](int i) { return i < padding ? '0' : text[i - padding]; };
    char* out = room + 1;
    for (int k = 0; k < intLength; ++k) out[k] = digitAt(k);
    for (int k = 0; k < decimals; ++k) out[intLength + k] = k < 4 ? digitAt(intLength + k) : '0';
    return FinishDigits(room, intLength, decimals, decimals < 4 && digitAt(intLength + decimals) >= '5');
}

// "-" when negative, the digits and, with decimals, the point before the last of them.
std::string NumberText(std::string_view digits, int decimals, bool negative) {
    std::string text;
    if (negative) text += '-';
    text.append(digits.substr(0, digits.size() - static_cast<std::size_t>(decimals)));
    if (decimals > 0) {
        text += '.';
        text.append(digits.substr(digits.size() - static_cast<std::size_t>(decimals)));
    }
    return text;
}

std::string RightAlign(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// "#...#" or "#...#.#...#", either with a trailing "-": how amounts and quantities are printed.
bool IsPlainNumber(std::string_view picture) {
    std::size_t k = 0;
    auto places = [&] {
        std::size_t start = k;
        while (k < picture.size() && picture[k] == '#') ++k;
        return k > start;
    };
    if (!places()) return false;
    if (k < picture.size() && (picture[k] == '.' || picture[k] == ',')) {
        ++k;
        if (!places()) return false;
    }
    if (k < picture.size() && picture[k] == '-') ++k;
    return k == picture.size();
}

tPictureShape ScanPicture(std::string_view picture) {
    tPictureShape shape;
    shape.PlainNumber = IsPlainNumber(picture);
    bool afterPoint = false;
    for (std::size_t k = 0; k < picture.size(); ++k) {
        char c = picture[k];
        if (c == '#' || c == '@') {
            if (afterPoint) ++shape.Decimals;
        } else if (c == '.' || c == ',') {
            afterPoint = true;
        } else if (c == '-') {
            shape.SignAt = static_cast<int>(k);
        }
    }
    return shape;
}

// The room a picture is laid out in: its 80 characters and FormatPicX's two more places.
constexpr std::size_t kPictureRoom = kMaxPicture + 2;
constexpr std::array<char, kPictureRoom> kBlankRoom = [] {
    std::array<char, kPictureRoom> blanks{};
    blanks.fill(' ');
    return blanks;
}();
static_assert(kPictureRoom == sizeof(tNumberPicture::tRoom::Text));
static_assert(kPictureRoom <= tLineRoom::kLargestPart);

bool IsPlace(char c) { return c == '#' || c == '@'; }

// Fill of tLaidOut below, on any text.
bool FillPlaces(char* text, std::size_t length, std::string_view digits, bool negative, int signAt) {
    // A picture without digit places shows no number at all: nothing of it can be missing.
    bool anyPlace = std::string_view(text, length).find_first_of("#@") != std::string_view::npos;
    int p = static_cast<int>(length) - 1;
    int t = static_cast<int>(digits.size()) - 1;
    for (; p >= 0 && t >= 0; --p) {
        if (IsPlace(text[p])) text[p] = digits[t--];
    }
    for (int k = 0; k <= p; ++k) {
        if (text[k] == '#') text[k] = ' ';
        if (text[k] == '@') text[k] = '0';
    }
    std::string_view unplaced = digits.substr(0, static_cast<std::size_t>(t + 1));
    if (anyPlace && unplaced.find_first_not_of('0') != std::string_view::npos) return false;
    if (signAt >= 0) {
        if (!negative) text[signAt] = ' ';
    } else if (negative) {
        std::size_t first = std::string_view(text, length).find_first_not_of(' ');
        if (first != std::string_view::npos && first > 0) {
            text[first - 1] = '-';
        } else if (anyPlace && digits.find_first_not_of('0') != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The picture for a number it cannot show: a blank in front of its integer places (or of its
// point, when that comes first), which become as many plain places as the number has integer
// digits where it has more of them. The blank keeps the number apart from what stands before
// it; the groups go, since a blank among the digits would then read as a column's edge.
std::string WidenedPicture(std::string_view picture, int digits) {
    std::size_t pointAt = std::min(picture.find_first_of(".,"), picture.size());
    std::size_t first = picture.find_first_of("#@");
    std::string widened(picture);
    if (first == std::string_view::npos) return widened;
    std::string places(static_cast<std::size_t>(std::max(digits, 0)), '#');
    if (first > pointAt) return widened.insert(pointAt, " " + places);
    std::size_t last = picture.substr(0, pointAt).find_last_of("#@");
    std::string_view region = picture.substr(first, last - first + 1);
    int own = static_cast<int>(std::count_if(region.begin(), region.end(), IsPlace));
    return widened.replace(first, region.size(), " " + (digits > own ? places : std::string(region)));
}

// The texts of the numbers this thread laid out whole most lately, without the blanks around
// them, so that the code that fits report lines can tell a line that one of them made longer by
// the line's own text: a line is laid out before the page heading its printing may start, and a
// mere count of such numbers would be taken by the heading's lines.
struct tWholeNumberTexts {
    static constexpr std::size_t kKept = 16;
    static constexpr std::size_t kLength = 40;  // a piece of a number is still found in its line
    std::array<std::array<char, kLength>, kKept> Text{};
    std::array<uint8_t, kKept> Length{};
    // Starts at one: the linker in use lays a zero-initialised thread-local out where the program
    // cannot load.
    unsigned Next = 1;

    void Keep(std::string_view number) {
        std::size_t first = number.find_first_not_of(' ');
        if (first == std::string_view::npos) return;
        number = number.substr(first, number.find_last_not_of(' ') + 1 - first).substr(0, kLength);
        std::size_t slot = Next++ % kKept;
        std::memcpy(Text[slot].data(), number.data(), number.size());
        Length[slot] = static_cast<uint8_t>(number.size());
    }
    bool FoundIn(std::string_view line) const {
        for (std::size_t slot = 0; slot < kKept; ++slot) {
            if (Length[slot] != 0 && line.find(std::string_view(Text[slot].data(), Length[slot])) != std::string_view::npos)
                return true;
        }
        return false;
    }
};
thread_local tWholeNumberTexts gWholeNumbers;

// A number laid out whole by a picture it does not fit: the picture widened for its integer
// digits, the sign in front where it has no place, and a blank before it where the number
// begins the text.
// digits: as MagnitudeDigits gives them.
std::string LayOutWhole(std::string_view picture, std::string_view digits, int decimals, bool negative) {
    int integers = static_cast<int>(digits.size()) - decimals;
    if (integers == 1 && digits[0] == '0') integers = 0;
    std::string widened = WidenedPicture(picture, integers);
    int signAt = static_cast<int>(widened.rfind('-'));
    if (!FillPlaces(widened.data(), widened.size(), digits, negative, signAt)) widened.insert(0, 1, '-');
    if (!widened.empty() && (widened.front() == '-' || TextFormatIsDigit(widened.front()))) widened.insert(0, 1, ' ');
    gWholeNumbers.Keep(widened);
    return widened;
}

// A picture laid out in a room the caller provides, so that a number costs no allocation beyond
// its result (none for pictures that fit a short string), and none at all where the room is a
// place in the line being built: the number is then laid out where it is printed, and not read
// back from a room of its own, a copy that waits for the byte-wise writes before it to complete.
struct tLaidOut {
    tLaidOut(char* room, std::string_view picture) : Text(room), Length(std::min(picture.size(), kMaxPicture)) {
        std::memcpy(Text, picture.data(), Length);
    }
    tLaidOut(char* room, const tNumberPicture::tRoom& picture) : Text(room), Length(picture.Length) {
        std::memcpy(Text, picture.Text, kPictureRoom);
    }
    tNumberPicture::tRoom Room() const {
        tNumberPicture::tRoom room{};
        std::memcpy(room.Text, Text, Length);
        room.Length = Length;
        return room;
    }
    std::string_view View() const { return {Text, Length}; }
    std::string String() const { return std::string(Text, Length); }
    bool EndsWithAt() const { return Length > 0 && Text[Length - 1] == '@'; }

    // Fills the digit places from the right with the digits; places the number does not reach
    // become blanks ("#") or zeros ("@"), and the sign goes to the sign place or, without one,
    // in front of the first character that is not a blank when there is room. False when a
    // digit other than a leading zero, or the sign of a number shown as more than zero, found
    // no place: the caller then lays the number out whole (LayOutWhole).
    bool Fill(std::string_view digits, bool negative, int signAt) {
        return FillPlaces(Text, Length, digits, negative, signAt);
    }
    bool FillReal(double x, tPictureShape shape) {
        uint64_t n = 0;
        if (shape.PlainNumber && FastScaled(std::fabs(x), shape.Decimals, n)) return PutPlainNumber(n, x < 0, shape);
        char room[kDigitRoom];
        return Fill(MagnitudeDigits(x, shape.Decimals, room), x < 0, shape.SignAt);
    }
    // n: the magnitude times 10^decimals, rounded. The room is blanked whole first, a copy of a
    // known size, where blanking the places left of the number would call the library; the point
    // is put back. False, as for Fill, when the number or its sign does not fit.
    bool PutPlainNumber(uint64_t n, bool negative, tPictureShape shape) {
        int p = static_cast<int>(Length) - 1 - (shape.SignAt >= 0 ? 1 : 0);
        int pointAt = p - shape.Decimals;
        char point = Text[pointAt];
        bool zero = n == 0;
        std::memcpy(Text, kBlankRoom.data(), kPictureRoom);
        if (shape.Decimals > 0) Text[pointAt] = point;
        // Two digits a step where two are left to write, as one digit a step would.
        int k = 0;
        for (; k + 2 <= shape.Decimals; k += 2, p -= 2, n /= 100) PutPair(p - 1, n % 100);
        if (k < shape.Decimals) {
            Text[p--] = static_cast<char>('0' + n % 10);
            n /= 10;
        }
        if (shape.Decimals > 0) --p;  // the point
        do {
            if (n >= 10 && p >= 1) {
                PutPair(p - 1, n % 100);
                p -= 2;
                n /= 100;
            } else {
                Text[p--] = static_cast<char>('0' + n % 10);
                n /= 10;
            }
        } while (n != 0 && p >= 0);
        if (n != 0) return false;
        if (negative && shape.SignAt >= 0) {
            Text[shape.SignAt] = '-';
        } else if (negative && p >= 0) {
            Text[p] = '-';
        } else if (negative && !zero) {
            return false;
        }
        return true;
    }
    void PutPair(int at, uint64_t pair) { std::memcpy(Text + at, kDigitPairs.data() + 2 * pair, 2); }
    void InsertPlaces(std::size_t at, std::size_t count) {
        std::memmove(Text + at + count, Text + at, Length - at);
        std::memset(Text + at, '#', count);
        Length += count;
    }
    void Erase(std::size_t at) {
        std::memmove(Text + at, Text + at + 1, Length - at - 1);
        --Length;
    }
    // The first " 0.00-" or the like becomes blanks. Searched by hand: a library search stops at
    // every blank of the picture.
    void BlankFirst(std::string_view what) {
        for (std::size_t at = 0; at + what.size() <= Length; ++at) {
            if (Text[at + 1] == what[1] && std::memcmp(Text + at, what.data(), what.size()) == 0) {
                std::memset(Text + at, ' ', what.size());
                return;
            }
        }
    }

    char* Text;  // kPictureRoom characters
    std::size_t Length;
};

// An amount scaled to decimals (at most 4) and rounded, as FastScaled rounds the amount's double,
// without the division into a double: the stock cards lay out three amounts a line. False where
// the double could round otherwise or FastScaled would not decide: at a half of the last place
// shown, and from a billion on.
bool FastScaledAmount(Currency c, int decimals, uint64_t& n) {
    constexpr uint64_t kDivisors[] = {10000, 1000, 100, 10, 1};
    constexpr uint64_t kLargest = 10'000'000'000'000;
    uint64_t magnitude = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
    if (decimals > 4 || magnitude >= kLargest) return false;
    uint64_t divisor = kDivisors[decimals];
    uint64_t rest = magnitude % divisor;
    if (2 * rest == divisor) return false;
    n = magnitude / divisor + (2 * rest > divisor ? 1 : 0);
    return true;
}

// The routines behind FormatPic, FormatPicZ, FormatPicC and FormatPicX, on a picture laid out
// (for X: with its two more places) and scanned by the caller. False when the number does not
// fit the picture: the caller then lays it out whole.
bool LayOutPlain(tLaidOut& pic, tPictureShape shape, double x) {
    if (!pic.EndsWithAt() && std::fabs(x) < 0.000001) {
        std::memset(pic.Text, ' ', pic.Length);
        return true;
    }
    uint64_t n = 0;
    if (shape.PlainNumber && FastScaled(std::fabs(x), shape.Decimals, n)) {
        if (!pic.PutPlainNumber(n, x < 0, shape)) return false;
        // Only a number shown as zeros can hold " 0.00-".
        if (n == 0) pic.BlankFirst(" 0.00-");
        return true;
    }
    if (!pic.FillReal(x, shape)) return false;
    pic.BlankFirst(" 0.00-");
    return true;
}

bool LayOutAmount(tLaidOut& pic, tPictureShape shape, Currency c) {
    if (!pic.EndsWithAt() && c.Raw > -10 && c.Raw < 10) {
        std::memset(pic.Text, ' ', pic.Length);
        return true;
    }
    char room[kDigitRoom];
    if (!pic.Fill(MagnitudeDigits(c, shape.Decimals, room), c.Raw < 0, shape.SignAt)) return false;
    pic.BlankFirst(" 0.00-");
    return true;
}

// What the routines give for a number that does not fit: picture: the caller's, cut to 80.
std::string WholeReal(std::string_view picture, tPictureShape shape, double x) {
    char room[kDigitRoom];
    return LayOutWhole(picture, MagnitudeDigits(x, shape.Decimals, room), shape.Decimals, x < 0);
}

std::string WholeAmount(std::string_view picture, tPictureShape shape, Currency c) {
    char room[kDigitRoom];
    return LayOutWhole(picture, MagnitudeDigits(c, shape.Decimals, room), shape.Decimals, c.Raw < 0);
}

// The picture with two more digit places before its trailing sign, or at its end.
std::size_t WidenForExtraDecimals(tLaidOut& pic) {
    std::size_t trailingSign = pic.View().ends_with('-') ? 1 : 0;
    pic.InsertPlaces(pic.Length - trailingSign, 2);
    return trailingSign;
}

// FormatPicX shows no zero: "0.00" to "0.0000" before a blank become blanks.
void BlankZeroFields(tLaidOut& result) {
    result.BlankFirst(" 0.00 ");
    result.BlankFirst(" 0.000 ");
    result.BlankFirst(" 0.0000 ");
}

constexpr std::array<uint64_t, 20> MakePowersOfTen() {
    std::array<uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
    return powers;
}
constexpr auto kPowersOfTen = MakePowersOfTen();

// Without a division a digit: a quantity is laid out this way a million times a report. The bit
// width gives the count less one, or the count itself; one comparison tells which. Zero counts
// as one digit, as 1 does.
int DigitCount(uint64_t n) {
    n |= 1;
    int below = (std::bit_width(n) * 1233) >> 12;  // 1233 / 4096 is just below log10(2)
    return below + (n >= kPowersOfTen[static_cast<std::size_t>(below)] ? 1 : 0);
}

// LayOutExtraDecimals below for a plain picture with a point, wherever FastScaled gives the
// number with the decimals shown: the places the general path erases are worked out first and
// the number is written once, in the picture's own width. False (nothing written) elsewhere, and
// where the general path decides: a number too wide, or one that a rounding carry makes wider.
bool LayOutPlainExtraDecimals(tLaidOut& result, tPictureShape shape, std::size_t trailingSign, double x) {
    uint64_t n = 0;
    if (!shape.PlainNumber || shape.Decimals < 3 || !FastScaled(std::fabs(x), shape.Decimals, n)) return false;
    bool negative = x < 0;
    int sign = negative && trailingSign == 0 ? 1 : 0;
    int integers = static_cast<int>(result.Length - trailingSign) - shape.Decimals - 1;
    char point = result.Text[integers];
    // Trailing zeros of the two more decimals go; each one left takes a leading blank of the
    // number. Where the blanks are too few, the number is rounded to the decimals that fit.
    int kept = n % 100 == 0 ? 0 : n % 10 == 0 ? 1 : 2;
    int used = std::max(1, DigitCount(n) - shape.Decimals) + sign;
    if (used > integers) return false;
    int front = std::min(kept, integers - used);
    int dropped = 2 - front;
    if (front < kept) {
        if (!FastScaled(std::fabs(x), shape.Decimals - dropped, n)) return false;
        if (std::max(1, DigitCount(n) - (shape.Decimals - dropped)) + sign > integers - front) return false;
    } else {
        n = dropped == 2 ? n / 100 : dropped == 1 ? n / 10 : n;  // divisions by constants: no divide
    }
    result.Length -= 2;
    result.Text[integers - front] = point;
    tPictureShape shown = shape;
    shown.Decimals -= dropped;
    shown.SignAt = trailingSign > 0 ? static_cast<int>(result.Length) - 1 : -1;
    result.PutPlainNumber(n, negative, shown);
    // Only a number shown as zeros can hold a zero field.
    if (n == 0) BlankZeroFields(result);
    return true;
}

// FormatPicX on the picture with its two more places: the two show where they are not zero and
// the number leaves blanks for them; where it leaves fewer, the number is rounded to the
// decimals that find room. False when the number does not fit the caller's picture.
bool LayOutExtraDecimals(tLaidOut& result, tPictureShape shape, std::size_t trailingSign, double x) {
    if (LayOutPlainExtraDecimals(result, shape, trailingSign, x)) return true;
    const tNumberPicture::tRoom wider = result.Room();
    if (!result.FillReal(x, shape)) return false;
    auto lastDigitAt = [&] { return result.Length - trailingSign - 1; };
    int kept = 2;
    for (int k = 0; k < 2 && result.Length > trailingSign && result.Text[lastDigitAt()] == '0'; ++k) {
        result.Erase(lastDigitAt());
        --kept;
    }
    int blanks = static_cast<int>(std::min(result.View().find_first_not_of(' '), result.Length));
    for (int shown = std::min(kept, blanks);; --shown) {
        if (shown < kept) {
            // The picture with the places that find room, the number rounded to them.
            std::memcpy(result.Text, wider.Text, kPictureRoom);
            result.Length = wider.Length;
            for (int k = shown; k < 2; ++k) result.Erase(lastDigitAt());
            bool fits = result.FillReal(x, ScanPicture(result.View()));
            if (shown == 0 && !fits) return false;
            // A carry can take a blank the decimals counted on.
            if (!fits || result.View().substr(0, static_cast<std::size_t>(shown)).find_first_not_of(' ') != std::string_view::npos)
                continue;
        }
        for (int k = 0; k < shown; ++k) result.Erase(0);
        break;
    }
    BlankZeroFields(result);
    return true;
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
    return std::any_of(s.begin(), s.end(), [](char c) { return c != ' ' && !TextFormatIsDigit(c); });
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
    decimals = std::max(decimals, 0);
    std::string room(static_cast<std::size_t>(kLongestInteger + decimals), ' ');
    std::string text = NumberText(MagnitudeDigits(x, decimals, room.data()), decimals, std::signbit(x) && x != 0);
    return RightAlign(std::move(text), std::min(width, kMaxFixed)).substr(0, kMaxFixed);
}

std::string FormatPic(std::string_view picture, double x) {
    char room[kPictureRoom];
    tLaidOut pic(room, picture);
    tPictureShape shape = ScanPicture(pic.View());
    if (!LayOutPlain(pic, shape, x)) return WholeReal(picture.substr(0, kMaxPicture), shape, x);
    return pic.String();
}

std::string FormatPicD(std::string_view picture, double x) { return FormatPic(picture, x); }

bool HoldsWholeNumber(std::string_view line) { return gWholeNumbers.FoundIn(line); }

std::string FormatPicC(std::string_view picture, Currency c) {
    char room[kPictureRoom];
    tLaidOut pic(room, picture);
    tPictureShape shape = ScanPicture(pic.View());
    if (!LayOutAmount(pic, shape, c)) return WholeAmount(picture.substr(0, kMaxPicture), shape, c);
    return pic.String();
}

std::string FormatPicZ(std::string_view picture, double x) {
    char room[kPictureRoom];
    tLaidOut pic(room, picture);
    tPictureShape shape = ScanPicture(pic.View());
    if (!pic.FillReal(x, shape)) return WholeReal(picture.substr(0, kMaxPicture), shape, x);
    return pic.String();
}

std::string FormatPicX(std::string_view picture, double x) {
    char room[kPictureRoom];
    tLaidOut result(room, picture);
    std::size_t trailingSign = WidenForExtraDecimals(result);
    // Too wide with the two more places: as the picture alone lays it out (whole, when too wide).
    if (!LayOutExtraDecimals(result, ScanPicture(result.View()), trailingSign, x)) return FormatPicZ(picture, x);
    return result.String();
}

tNumberPicture::tNumberPicture(std::string_view picture) {
    char plainRoom[kPictureRoom], widerRoom[kPictureRoom];
    tLaidOut plain(plainRoom, picture), wider(widerRoom, picture);
    TrailingSign = WidenForExtraDecimals(wider);
    Plain = plain.Room();
    Wider = wider.Room();
    Shape = ScanPicture(plain.View());
    WiderShape = ScanPicture(wider.View());
}

std::string tNumberPicture::Whole(double x) const { return WholeReal({Plain.Text, Plain.Length}, Shape, x); }

void tNumberPicture::Append(std::string& out, double x) const {
    char room[kPictureRoom];
    tLaidOut pic(room, Plain);
    if (!LayOutPlain(pic, Shape, x)) {
        out.append(Whole(x));
        return;
    }
    out.append(pic.Text, pic.Length);
}

void tNumberPicture::AppendZ(std::string& out, double x) const {
    char room[kPictureRoom];
    tLaidOut pic(room, Plain);
    if (!pic.FillReal(x, Shape)) {
        out.append(Whole(x));
        return;
    }
    out.append(pic.Text, pic.Length);
}

void tNumberPicture::AppendX(std::string& out, double x) const {
    char room[kPictureRoom];
    tLaidOut pic(room, Wider);
    if (!LayOutExtraDecimals(pic, WiderShape, TrailingSign, x)) return AppendZ(out, x);
    out.append(pic.Text, pic.Length);
}

// A number that does not fit goes in whole after the text laid out in the room's slack.
void tNumberPicture::Append(tLineRoom& out, double x) const {
    tLaidOut pic(out.End(), Plain);
    if (!LayOutPlain(pic, Shape, x)) return out.Add(Whole(x));
    out.Keep(pic.Length);
}

void tNumberPicture::AppendZ(tLineRoom& out, double x) const {
    tLaidOut pic(out.End(), Plain);
    if (!pic.FillReal(x, Shape)) return out.Add(Whole(x));
    out.Keep(pic.Length);
}

void tNumberPicture::AppendX(tLineRoom& out, double x) const {
    tLaidOut pic(out.End(), Wider);
    if (!LayOutExtraDecimals(pic, WiderShape, TrailingSign, x)) return AppendZ(out, x);
    out.Keep(pic.Length);
}

void tNumberPicture::Append(tLineRoom& out, Currency c) const {
    uint64_t n = 0;
    if (!Shape.PlainNumber || !FastScaledAmount(c, Shape.Decimals, n)) return Append(out, c.ToDouble());
    tLaidOut pic(out.End(), Plain);
    // A plain picture ends without "@": below a millionth, that is at zero, it is blank.
    if (c.Raw == 0) {
        std::memset(pic.Text, ' ', pic.Length);
    } else {
        if (!pic.PutPlainNumber(n, c.Raw < 0, Shape)) return out.Add(Whole(c.ToDouble()));
        if (n == 0) pic.BlankFirst(" 0.00-");
    }
    out.Keep(pic.Length);
}

void tNumberPicture::AppendZ(tLineRoom& out, Currency c) const {
    uint64_t n = 0;
    if (!Shape.PlainNumber || !FastScaledAmount(c, Shape.Decimals, n)) return AppendZ(out, c.ToDouble());
    tLaidOut pic(out.End(), Plain);
    if (!pic.PutPlainNumber(n, c.Raw < 0, Shape)) return out.Add(Whole(c.ToDouble()));
    out.Keep(pic.Length);
}

void tNumberPicture::AppendC(std::string& out, Currency c) const {
    char room[kPictureRoom];
    tLaidOut pic(room, Plain);
    if (!LayOutAmount(pic, Shape, c)) {
        out.append(WholeAmount({Plain.Text, Plain.Length}, Shape, c));
        return;
    }
    out.append(pic.Text, pic.Length);
}

std::string PlainNumber(std::string_view shown) {
    std::string number;
    bool negative = false;
    for (char c : shown) {
        if (c == '-') negative = true;
        else if (c != ' ') number += c;
    }
    if (negative && !number.empty()) number.insert(0, 1, '-');
    return number;
}

std::string SpreadsheetNumber(std::string_view shown) {
    std::string number = PlainNumber(shown);
    if (std::size_t point = number.find('.'); point != std::string::npos) number[point] = ',';
    return number;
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
    return prefix + FormatPic("@@@@", (StrToInt0(digits) + 1) % 10000);
}
