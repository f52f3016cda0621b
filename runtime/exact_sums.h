#pragma once
// Report totals kept as exact decimals. A running sum is brought to the ten-thousandth, the finest
// place of the amounts and quantities the files hold, after every addition: it then holds the
// decimal sum of its terms (a double keeps whole ten-thousandths exactly below nine hundred
// billion) and prints that sum's digits, where a binary real, a six-byte one above all, leaves
// noise in the last printed digits of a sum that reaches millions.
#include <cmath>

inline double AtTenThousandths(double x) { return std::round(x * 10000) / 10000; }

// sum + x at the ten-thousandth.
inline double AddedExactly(double sum, double x) { return AtTenThousandths(sum + x); }
