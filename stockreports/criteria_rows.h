#pragma once
// The criteria rows of the selections: a file of rows per user, each row a set of counted-string
// columns. A column narrows the selection by the values typed into it in any row; columns are
// independent, so row boundaries mean nothing to the test. Two kinds of column:
// - wildcard columns hold a pattern as wide as the field, "*" for any character; all "*" is no
//   restriction. The pattern is compared with the record's field together with its trailing
//   blanks, so "12" padded with blanks matches only the field "12" and "12*******" every
//   number beginning with 12;
// - text columns (names, units) hold a text searched for without accents, case and blanks
//   inside the record's field; blanks are no restriction.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class tCriterionKind { Wildcard, Text };

struct tCriterionColumn {
    std::size_t Offset;    // of the counted string in the criteria row
    std::size_t Capacity;  // its declared length
    tCriterionKind Kind;
};

// A column's value that places no restriction.
std::string DefaultCriterion(const tCriterionColumn& column);
bool IsDefaultCriterion(const tCriterionColumn& column, std::string_view value);

// Every row gets each column's default.
void SetDefaultCriteria(const std::vector<tCriterionColumn>& columns, std::vector<std::string>& rows);

// Column by column, the values that restrict move up, in row order, to the top rows; the rows
// below get the default. Text values are stored upper-cased without accents. rows are whole
// criteria records of equal length.
void CompactCriteria(const std::vector<tCriterionColumn>& columns, std::vector<std::string>& rows);

// Pattern against field, both blank-padded to width first: equal, or each pattern character
// "*" or the field's character at its place.
bool MatchesWildcard(std::string_view field, std::string_view pattern, std::size_t width);
// The field upper-cased without accents equals the value, or holds the value with all blanks
// removed somewhere in itself with all blanks removed. The value is stored prepared.
bool MatchesText(std::string_view field, std::string_view value);

// A compacted column's values from the first row down to the first default (at most rows).
std::vector<std::string> ColumnValues(const tCriterionColumn& column, const std::vector<std::string>& rows);

// The answers of the documents' criteria dialogs. A code completed with blanks to its width
// and, while it ends in a blank, shifted right behind a "0": "12" becomes "00012", an empty
// answer all zeros.
std::string ZeroFilledCode(std::string_view answer, std::size_t width);
// A pattern of three: the answer's first three characters, "*" where it is shorter ("1" is
// "1**"); with zeroFill a pattern ending in blanks is then shifted behind zeros like a code.
std::string PatternOfThree(std::string_view answer, bool zeroFill);

// Asks the part of the designation that orders and sums items: a position 1..15 and a length
// 1..16 - position, asked again until both fit; a typed sign is ignored.
struct tDesignationPart {
    int Position = 1;
    int Length = 15;
};
tDesignationPart AskDesignationPart(int column = 15);
