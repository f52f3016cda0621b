/*
 * Prints a report over an item file in one pass, with page headings, group totals and a grand
 * total, and supplies the price and label helpers for its lines. Run opens the report and
 * ReadItems feeds the records to the hooks: the first listed item opens a group, a changed group
 * value goes through ChangeGroup, and Finish closes the last group. Body lines go through Print,
 * which starts pages by the shared Page and Lines counters. Level1 is rolled into Level2 only
 * after the group's total is printed, and the file must arrive sorted by group.
 */
#include "stockreports/item_report_frame.h"

#include "codebooks/code_list_pickers.h"
#include "closing/warehouse_names.h"
#include "codebooks/cost_centres.h"
#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/folders.h"
#include "runtime/number_parse.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stock/price_list_print.h"

#include <algorithm>

// ---- Price basis ----

int AskPriceBasis(const std::vector<std::string>& entries) {
    return PickFromList(35, 12, NoDialogCallback, " Tisk podle", entries);
}

std::vector<std::string> PriceBasisEntries(bool lowerCase) {
    if (lowerCase) return {"skladových cen"_cp, "prodejních cen 1"_cp, "prodejních cen 2"_cp};
    return {"Skladových cen"_cp, "Prodejních cen 1"_cp, "Prodejních cen 2"_cp};
}

std::string StockPriceLabel(const std::string& fixed, const std::string& average) {
    return gAveragePrices ? average : fixed;
}

std::string SalesPriceLabel(int basis) { return basis == 2 ? "1Prod." : "2Prod."; }

double SalesPrice(const tStockItem& item, int basis) { return basis == 2 ? item.SalesPrice1 : item.SalesPrice2; }

double Round2(double x) { return RoundCurr2(Currency::FromDouble(x)).ToDouble(); }

double NetSalesPrice(double s, double rate) { return gVatRoundDown ? OtherSideOfVat(s, rate) : s; }

// Changes the record in memory, so lines and totals made from it afterwards use the new price.
// With sales prices that include VAT, quantity 3, sales price 121 and rate 21 give price 100 and
// value 300.
void ApplyPriceBasis(tStockItem& item, int basis) {
    if (basis != 2 && basis != 3) return;
    double price = NetSalesPrice(SalesPrice(item, basis), VatRate(item.VatRateNo.Get()));
    item.Price = price;
    item.Value = Round2(item.Quantity * price);
}

tPricesWithVat PricesWithVat(double stockPrice, double s, double rate) {
    tPricesWithVat p;
    p.Stock = stockPrice;
    // The VAT is rounded before it is added: 10.01 at rate 21 gives 2.1021, so 2.10 is added and
    // the result is 12.11.
    p.StockWithVat = stockPrice + Round2(stockPrice * rate / 100);
    if (gVatRoundDown) {
        p.SalesWithVat = s;
        p.Sales = Round2(s * 100 / (rate + 100));
    } else {
        p.Sales = s;
        p.SalesWithVat = s + s * rate / 100;
    }
    return p;
}

tPriceListVat PriceListVat(double price, double rate, bool salesBasis) {
    tPriceListVat p;
    if (!salesBasis) {
        p.Price = price;
        p.Vat = price * rate / 100;
        p.WithVat = price + p.Vat;
    } else if (!gVatRoundDown) {
        p.Price = price;
        p.Vat = price * rate / 100;
        p.WithVat = OtherSideOfVat(price, rate);
    } else {
        p.WithVat = price;
        p.Price = OtherSideOfVat(price, rate);
        p.Vat = Round2(price * rate / (rate + 100));
    }
    return p;
}

// ---- Labels ----

std::string OrderLabel() {
    if (gSelOrder == "1") return Spaces(16);
    if (gSelOrder == "2") return "  (podle NÁZVU) "_cp;
    if (gSelOrder == "3") return "(podle NOMENKL.)";
    if (gSelOrder == "4") return "(podle OZNAČENÍ)"_cp;
    if (gSelOrder == "5") return "(podle MNOŽSTVÍ)"_cp;
    return "";
}

std::string ItemNumberText(const tStockItem& item) { return BlankLeadingZeros(Padded(item.ItemNo)); }

// Every line prints a rate; the few rates of a report are laid out once.
std::string VatText(const tStockItem& item) {
    // Only the last rate is remembered; the start value -1 makes the first non-negative rate get
    // formatted.
    static double lastRate = -1;
    static std::string lastText;
    double rate = VatRate(item.VatRateNo.Get());
    if (rate != lastRate) {
        lastText = FormatPic("##.#", rate);
        lastRate = rate;
    }
    return lastText;
}

bool CentreHeadingVariant() {
    std::string code = InstallationSetting("CentreHeadingVariant", "");
    // Only the firm name is put in capitals, so the setting has to be stored in capitals to match.
    return !code.empty() && UpperCz(gFirmName.substr(0, 5)) == code.substr(0, 5);
}

// ---- The frame ----

tItemReport::tItemReport(std::string code, int width) : Code(std::move(code)), Width(width), ItemFile(gListingItemFile) {}

void tItemReport::Run() {
    if (!WholeRecordFile(DataPath(ItemFile), kStockItemSize)) return;
    if (UsesCostCentres) OpenCostCentres();
    OpenReport(Code, Width);
    ReadItems();
    CloseReport();
    if (UsesCostCentres) {
        fCis30().CloseList();
        CloseCodeLists();
    }
    ShowReport(Code);
}

void tItemReport::ReadItems() {
    tRecFile file;
    OpenRecFile(file, ItemFile, "I", kStockItemSize);
    if (!file.IsOpen()) return;
    bool read = false, listed = false;
    tStockItem item;
    while (!RecEof(file)) {
        ScanRec(file, &item);
        read = true;
        // Listed comes before the grouping, so a left-out item neither opens a group nor changes
        // Warehouse.
        if (!Listed(item)) continue;
        Warehouse = Padded(item.Warehouse);
        if (!listed) {
            listed = true;
            Group = GroupOf(item);
            FirstGroup(item);
        } else if (GroupOf(item) != Group) {
            ChangeGroup(item);
        }
        Item(item);
    }
    CloseRecFile(file);
    if (listed) Finish();
    else if (read) NoneListed();
}

void tItemReport::Print(const std::string& line) {
    if (Page == 0 || Lines > gPageLines) PrintHeading();
    PrintLine(line);
    ++Lines;
}

void tItemReport::PrintHeading() {
    ++Page;
    PrintLine("\f");
    for (const std::string& line : Heading()) PrintLine(line);
    PrintLine("");
    // The count is taken from HeadingCount, not from the lines Heading() returned, so a report
    // with another heading length must set it.
    Lines = HeadingCount;
    // The group in print, not the record in hand: a report that lists nothing of its first
    // warehouse starts page 1 with that warehouse's total, while the next one is being read.
    if (Page == 1 && WarehouseOnFirstPage) {
        PrintLine(WarehouseLine(Group));
        PrintLine("");
        Lines += 2;
    }
}

void tItemReport::PrintName2(const tStockItem& item, int indent) {
    auto name = item.Name2;
    // The stored length is capped at the field's capacity, so a damaged length cannot read beyond
    // the data.
    if (std::string_view(name.Data, std::min<std::size_t>(name.Len, name.Capacity)).find_first_not_of(' ') ==
        std::string_view::npos)
        return;
    Print(Spaces(indent) + Padded(name));
}

std::string tItemReport::WarehouseLine(const std::string& warehouse) const {
    return "Sklad: " + warehouse + "  Účet: "_cp + gWarehouseAccount + "   " + gWarehouseName + "   ++++++++++++";
}

void tItemReport::RollTotals() {
    for (int k = 0; k < 3; ++k) Level2.Add(k, Level1[k]);
    Level1 = {};
}

std::string tItemReport::GroupOf(const tStockItem& item) const { return Padded(item.Warehouse); }

void tItemReport::FirstGroup(const tStockItem& item) { LookupWarehouseName(Padded(item.Warehouse)); }

void tItemReport::ChangeGroup(const tStockItem& item) {
    // The finished group's total comes first: it needs Level1 before the roll, and a page 1
    // started here still needs the old group's account and name, which the lookup below replaces.
    for (const std::string& line : GroupTotal()) Print(line);
    Print("");
    std::string next = GroupOf(item);
    if (!LastGroup) {
        LookupWarehouseName(next);
        if (PageOnChange) PrintHeading();
        Print(WarehouseLine(next));
    } else if (PageOnChange && PageBeforeGrandTotal) {
        PrintHeading();
    }
    if (!LastGroup || EmptyLineAfterLastTotal) Print("");
    RollTotals();
    Group = next;
}

void tItemReport::Finish() {
    // Set before ChangeGroup, so that the empty item brings no lookup and no new warehouse line.
    // That call also rolls the last group into Level2, which the grand total needs.
    LastGroup = true;
    tStockItem none;
    ChangeGroup(none);
    Print(GrandTotal());
}
