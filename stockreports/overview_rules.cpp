/*
 * Supplies the rules the document overviews share: keys to group by, the text columns of an item
 * line, and the step that narrows the document lines to the selected items. FilterSelectedLines
 * drives the file work: it scans the lines once, looks each item up by warehouse and number, and
 * sends the matches through RevalueAtSalesPrice when asked. The other functions keep no state of
 * their own and work on what they are given or on settings.
 */
#include "stockreports/overview_rules.h"

#include "closing/period_files.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/codecs.h"
#include "runtime/text_format.h"
#include "runtime/number_parse.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"

#include <algorithm>
#include <vector>

// The part is copied straight from the text, read as blanks past its end.
std::string MaskedPart(std::string_view text, std::size_t width, int position, int count) {
    // Starting from all asterisks, only the window is overwritten, clipped to width. For "AB12",
    // width 6, position 3 and count 5, at is 2 and end is 6, giving "**12" and two blanks.
    std::string masked(width, '*');
    std::size_t at = static_cast<std::size_t>(std::max(position, 1) - 1);
    if (at < width) {
        std::size_t end = at + std::min(static_cast<std::size_t>(std::max(count, 0)), width - at);
        for (std::size_t k = at; k < end; ++k) masked[k] = k < text.size() ? text[k] : ' ';
    }
    return masked;
}

std::string JobKey(const std::string& job) {
    std::string key;
    // "12345" gives "51234", while "123" has no fifth character and stays "123".
    if (job.size() >= 5) key.push_back(job[4]);
    key.append(job, 0, 4);
    return key;
}

bool SalesPriceVariantOn() {
    std::string code = UpperCz(InstallationSetting("SalesPriceVariant", "")).substr(0, 5);
    return !code.empty() && UpperCz(GetJobParam("ZAK1")).substr(0, 5) == code;
}

namespace {

constexpr std::size_t kBlock = 512;  // lines written at once

double Rounded(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

}  // namespace

void RevalueAtSalesPrice(tDocumentLine& line, double salesPrice1) {
    double quantity = line.Quantity;
    if (quantity == 0) return;
    double deviation = line.Deviation;
    if (deviation != 0) {
        // Uses the old Amount, so it must run before Amount is replaced below. With quantity 10,
        // amount 90, deviation 10 and sales price 12, the unit price is 10, the deviation becomes
        // 12 and the amount 120.
        double unitPrice = Rounded((double(line.Amount) + deviation) / quantity);
        if (unitPrice != 0) line.Deviation = Rounded(deviation / unitPrice * salesPrice1);
    }
    line.Amount = Rounded(quantity * salesPrice1);
}

bool FilterSelectedLines(bool atSalesPrice) {
    tStockCopy items;
    tRecFile lines, selected;
    OpenRecFile(lines, kDocumentLinesFile, "i", sizeof(tDocumentLine));
    if (!lines.IsOpen() || !items.Open(kItemSelectionFile, "i")) return false;
    OpenRecFile(selected, kSelectedLinesFile, "o", sizeof(tDocumentLine));
    if (!selected.IsOpen()) return false;
    int written = 0;
    std::vector<tDocumentLine> block;
    auto flush = [&] {
        if (!block.empty()) WriteRecs(selected, block.data(), static_cast<int32_t>(block.size()));
        block.clear();
    };
    tDocumentLine line;
    while (!RecEof(lines)) {
        ScanRec(lines, &line);
        int32_t recNo = items.Find(line.Warehouse.Get(), line.ItemNo.Get());
        // Find gives 0 for an item outside the selection; such a line is dropped.
        if (recNo == 0) continue;
        if (atSalesPrice) RevalueAtSalesPrice(line, items.Read(recNo).SalesPrice1);
        block.push_back(line);
        ++written;
        if (block.size() == kBlock) flush();
    }
    // Writes the last, partly filled block: of 1000 kept lines, 512 went out in the loop and 488
    // go here.
    flush();
    CloseRecFile(selected);
    CloseRecFile(lines);
    items.Close();
    if (written == 0) ShowWarning("Podle zadaného výběru nenalezeny záznamy"_cp);
    return written > 0;
}

std::string Fitted(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

std::string ItemColumns(const std::string& itemNo, const tOverviewItem& item) {
    return BlankLeadingZeros(itemNo) + " " + Fitted(item.Name, 20) + " " + Fitted(item.Nomenclature, 9) + " " +
           FormatPic("########.##", item.Price) + "/" + Fitted(item.Unit, 4);
}

void UpdateKindLabel(const tDocumentLine& line, std::string& label) {
    std::string kind = line.MovementKind.Get();
    // An empty kind is read as a blank, so kind[0] is not taken from an empty string and the label
    // stays unchanged.
    switch (kind.empty() ? ' ' : kind[0]) {
    case '1': label = "Příj"_cp; break;
    case '2': label = " Výd"_cp; break;
    case '3': label = "Přec"_cp; break;
    default: break;
    }
}
