/*
 * Handles the values typed into criteria rows and tests record fields against them. Values live as
 * counted strings inside raw row records, at the offsets the column descriptions give.
 * CompactCriteria has to come before ColumnValues, which stops at the first default, and it also
 * puts text values into the form MatchesText compares with. The remaining functions shape or ask
 * single answers of the criteria dialogs.
 */
#include "stockreports/criteria_rows.h"

#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"
#include "runtime/czech_text.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

#include <cstdlib>

namespace {

std::string CriteriaRowsFitted(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

std::string Prepared(std::string_view text) { return UpperCz(StripAccents(text)); }

}  // namespace

std::string DefaultCriterion(const tCriterionColumn& column) {
    return std::string(column.Capacity, column.Kind == tCriterionKind::Wildcard ? '*' : ' ');
}

// A text column is unrestricted when empty or blank. An empty wildcard value is not a default: it
// stands for a blank field, and only asterisks lift the restriction.
bool IsDefaultCriterion(const tCriterionColumn& column, std::string_view value) {
    if (column.Kind == tCriterionKind::Text) return value.find_first_not_of(' ') == std::string_view::npos;
    return !value.empty() && value.find_first_not_of('*') == std::string_view::npos;
}

void SetDefaultCriteria(const std::vector<tCriterionColumn>& columns, std::vector<std::string>& rows) {
    for (std::string& row : rows)
        for (const tCriterionColumn& column : columns)
            PutCountedString(row.data() + column.Offset, column.Capacity, DefaultCriterion(column));
}

// All values of a column are collected before any is written back, and duplicates stay. Rows
// holding default, "A", default, "B" become "A", "B", default, default. Wildcard patterns are
// moved unchanged.
void CompactCriteria(const std::vector<tCriterionColumn>& columns, std::vector<std::string>& rows) {
    for (const tCriterionColumn& column : columns) {
        std::vector<std::string> values;
        for (const std::string& row : rows) {
            std::string value = GetCountedString(row.data() + column.Offset, column.Capacity);
            if (IsDefaultCriterion(column, value)) continue;
            values.push_back(column.Kind == tCriterionKind::Text ? Prepared(value) : value);
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            PutCountedString(rows[r].data() + column.Offset, column.Capacity,
                             r < values.size() ? values[r] : DefaultCriterion(column));
    }
}

bool MatchesWildcard(std::string_view field, std::string_view pattern, std::size_t width) {
    return MatchWildcard(CriteriaRowsFitted(field, width), CriteriaRowsFitted(pattern, width));
}

bool MatchesText(std::string_view field, std::string_view value) {
    std::string text = Prepared(field);
    if (text == value) return true;
    std::string wanted = RemoveSpaces(value);
    // Without the test for an empty text, a blank value would be found in every field. The value
    // "M8" is found in "Sroub M 8", which is searched as "SROUBM8".
    return !wanted.empty() && RemoveSpaces(text).find(wanted) != std::string::npos;
}

std::vector<std::string> ColumnValues(const tCriterionColumn& column, const std::vector<std::string>& rows) {
    std::vector<std::string> values;
    for (const std::string& row : rows) {
        std::string value = GetCountedString(row.data() + column.Offset, column.Capacity);
        if (IsDefaultCriterion(column, value)) break;
        values.push_back(value);
    }
    return values;
}

std::string ZeroFilledCode(std::string_view answer, std::size_t width) {
    std::string code = CriteriaRowsFitted(answer, width);
    // Each pass moves one trailing blank to the front as a zero, and the limit of width passes
    // ends the loop for a blank answer. Blanks in front are kept: " 12" in width 5 becomes "00
    // 12".
    for (std::size_t i = 0; i < width && code.back() == ' '; ++i) {
        code.pop_back();
        code.insert(code.begin(), '0');
    }
    return code;
}

std::string PatternOfThree(std::string_view answer, bool zeroFill) {
    std::string pattern(answer.substr(0, 3));
    pattern.resize(3, '*');
    // The asterisks are filled in first, so with zeroFill "1" still gives "1**"; only blanks typed
    // to the end are shifted, "1  " giving "001".
    return zeroFill ? ZeroFilledCode(pattern, 3) : pattern;
}

tDesignationPart AskDesignationPart(int column) {
    tDesignationPart part;
    for (;;) {
        // The length limit shown comes from the position known before this dialog. Position 4 with
        // length 15 fails, as 16 - 4 = 12, and the next round offers 4 and 12.
        PromptFields(column, 12, NoDialogCallback, "Zadejte rozsah oznančení pro výběr"_cp,
                     {"Zadejte číslo pozice [1 až 15] v označení, od které vytvářet součty"_cp, IntToStrW(part.Position, 2),
                      "Zadejte počet míst [1 až "_cp + IntToStrW(16 - part.Position, 2) + "] v označení, pro vytváření součtů"_cp,
                      IntToStrW(16 - part.Position, 2)});
        part.Position = std::abs(StrToInt0(gAnswers[0]));
        part.Length = std::abs(StrToInt0(gAnswers[1]));
        if (part.Position >= 1 && part.Position <= 15 && part.Length >= 1 && part.Length <= 16 - part.Position) return part;
    }
}
