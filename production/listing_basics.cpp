/*
 * Small helpers for the production listings: tests that warn or write to the protocol and return
 * false, and functions that shape a text or round a quantity. They keep no state.
 */
#include "production/listing_basics.h"

#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "production/pair_reader.h"
#include "runtime/protocol.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/text_format.h"

bool StockItemsPresent() {
    if (FileLength(DataPath("sk03.dta")) >= 0) return true;
    ShowWarning("Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek"_cp);
    return false;
}

bool FileHoldsRecords(const char* file, const std::string& message) {
    if (FileLength(DataPath(file)) >= 1) return true;
    ShowWarning(message);
    return false;
}

// A tail longer than width leaves no head at all and is still printed whole. A short head is not
// padded, so callers bring their own blanks.
std::string HeadingLine(const std::string& head, const std::string& tail, std::size_t width) {
    return head.substr(0, width > tail.size() ? width - tail.size() : 0) + tail;
}

// With width 6, "12" becomes "000012" and an empty answer six zeros. A longer answer loses its
// right end first, as the unsigned subtraction below would otherwise wrap.
std::string ZeroFilledAnswer(const std::string& answer, int width) {
    std::string text = TrimLeftBlanks(TrimRightBlanks(answer));
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<std::size_t>(width));
    return UpperCz(std::string(static_cast<std::size_t>(width) - text.size(), '0') + text);
}

bool RowsReadable(const tPairReader& pair, const void* header) {
    if (pair.RowsInside(header)) return true;
    WriteProtocol("Chybná adresa řádků "_cp + PairKey(pair.Pair(), header));
    return false;
}

// 0.1250004 times 3000 would be 375.0012 and print as 375.001; rounded first, it gives 375.000.
double PlannedQuantity(double quantity, double count) { return RoundQuantity(RoundQuantity(quantity) * count); }
