#pragma once
// The paging the closing reports share: before a line, when no page has begun or the page holds
// more than gPageLines lines, a form feed and the report's own page heading; every line fitted to
// the report's width (FitReportLine). And the warehouse header their warehouse groups begin with.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class tLineRoom;
class tReportBlock;
struct tStockItem;

class tReportPages {
public:
    // heading prints the lines after the form feed (Page is already the new page's number); the
    // line count then restarts at headingLines.
    tReportPages(std::size_t width, int headingLines, std::function<void()> heading);
    void Line(std::string_view line);
    // The block's lines, paged as one Line each would be; lines wider than the pages are cut
    // already, by a block of the pages' width or by its filler.
    void Lines(tReportBlock& block);
    std::string Cut(const std::string& line) const;

    int Page = 0;
    int LineCount = 0;

private:
    void NewPageIfFull();

    std::size_t Width;
    int HeadingLines;
    std::function<void()> Heading;
};

// An empty line, "Sklad: " + warehouse + "   Účet: " + account + "   " + name, an empty line.
// The account and name are the cost centre's of the warehouse's code; a warehouse that is no cost
// centre has the account "??????" and a blank name. account is set before the lines are printed,
// as the page heading they may start shows it. The cost-centre list must be open
// (OpenCostCentres).
void PrintWarehouseHeader(tReportPages& pages, const std::string& warehouse, std::string& account);

// The price column's caption of a past closing's report: "Sklad" when its sk02.NNN kept fixed
// prices, " Prům" otherwise (also when the file is missing).
std::string PastClosingPriceLabel(const std::string& closing);

// The start of an item's heading line in the stock cards and the turnover summary: the item's
// number without its leading zeros, its name and its nomenclature, each followed by a blank.
void AddItemNames(tLineRoom& text, const std::string& itemNo, const tStockItem& item);

// The line under an item's heading that shows its second name; false, and text as it was, when
// the second name is blank.
bool SecondNameLine(tLineRoom& text, const tStockItem& item);
