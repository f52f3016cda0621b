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

// The character at text[at] and its length; 0 as length for a broken sequence (one cut at the
// end of text counts when cutOk).
char32_t DecodeAt(std::string_view text, std::size_t at, std::size_t& length, bool cutOk) {
    auto c = static_cast<unsigned char>(text[at]);
    length = SequenceLength(c);
    if (length <= 1) return c;
    char32_t code = c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            if (!cutOk) length = 0;
            return 0;
        }
        auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            length = 0;
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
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

// The decimal point of a figure: the last "," or "." when the other one comes only before it or
// when it stands alone; npos when there is none (a repeated one parts thousands).
std::size_t DecimalPoint(std::string_view text) {
    std::size_t last = text.find_last_of(",.");
    if (last == std::string_view::npos) return last;
    char point = text[last];
    if (text.find(point) != last) return std::string_view::npos;  // "1.234.567"
    return last;
}

// The integer digits of a figure: digits alone, or groups parted by one separator each (a blank,
// or the punctuation that is not the decimal point), three digits in every group after the first.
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
        parted = true;
        group = 0;
    }
    return !parted || group == 3;
}

}  // namespace

std::string UnclosedQuotesText() { return "neukončené uvozovky"_cp; }
std::string UnreadableCharText() { return "znak mimo kódovou stránku 1250"_cp; }
std::string BadDateText() { return "chybné datum"_cp; }

bool StartsWithUtf8Mark(std::string_view head) { return head.substr(0, kUtf8Mark.size()) == kUtf8Mark; }

bool LooksUtf8(std::string_view head) {
    if (StartsWithUtf8Mark(head)) return true;
    bool beyondAscii = false;
    for (std::size_t at = 0; at < head.size();) {
        std::size_t length = 0;
        DecodeAt(head, at, length, true);
        if (length == 0) return false;
        beyondAscii = beyondAscii || length > 1;
        at += length;
    }
    return beyondAscii;
}

bool Utf8LineToCp1250(std::string& line) {
    std::string converted;
    converted.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        std::size_t length = 0;
        char32_t code = DecodeAt(line, at, length, false);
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
    bool utf8 = LooksUtf8(bytes);
    if (StartsWithUtf8Mark(bytes)) bytes.remove_prefix(kUtf8Mark.size());
    result.Lines = SplitImportLines(bytes);
    for (std::size_t n = 0; utf8 && n < result.Lines.size(); ++n)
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
    while (!text.empty() && IsImportBlank(text.back())) text.remove_suffix(1);
    if (width != 0 && text.size() > width) return std::nullopt;
    text = TrimImportBlanks(text);
    if (text.size() >= kCrowns.size() && text.substr(text.size() - kCrowns.size()) == kCrowns)
        text = TrimImportBlanks(text.substr(0, text.size() - kCrowns.size()));
    bool negative = false;
    TakeSign(text, negative);
    if (text.empty()) return 0.0;
    std::size_t point = DecimalPoint(text);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    std::string number;
    if (!IntegerDigits(text.substr(0, point), point == std::string_view::npos ? '\0' : text[point], number)) return std::nullopt;
    for (char c : fraction)
        if (!IsImportDigit(c)) return std::nullopt;
    if (number.empty() && fraction.empty()) return std::nullopt;
    number = (number.empty() ? "0" : number) + "." + std::string(fraction) + "0";
    double value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    if (!FitsFigures(value)) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::string> ReadImportDate(std::string_view text) {
    std::string_view trimmed = TrimImportBlanks(text);
    if (trimmed.empty()) return std::string();
    if (trimmed.find_first_not_of("0.-/ ") == std::string_view::npos) return std::nullopt;  // a zero date
    std::string date = ParseDate(trimmed);
    if (date.find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return date;
}
