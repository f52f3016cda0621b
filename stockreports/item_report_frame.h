#pragma once
// The frame of the reports over an item file (the listings, the stock value and movement
// reports, the count sheets): one pass over the file in its order, a page heading whenever a
// page is full, a group per warehouse with its total, and a grand total. A report is a small
// client: it asks its questions, sets its labels, and fills the hooks below.
//
// Paging: before a line is printed, the heading comes when no page was started or when the page
// holds more than gPageLines lines. The heading starts with a form feed line and ends with an
// empty line, and counts as HeadingCount lines; on page 1 most reports follow it with the line
// of the warehouse whose group is in print (code, account and name of one warehouse) and an
// empty line.
//
// Totals are kept as exact decimals, so a sum prints the digits of its figures' decimal sum.
#include "runtime/codecs.h"
#include "runtime/exact_sums.h"
#include "stock/stock_item.h"

#include <array>
#include <string>
#include <vector>

// ---- Price basis ----

// " Tisk podle": the answer 1..3 (stock prices, sales price 1, sales price 2), 0 after Esc.
// Reports that compare with a sales price offer only the two sales prices (answers 1, 2 then
// stand for bases 2, 3).
int AskPriceBasis(const std::vector<std::string>& entries);
std::vector<std::string> PriceBasisEntries(bool lowerCase);  // the three entries
// The label of the stored price: fixed prices or, at average valuation, the average label.
std::string StockPriceLabel(const std::string& fixed, const std::string& average);
std::string SalesPriceLabel(int basis);  // "1Prod." for basis 2, "2Prod." for basis 3
double SalesPrice(const tStockItem& item, int basis);  // sales price 1 for basis 2, else 2

// An amount rounded to 2, 3 or 4 decimals as a four-decimal fixed-point amount.
double Round2(double x);
// The sales price S without VAT: S itself, or, when the sales prices include VAT
// (gVatRoundDown), S × 100 / (rate + 100) rounded to 4, 3 or 2 decimals as S has them.
double NetSalesPrice(double s, double rate);
// For basis 2 or 3 the item's price becomes the net sales price and its value quantity × price
// rounded to 2 decimals; bases 0 and 1 leave the item as stored.
void ApplyPriceBasis(tStockItem& item, int basis);

// The stock price and a sales price, each without and with VAT (report SK52A).
struct tPricesWithVat {
    double Stock = 0, StockWithVat = 0, Sales = 0, SalesWithVat = 0;
};
tPricesWithVat PricesWithVat(double stockPrice, double s, double rate);

// A price list's line (report SK58): the price without VAT, the VAT and the price with VAT;
// salesBasis: the price is a sales price, which includes VAT when gVatRoundDown is set.
struct tPriceListVat {
    double Price = 0, Vat = 0, WithVat = 0;
};
tPriceListVat PriceListVat(double price, double rate, bool salesBasis);

// ---- Labels ----

// The order of the item file by gSelOrder: 16 characters for orders 1 to 5, else empty.
std::string OrderLabel();
// The item number with its leading zeros as blanks.
std::string ItemNumberText(const tStockItem& item);
std::string VatText(const tStockItem& item);  // the rate by "##.#"
// The report heading's variant (installation setting CentreHeadingVariant, five characters):
// the firm name starts with it.
bool CentreHeadingVariant();

// ---- The frame ----

// The sums of a group and of the report (runtime/exact_sums.h).
struct tLevelTotals {
    std::array<double, 3> Figures{};
    void Add(int k, double x) {
        double& sum = Figures[static_cast<std::size_t>(k)];
        sum = AddedExactly(sum, x);
    }
    double operator[](int k) const { return Figures[static_cast<std::size_t>(k)]; }
};

class tItemReport {
public:
    virtual ~tItemReport() = default;
    // Writes the report from the item file and shows it.
    void Run();

protected:
    tItemReport(std::string code, int width);

    // Set by the report before Run.
    std::string Code;
    int Width;
    std::string ItemFile;          // gListingItemFile unless the report reads another
    int HeadingCount = 8;
    bool WarehouseOnFirstPage = true;
    bool PageOnChange = false;     // a new page at every change of warehouse
    bool PageBeforeGrandTotal = false;  // with PageOnChange: also before the grand total
    bool EmptyLineAfterLastTotal = true;
    bool UsesCostCentres = true;   // the warehouse names and accounts are looked up

    // State of the run.
    int Page = 0, Lines = 0;
    bool LastGroup = false;        // while the grand total is printed
    std::string Group;             // of the group being printed: the warehouse, or the item
    std::string Warehouse;         // of the record in hand (the heading shows it)
    tLevelTotals Level1, Level2;

    // Through the paging rule.
    void Print(const std::string& line);
    void PrintHeading();
    std::string WarehouseLine(const std::string& warehouse) const;
    // The second name on a line of its own after indent blanks, unless it is blank.
    void PrintName2(const tStockItem& item, int indent);
    void RollTotals();  // level 1 into level 2, level 1 to zero

    // Hooks.
    virtual std::vector<std::string> Heading() = 0;  // the lines between the form feed and the empty line
    virtual bool Listed(tStockItem&) { return true; }  // false leaves the item out of groups and totals
    virtual std::string GroupOf(const tStockItem& item) const;  // the warehouse
    virtual void FirstGroup(const tStockItem& item);  // looks the warehouse up
    virtual void ChangeGroup(const tStockItem& item);  // the warehouse total; item: the next group's first
    virtual std::vector<std::string> GroupTotal() { return {}; }  // the finished warehouse's rule and total line
    virtual void Item(tStockItem& item) = 0;
    virtual void Finish();                 // after the last record: the last group's total and the grand total
    virtual std::string GrandTotal() = 0;
    virtual void NoneListed() {}           // records were read, none was listed

private:
    void ReadItems();
};
