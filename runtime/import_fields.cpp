/*
 * Checks single fields of an import line and words the refusals in code page 1250. A field that
 * does not fit gives an empty optional, never a shortened value, and the caller picks the message.
 * No state is kept between calls.
 */
#include "runtime/import_fields.h"

#include "platform/codepage.h"
#include "runtime/text_files.h"

#include <algorithm>

namespace {

constexpr std::size_t kItemNumberDigits = 9;

bool IsFieldBlank(char c) { return c == ' ' || c == '\xA0' || c == '\t'; }  // 0xA0: no-break space in 1250

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsFieldBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsFieldBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string WithoutBlanks(std::string_view field) {
    std::string kept;
    for (char c : field)
        if (!IsFieldBlank(c)) kept += c;
    return kept;
}

}  // namespace

std::string MissingFieldsText() { return "chybí pole"_cp; }
std::string BadItemNumberText() { return "chybné číslo položky"_cp; }
std::string BadWarehouseText() { return "chybný sklad"_cp; }
std::string BadQuantityText() { return "chybné množství"_cp; }
std::string BadPriceText() { return "chybná cena"_cp; }

std::string FieldTooLongText(int field, std::size_t width) {
    // Czech counts 2 to 4 in the nominative plural, 5 and more in the genitive.
    const std::string characters = width >= 2 && width <= 4 ? " znaky"_cp : " znaků"_cp;
    return "pole "_cp + std::to_string(field) + " delší než "_cp + std::to_string(width) + characters;
}

std::optional<std::string> ImportItemNumber(std::string_view field) {
    std::string digits = WithoutBlanks(field);
    // Leading zeros count as digits, so "0000000012" is refused. This bound also keeps the padding
    // subtraction below from wrapping around.
    if (digits.empty() || digits.size() > kItemNumberDigits) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (digits.find_first_not_of('0') == std::string::npos) return std::nullopt;
    return std::string(kItemNumberDigits - digits.size(), '0') + digits;
}

// An empty field passes by the same search, which finds nothing but zeros; "0a" does not pass,
// though it is no item number either.
bool NamesNoItem(std::string_view field) { return WithoutBlanks(field).find_first_not_of('0') == std::string::npos; }

std::optional<std::string> FittedText(std::string_view text, std::size_t width) {
    // Only plain spaces are trimmed here: a tab or no-break space at the ends stays and counts
    // towards the width. With width 4, "  ab " gives "ab  ".
    std::size_t first = text.find_first_not_of(' ');
    std::size_t last = text.find_last_not_of(' ');
    std::string kept = first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
    if (kept.size() > width) return std::nullopt;
    kept.resize(width, ' ');
    return kept;
}

bool BlankText(std::string_view text) { return Trimmed(text).empty(); }

bool BlankFields(std::span<const std::string> fields) {
    return std::all_of(fields.begin(), fields.end(), [](const std::string& field) { return BlankText(field); });
}

bool BlankCsvLine(const tFormSoub& csv) {
    // Fields[0] is left out and FieldIndex serves as the count, so it must stay below the size of
    // Fields; at 0 the line counts as blank.
    return BlankFields(std::span(csv.Fields).subspan(1, static_cast<std::size_t>(csv.FieldIndex)));
}

// With hundredths, 0.004 rounded to 0 gives true, while a figure read as 0 gives false.
bool RoundsToNothing(double read, double rounded) { return read != 0 && rounded == 0; }
