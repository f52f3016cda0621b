#pragma once
// What the production listings share: the tests of the files a listing needs before it opens
// anything, and the answers of the plan and product questions.
#include "runtime/codecs.h"

#include <string>

// A counted string of a record as the listings print it: blank-padded to its capacity.
template <std::size_t N>
std::string PaddedField(const CStr<N>& text) {
    std::string value = text.Get();
    value.resize(N, ' ');
    return value;
}

// False after "Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek" when sk03.dta
// is missing.
bool StockItemsPresent();
// False after the message when the data file is missing or empty.
bool FileHoldsRecords(const char* file, const std::string& message);
// A page heading line of width characters: head (the firm name, the title and their blanks) cut
// so that tail (the date and "L:" with the page number) follows it whole.
std::string HeadingLine(const std::string& head, const std::string& tail, std::size_t width);
// The answer without its blanks, filled with "0" on the left to width and upper-cased: a short
// number typed finds the stored one, which is zero-filled.
std::string ZeroFilledAnswer(const std::string& answer, int width);

// A plan's quantity times its count in a composite plan (1 for a plan of its own), to the
// thousandth. The quantity is taken as the plan holds it, to the thousandth, before it is
// multiplied: the binary rest of a stored real, times a count of thousands, reaches the digits
// a listing prints.
double PlannedQuantity(double quantity, double count);

class tPairReader;
// Whether the header's rows lie inside the row file; a header whose rows do not is skipped by
// the listings, and the protocol names it.
bool RowsReadable(const tPairReader& pair, const void* header);
