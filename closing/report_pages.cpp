/*
 * Counts the lines of a closing report and breaks its pages, and builds the small pieces of text
 * such reports share. Line and Lines both go through NewPageIfFull before they print, so Page and
 * LineCount stay true only while body lines take this way. The warehouse header prints through the
 * same pages and may itself start one.
 */
#include "closing/report_pages.h"

#include "closing/warehouse_names.h"
#include "framework/warehouse_state.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "runtime/number_picture.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/stock_item.h"

#include <algorithm>
#include <utility>

tReportPages::tReportPages(std::size_t width, int headingLines, std::function<void()> heading)
    : Width(width), HeadingLines(headingLines), Heading(std::move(heading)) {}

std::string tReportPages::Cut(const std::string& line) const {
    std::string room;
    return std::string(FitReportLine(line, Width, room));
}

void tReportPages::NewPageIfFull() {
    // Page 0 forces the first heading. The test runs before a line is counted, so with gPageLines
    // 60 and 8 heading lines a page takes 53 lines, at counts 8 to 60.
    if (Page != 0 && LineCount <= gPageLines) return;
    ++Page;
    PrintLine("\f");
    // The heading must print with PrintLine: Line would come back here while LineCount is still
    // over the limit and recurse.
    Heading();
    LineCount = HeadingLines;
}

void tReportPages::Line(std::string_view line) {
    NewPageIfFull();
    std::string room;
    PrintLine(FitReportLine(line, Width, room));
    ++LineCount;
}

void tReportPages::Lines(tReportBlock& block) {
    std::size_t count = block.Lines();
    for (std::size_t from = 0; from < count;) {
        NewPageIfFull();
        // A page always takes a line after its heading, even one that leaves no room for it.
        std::size_t room = LineCount < gPageLines ? static_cast<std::size_t>(gPageLines - LineCount) + 1 : 1;
        // The same limit as for single lines: at count 8 of 60 there is room for 53, at count 60
        // for one.
        std::size_t to = from + std::min(room, count - from);
        PrintBlockLines(block, from, to);
        LineCount += static_cast<int>(to - from);
        from = to;
    }
}

void PrintWarehouseHeader(tReportPages& pages, const std::string& warehouse, std::string& account) {
    LookupWarehouseName(warehouse);
    // A name that begins with a blank counts as not found.
    account = gWarehouseName[0] != ' ' ? gWarehouseAccount : "??????";
    pages.Line("");
    pages.Line("Sklad: " + warehouse + "   Účet: "_cp + account + "   " + gWarehouseName);
    pages.Line("");
}

std::string PastClosingPriceLabel(const std::string& closing) {
    tWarehouseState state{};
    tRecFile f;
    OpenRecFile(f, "sk02." + closing, "i", sizeof state);
    if (f.IsOpen() && !RecEof(f)) ReadRec(f, &state);
    bool fixed = f.IsOpen() && state.Valuation.Get() == " ";
    return fixed ? "Sklad" : " Prům"_cp;
}

void AddItemNames(tLineRoom& text, const std::string& itemNo, const tStockItem& item) {
    text.Add(BlankLeadingZeros(itemNo));
    text.Add(' ');
    AddCounted(text, item.Name1);
    text.Add(' ');
    AddCounted(text, item.Nomenclature);
    text.Add(' ');
}

namespace {

constexpr char kThirtyBlanks[] = "                              ";
// Thirty blanks and the terminating zero; a miscounted literal would let blank names print a line.
static_assert(sizeof kThirtyBlanks == 31);

}  // namespace

bool SecondNameLine(tLineRoom& text, const tStockItem& item) {
    // Only a name of thirty blanks counts as none: an empty one still gives its line.
    if (Counted(item.Name2) == std::string_view(kThirtyBlanks)) return false;
    text.Clear();
    text.AddBlanks(10);
    AddCounted(text, item.Name2);
    return true;
}
