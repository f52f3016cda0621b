#pragma once
// The small text library behind every window, report, file writer and import: blank and fill
// texts, trimming and aligning, Czech upper case, and the number pictures through which every
// quantity, price and amount is shown and printed.
//
// Texts are code page 1250, one byte a character; a blank is the space character only. All
// routines are pure functions.
//
// A picture lays out a number: "#" a digit place that becomes a blank when no digit fills it,
// "@" one that becomes "0", the first "." or "," the decimal point (kept in the output), the
// last "-" the sign place, anything else a literal. Pictures are used up to their 80th
// character. A number never loses a digit or its sign: one that does not fit comes out whole and
// longer than its picture, after a blank that keeps it apart from what stands before it, its
// integer digits without groups, a sign without a place in front ("###" of 1234 is " 1234",
// "### ###" of 1234567 is " 1234567", "@@" of -5 is " -05"). A caller whose place is fixed (a
// column, a field of a file) tells a number too wide by the length of the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/codecs.h"

std::string Spaces(int n);                 // n blanks, at most 255
std::string FillStr(int n, char ch);       // n copies of ch, at most 255; n <= 0 gives ""
std::string TrimRightBlanks(std::string_view s);
std::string TrimLeftBlanks(std::string_view s);
std::string RemoveSpaces(std::string_view s);
std::string ZerosToSpaces(std::string_view s);  // the leading run of "0" becomes blanks
// The name the reports print item numbers and job orders by.
inline std::string BlankLeadingZeros(std::string_view s) { return ZerosToSpaces(s); }

// Only a-z and áéíúýóěřščž are raised; ů, ň, ť, ď and every other byte stay as they are.
std::string UpperCz(std::string_view s);

// side "L"/"l": s without leading blanks, filled on the right with pad and cut to width;
// side "P"/"p": s without trailing blanks, filled on the left with pad, its last width
// characters; any other side gives "". pad must not be empty.
std::string PadStr(std::string_view s, std::string_view side, std::string_view pad, int width);

bool HasNonDigit(std::string_view s);  // a character other than a blank or a digit
// "*" in the pattern matches any one character; texts of different lengths never match.
bool MatchWildcard(std::string_view s, std::string_view pattern);

// n right-aligned with blanks in width characters (at most 40); a wider number is not cut.
std::string IntToStrW(int64_t n, int width);
// x with the given decimals, right-aligned in width, rounded as pictures round; at most 40.
std::string FixedStr(double x, int width, int decimals);

// A real by a picture; a magnitude below 0.000001 gives blanks unless the picture ends with
// "@". Rounding is half away from zero on the value's decimal expansion to 18 significant
// digits, so a stored 2.675 (just below the half) prints as 2.67.
std::string FormatPic(std::string_view picture, double x);
std::string FormatPicD(std::string_view picture, double x);
// An amount by a picture, exactly on its decimal value; below 0.001 gives blanks unless the
// picture ends with "@".
std::string FormatPicC(std::string_view picture, Currency c);
// Whether the line holds one of the last numbers this thread laid out whole, wider than their
// pictures. Code that cuts lines to a fixed width learns so that a number of the line grew, and
// that the line is to be fitted rather than cut; the line is judged by its own text, whatever
// lines were printed between its numbers' layout and its own printing.
bool HoldsWholeNumber(std::string_view line);
// As FormatPic, but zero is printed like any other number and a negative zero is kept.
std::string FormatPicZ(std::string_view picture, double x);
// As FormatPic with up to two more decimals, shown only when not zero, in the same width
// (for pictures with a decimal point); where the number leaves room for fewer of them, it is
// rounded to the decimals that find room.
std::string FormatPicX(std::string_view picture, double x);

// A number as a picture laid it out ("  1 234.50-") in the form other programs read numbers
// in: the minus in front and no blanks, so no thousands groups either ("-1234.50"); a number
// shown as blanks gives "".
std::string PlainNumber(std::string_view shown);
// The same with the decimal point as a comma, as the spreadsheets read it ("-1234,50").
std::string SpreadsheetNumber(std::string_view shown);

// The value written after key in a free text ("ICO : 123;..."), up to sep (";" when empty),
// without leading blanks. The key is found in Czech upper case, also inside longer words, and
// the value comes back upper-cased. The Cased form compares and returns the text as written.
std::string ExtractKeyValue(std::string_view key, std::string_view text, std::string_view sep);
std::string ExtractKeyValueCased(std::string_view key, std::string_view text, std::string_view sep);

// "PR0041" gives "PR0042"; the four digits wrap from 9999 to 0000.
std::string NextDocNumber(std::string_view s);
