#include "runtime/import_reading.h"

#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"

#include <charconv>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr char kNoBreakSpace = '\xA0';  // code page 1250
const std::string kCrowns = "K\xE8";    // "Kč" in code page 1250

bool IsImportDigit(char c) { return c >= '0' && c <= '9'; }
bool IsImportBlank(char c) { return c == ' ' || c == kNoBreakSpace || c == '\t'; }

// The length of the UTF-8 sequence that the byte starts, 0 for a byte no sequence starts with.
std::size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// The character at text[at] and its length; 0 as length for a broken sequence (an overlong
// form or a surrogate included), and 0 with cut set for a sequence that text ends inside.
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length, bool& cut) {
    auto c = static_cast<unsigned char>(text[at]);
    cut = false;
    length = SequenceLength(c);
    if (length <= 1) return c;
    char32_t code = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            cut = true;
            length = 0;
            return 0;
        }
        auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) length = 0;
    return code;
}

std::string_view TrimImportBlanks(std::string_view text) {
    while (!text.empty() && IsImportBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsImportBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Takes a sign from the front.
void TakeSign(std::string_view& text, bool& negative) {
    negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text = TrimImportBlanks(text.substr(1));
}

// The integer digits of a figure whose decimal point (if any) is point: digits alone, or groups
// parted by one separator each (a blank, or the punctuation that is not the point), three digits
// in every group after the first and no 0 leading the first: nobody parts thousands after a 0.
bool IntegerDigits(std::string_view text, char point, std::string& digits) {
    int group = 0;
    bool parted = false;
    for (char c : text) {
        if (IsImportDigit(c)) {
            digits += c;
            ++group;
            continue;
        }
        bool separator = IsImportBlank(c) || ((c == '.' || c == ',') && c != point);
        if (!separator || group == 0 || (parted && group != 3) || (!parted && group > 3)) return false;
        if (!parted && digits.front() == '0') return false;
        parted = true;
        group = 0;
    }
    return !parted || group == 3;
}

// A figure's text without its blanks, "Kč" and sign; false when it is wider than width.
bool FigureCore(std::string_view& text, std::size_t width, bool& negative) {
    while (!text.empty() && IsImportBlank(text.back())) text.remove_suffix(1);
    if (width != 0 && text.size() > width) return false;
    text = TrimImportBlanks(text);
    if (text.size() >= kCrowns.size() && text.substr(text.size() - kCrowns.size()) == kCrowns)
        text = TrimImportBlanks(text.substr(0, text.size() - kCrowns.size()));
    TakeSign(text, negative);
    return true;
}

// The figure's core read with point ("," or ".") as its decimal point: at most one of it, the
// other punctuation parting thousands only.
std::optional<double> ReadWithPoint(std::string_view text, char point) {
    if (text.empty()) return 0.0;
    std::size_t at = text.find(point);
    if (at != std::string_view::npos && text.find(point, at + 1) != std::string_view::npos) return std::nullopt;
    std::string_view fraction = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
    std::string number;
    if (!IntegerDigits(text.substr(0, at), point, number)) return std::nullopt;
    for (char c : fraction)
        if (!IsImportDigit(c)) return std::nullopt;
    if (number.empty() && fraction.empty()) return std::nullopt;
    number = (number.empty() ? "0" : number) + "." + std::string(fraction) + "0";
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (!FitsFigures(value)) return std::nullopt;
    return value;
}

// What a figure's core says of the decimal point: read with "," and with ".".
struct tBothReadings {
    std::optional<double> Comma, Point;
    // The one point it reads with, 0 when it reads with both or neither.
    char Shows() const { return Comma.has_value() == Point.has_value() ? 0 : Comma ? ',' : '.'; }
};

tBothReadings ReadBothWays(std::string_view core) { return {ReadWithPoint(core, ','), ReadWithPoint(core, '.')}; }

std::optional<double> Signed(std::optional<double> value, bool negative) {
    if (value && negative) *value = -*value;
    return value;
}

// A figure that reads both ways read alone: its lone "," or "." is the decimal point.
char AlonePointOf(std::string_view core) { return core.find(',') != std::string_view::npos ? ',' : '.'; }

std::string PointName(char point) { return point == ',' ? "desetinná čárka"_cp : "desetinná tečka"_cp; }

}  // namespace

std::string UnclosedQuotesText() { return "neukončené uvozovky"_cp; }
std::string UnreadableCharText() { return "znak mimo kódovou stránku 1250"_cp; }
std::string BadDateText() { return "chybné datum"_cp; }

bool StartsWithUtf8Mark(std::string_view head) { return head.substr(0, kUtf8Mark.size()) == kUtf8Mark; }

void tUtf8Judge::Feed(std::string_view bytes) {
    if (Utf8) return;
    if (Head.size() < kUtf8Mark.size()) {
        Head.append(bytes.substr(0, kUtf8Mark.size() - Head.size()));
        Utf8 = Head == kUtf8Mark;
    }
    if (!Cut.empty()) {
        std::string joined = std::move(Cut) + std::string(bytes);
        Cut.clear();
        return Scan(joined);
    }
    Scan(bytes);
}

void tUtf8Judge::Scan(std::string_view text) {
    for (std::size_t at = 0; at < text.size() && !Utf8; ++at) {
        if (static_cast<unsigned char>(text[at]) < 0x80) continue;
        std::size_t length = 0;
        bool cut = false;
        char32_t code = DecodeAt(text, at, length, cut);
        if (cut) {
            Cut = std::string(text.substr(at));
            return;
        }
        if (length == 0) continue;
        // C1 controls are no text: they pair by chance as readily as anything else.
        Utf8 = code >= 0xA0 && UnicodeToCp1250(code) >= 0;
        at += length - 1;
    }
}

bool LooksUtf8(std::string_view bytes) {
    tUtf8Judge judge;
    judge.Feed(bytes);
    return judge.IsUtf8();
}

bool Utf8LineToCp1250(std::string& line) {
    std::string converted;
    converted.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 0;
        bool cut = false;
        char32_t code = DecodeAt(line, at, length, cut);
        int byte = length == 0 ? -1 : UnicodeToCp1250(code);
        if (byte < 0) return false;
        converted += static_cast<char>(byte);
        at += length;
    }
    line = std::move(converted);
    return true;
}

std::vector<std::string> SplitImportLines(std::string_view bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = bytes.size();
        lines.emplace_back(bytes.substr(at, end - at));
        at = end + 1;
        if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++at;
    }
    return lines;
}

tImportLines ReadImportLines(std::string_view bytes) {
    tImportLines result;
    result.Utf8 = LooksUtf8(bytes);
    if (StartsWithUtf8Mark(bytes)) bytes.remove_prefix(kUtf8Mark.size());
    result.Lines = SplitImportLines(bytes);
    for (std::size_t n = 0; result.Utf8 && n < result.Lines.size(); ++n)
        if (!Utf8LineToCp1250(result.Lines[n]) && result.BadLine == 0) result.BadLine = static_cast<int>(n) + 1;
    return result;
}

bool SplitCsvLine(std::string_view line, char separator, std::vector<std::string>& fields) {
    fields.clear();
    std::size_t at = 0;
    for (;;) {
        std::string& field = fields.emplace_back();
        if (at < line.size() && line[at] == '"') {
            for (++at;; ++at) {
                if (at >= line.size()) return false;
                if (line[at] != '"') {
                    field += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    field += '"';
                    ++at;
                } else {
                    ++at;
                    break;
                }
            }
        }
        std::size_t end = line.find(separator, at);
        if (end == std::string_view::npos) end = line.size();
        field.append(line.substr(at, end - at));
        if (end == line.size()) return true;
        at = end + 1;
    }
}

std::optional<double> ReadImportFigure(std::string_view text, std::size_t width) {
    bool negative = false;
    if (!FigureCore(text, width, negative)) return std::nullopt;
    tBothReadings read = ReadBothWays(text);
    char point = read.Shows() ? read.Shows() : AlonePointOf(text);
    return Signed(point == ',' ? read.Comma : read.Point, negative);
}

void tFileFigures::Show(char point, int line) {
    if (Point != 0) return;
    Point = point;
    ShownAt = line;
    WrongBefore = (Point == ',' && AlonePoint) || (Point == '.' && AloneComma);
}

std::optional<double> tFileFigures::Read(std::string_view text, int line, std::size_t width) {
    Fault.clear();
    bool negative = false;
    if (!FigureCore(text, width, negative)) return std::nullopt;
    tBothReadings read = ReadBothWays(text);
    char shows = read.Shows();
    if (shows != 0) Show(shows, line);
    if (Point != 0) {
        if (shows != 0 && shows != Point)
            Fault = PointName(shows) + ", na řádku "_cp + std::to_string(ShownAt) + " " + PointName(Point);
        return Signed(Point == ',' ? read.Comma : read.Point, negative);
    }
    if (!read.Comma || !read.Point) return std::nullopt;  // no figure either way
    if (*read.Comma == *read.Point) return Signed(read.Comma, negative);
    char alone = AlonePointOf(text);
    (alone == ',' ? AloneComma : AlonePoint) = true;
    return Signed(alone == ',' ? read.Comma : read.Point, negative);
}

void tFileFigures::Again() {
    AloneComma = AlonePoint = WrongBefore = false;
    Fault.clear();
}

std::optional<std::string> ReadImportDate(std::string_view text) {
    std::string_view trimmed = TrimImportBlanks(text);
    if (trimmed.empty()) return std::string();
    if (trimmed.find_first_not_of("0.-/ ") == std::string_view::npos) return std::nullopt;  // a zero date
    std::string date = ParseDate(trimmed);
    if (date.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return date;
}
