#pragma once
// Tolerant readers for every number the user types or an import file holds, and the rounding
// of amounts. The readers never fail: what is not a number reads as 0. Amounts are rounded
// through the same pictures that print them, so a rounded amount is exactly what a report shows.
#include <cstdint>
#include <string_view>

#include "runtime/codecs.h"

// The integer part of a number in free text: a "-" anywhere makes it negative, a "+" positive,
// the last of them winning; any character other than blanks, digits, ".", ",", "+" and "-"
// gives 0 ("x-5" is -5, "5x" is 0). Only the first group of digits counts ("1 234" is 1).
// Values beyond the 32-bit range saturate.
int32_t StrToInt0(std::string_view s);

// A decimal number in free text; blanks, letters and "+" are skipped, "," is a point, a "-"
// anywhere makes it negative ("12 000,25 Kč" is 12000.25). With a second decimal point the
// number ends before it ("1.234.567,89" is 1.234).
double StrToReal(std::string_view s);

// As StrToReal, exact to four decimals: the fifth decimal rounds the fourth, later ones are
// ignored; points after the first are skipped ("1.2.3" is 1.23).
Currency StrToCurr0(std::string_view s);

// Half away from zero on the decimal value, as the printing pictures round (magnitudes below
// 0.001 give 0). No integer digit is lost, however many there are.
Currency RoundCurr0(Currency c);
Currency RoundCurr2(Currency c);
Currency RoundCurr3(Currency c);
Currency RoundCurr4(Currency c);
// Up in magnitude to the next tenth whenever 0.001 or more is left over (1.001 gives 1.1).
Currency RoundCurr1(Currency c);

// A quantity computed through doubles (a product, a sum) at the three decimals of the quantity
// fields, halves away from zero: it is stored and compared as a typed quantity would be, so that
// a requirement of 30 is no 29.9999998 and a shortage of nothing no 0.0000001. Magnitudes past the
// amounts' range stay as they are.
double RoundQuantity(double x);

bool IsNonZero(double x);  // |x| >= 0.00009: the program's test for a present amount
// Whether a number read from a file fits the program's figures: fewer than 13 integer places, as
// the pictures that print and round amounts hold. A larger one (a field of nines, a misplaced
// column) would lose digits, or could not be stored as a Real6 or rounded as a Currency at all:
// an import refuses its line instead.
bool FitsFigures(double x);
// Whether the third (fourth) decimal of x rounded to three (four) decimals is not 0; a value
// below 0.000001 counts as having it, so callers keep the longer rounding, which leaves 0 alone.
bool HasThirdDecimal(double x);
bool HasFourthDecimal(double x);
