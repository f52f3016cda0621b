/*
 * Prints four reports of stock value and prices over the item file: SK51, SK52, SK52A and SK56. A
 * public function asks for the price basis, stops on answer 0, and otherwise builds a report
 * object and calls Run. The item report frame in the base class then calls the overridden methods
 * for headings, items and totals. Item adds its amounts to Level1, from which the group totals are
 * printed, and Level2 supplies the grand total. Basis 1 is the stock price, and higher numbers are
 * sales prices.
 */
#include "stockreports/stock_value_reports.h"

#include "closing/warehouse_names.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stockreports/item_report_frame.h"

#include <map>

namespace {

constexpr const char* kStockValueReportsQuantityPicture = "#########.##-";
constexpr const char* kStockValueReportsPricePicture = "#######.##-";
constexpr const char* kAmountPicture = "### ### ###.##-";

// The caller passes the number of blanks, since the reports differ in width and the closing number
// stands near the right edge.
std::string StockValueReportsClosingLine(int blanks) { return Spaces(blanks) + "Číslo uzávěrky:"_cp + gSelectedClosingNo; }

// Builds the first heading line; the page number takes three places after the page mark.
std::string Dated(const std::string& title, const std::string& pageMark, int page) {
    return title + "Datum: " + WorkDate() + pageMark + IntToStrW(page, 3);
}

// SK51, SK52 and SK52A print the second name under the item.
class tValueReport : public tItemReport {
protected:
    using tItemReport::tItemReport;
    // The cut at 170 characters applies to the item's main line; the second name is printed
    // separately after it.
    void PrintWithName2(const std::string& line, const tStockItem& item) {
        Print(line.substr(0, 170));
        PrintName2(item, 10);
    }
};

#pragma pack(push, 1)
// The packed fields take 6 + 10 + 6 + 47 = 69 bytes, counting a length byte for each counted
// string. ScanRec reads file records straight into this layout, so a field cannot be resized
// without shifting those behind it.
struct tItemCodeEntry {       // one entry of skkod.dta, 69 bytes, sorted by warehouse and item
    CStr<5> Code;             // printed beside the item
    CStr<9> ItemNo;           // with its leading zeros as blanks
    CStr<5> Warehouse;
    char Rest[47];
};
#pragma pack(pop)
static_assert(sizeof(tItemCodeEntry) == 69);
static_assert(offsetof(tItemCodeEntry, Warehouse) == 16);

// SK51: the stock price against a sales price.
class tPriceComparison : public tValueReport {
public:
    // The labels and the width are settled here, before Run prints the first heading. The
    // designation column depends on an installation setting, and the code column also needs
    // skkod.dta.
    explicit tPriceComparison(int basis) : tValueReport("SK51", 130), Basis(basis) {
        Sales = SalesPriceLabel(basis);
        Stock = StockPriceLabel(" Skl.", "Prům."_cp);
        Order = OrderLabel();
        std::string variant = InstallationSetting("ItemCodeVariant", "");
        // The first four characters of both texts are compared, with only the job parameter put in
        // capitals, so the setting has to be in capitals itself: ABCD matches a parameter abcdef.
        // The empty test keeps a missing setting from matching a missing parameter.
        WithDesignation = !variant.empty() && UpperCz(GetJobParam("ZAK1").substr(0, 4)) == variant.substr(0, 4);
        if (WithDesignation) {
            Width = 147;
            if (FileLength(DataPath("skkod.dta")) > 1) ReadItemCodes();
        }
    }

private:
    static constexpr const char* kAmount = "### ### ###,##-";
    // Comes in as 2 or 3, the two sales prices; the stock price is taken from the item directly.
    int Basis;
    std::string Sales, Stock, Order;
    bool WithDesignation = false, WithCodes = false;
    std::map<std::string, std::string> Codes;  // warehouse + item number as in skkod.dta

    // Loads the whole code file into the map once, so that Item needs no file access per line. The
    // lock object lives to the end of the method and so spans the reading.
    void ReadItemCodes() {
        std::string path = DataPath("skkod.dta");
        tFileLock shared(path, "");
        tRecFile file;
        OpenRecFile(file, "skkod.dta", "I", sizeof(tItemCodeEntry));
        // If the file cannot be opened, WithCodes stays false and the report goes on without the
        // code column.
        if (!file.IsOpen()) return;
        WithCodes = true;
        // Six more than 147: a blank and the five characters of the code.
        Width = 153;
        tItemCodeEntry entry;
        while (!RecEof(file)) {
            ScanRec(file, &entry);
            // The padded parts give a key of fixed length, 5 + 9. For a repeated warehouse and
            // item emplace keeps the first code read.
            Codes.emplace(Padded(entry.Warehouse) + Padded(entry.ItemNo), Padded(entry.Code));
        }
        CloseRecFile(file);
    }

    std::vector<std::string> Heading() override {
        return {Dated(gFirmName + "       O P I S   Z Á S O B     POROVNÁNÍ CEN     "_cp + Order + "     " + "            ",
                      "    L:", Page),
                StockValueReportsClosingLine(112),
                " Čís.pol. Název                Nomenklat  "_cp + Stock + "cena MJ   " + Sales + "cena     Mmnožství"_cp +
                    "  za " + Stock + "cenu   za " + Sales + "cenu          Rozdíl DPH"_cp,
                FillStr(130, '=')};
    }

    void Item(tStockItem& item) override {
        double s = SalesPrice(item, Basis);
        // Rounding per item before adding makes the totals agree with the sum of the printed
        // amounts. Ten pieces at 12.50 in stock and 15.00 in sale give 125.00, 150.00 and a
        // difference of 25.00.
        double value = Round2(item.Quantity * item.Price), salesValue = Round2(item.Quantity * s);
        Level1.Add(0, value);
        Level1.Add(1, salesValue);
        std::string line = ItemNumberText(item) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
                           FormatPicX("#######,##-", item.Price) + Padded(item.Unit) + " " + FormatPicX("#######,##-", s) +
                           " " + FormatPicX("#########,##-", item.Quantity) + FormatPicZ(kAmount, value) + " " +
                           FormatPicZ(kAmount, salesValue) + " " + FormatPicZ(kAmount, salesValue - value) + " " +
                           VatText(item);
        if (WithDesignation) line += Padded(item.Designation);
        if (WithCodes) {
            // ItemNumberText has to give the number the way skkod.dta stores it, nine places with
            // blanks for leading zeros, or the lookup finds nothing.
            auto found = Codes.find(Padded(item.Warehouse) + ItemNumberText(item));
            // An item without a code gets six blanks, the width of the column.
            line += found == Codes.end() ? Spaces(6) : " " + found->second;
        }
        PrintWithName2(line, item);
    }

    // Slot 0 holds the stock value and slot 1 the sales value. The difference is taken from the
    // totals, so it needs no slot of its own.
    std::string Figures(const tLevelTotals& t) const {
        return FormatPicZ(kAmount, t[0]) + " " + FormatPicZ(kAmount, t[1]) + " " + FormatPicZ(kAmount, t[1] - t[0]);
    }
    std::vector<std::string> GroupTotal() override {
        return {FillStr(131, '-'), Spaces(55) + "Celkem " + Group + Spaces(14) + Figures(Level1)};
    }
    // Label and blanks take the same 26 places as in GroupTotal with a five-character group, which
    // keeps the amounts in one column.
    std::string GrandTotal() override { return Spaces(55) + "Celkem                    " + Figures(Level2); }
};

// SK52: the value and its VAT at a chosen price basis.
class tVatOverview : public tValueReport {
public:
    // Unlike SK51 this report may also be run on the stock price, so the label depends on the
    // basis.
    explicit tVatOverview(int basis) : tValueReport("SK52", 128), Basis(basis) {
        Label = basis == 1 ? StockPriceLabel("  Skl.", " Prům."_cp) : SalesPriceLabel(basis);
        Order = OrderLabel();
    }

private:
    int Basis;
    std::string Label, Order;

    std::vector<std::string> Heading() override {
        return {Dated(gFirmName + "      O P I S   Z Á S O B     PŘEHLED DPH   "_cp + Order + "    " +
                          "                 ",
                      "   L:", Page),
                StockValueReportsClosingLine(110),
                " Čís.pol. Název                Nomenklat "_cp + Label + "cena MJ      Množství"_cp +
                    " Částka_bez_DPH   DPH[%]     Částka DPH  Označení        Sku"_cp,
                FillStr(128, '=')};
    }

    void Item(tStockItem& item) override {
        double rate = VatRate(item.VatRateNo.Get());
        // Puts the price and value of the chosen basis into the item; the calculation and the
        // printed line below use them, so this has to come first.
        ApplyPriceBasis(item, Basis);
        // With gVatRoundDown a sales price is treated as including VAT, and the tax is taken out
        // of it: at 21 %, 121 / 121 * 21 = 21.00. In the other cases the tax is added on top of
        // the value: 100 * 21 / 100 = 21.00. The stock price goes the second way whatever the
        // setting.
        double vat = Basis != 1 && gVatRoundDown ? Round2(item.Quantity * SalesPrice(item, Basis) / (rate + 100) * rate)
                                                 : Round2(item.Value * rate / 100);
        Level1.Add(0, item.Value);
        Level1.Add(1, vat);
        PrintWithName2(ItemNumberText(item) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
                           FormatPicX(kStockValueReportsPricePicture, item.Price) + Padded(item.Unit) +
                           FormatPicX(kStockValueReportsQuantityPicture, item.Quantity) + FormatPicZ(kAmountPicture, item.Value) + "   " +
                           VatText(item) + "  " + FormatPicZ(kAmountPicture, vat) + " " + Padded(item.Designation) + " " +
                           Padded(item.Group),
                       item);
    }

    // The third amount is value plus VAT. It appears in the totals alone; the item lines have the
    // designation in that place.
    std::string Figures(const tLevelTotals& t) const {
        return FormatPicZ(kAmountPicture, t[0]) + Spaces(9) + FormatPicZ(kAmountPicture, t[1]) + " " +
               FormatPicZ(kAmountPicture, t[0] + t[1]);
    }
    std::vector<std::string> GroupTotal() override {
        return {FillStr(128, '-'), Spaces(56) + "Celkem " + Group + " " + Figures(Level1)};
    }
    std::string GrandTotal() override { return Spaces(56) + "Celkem       " + Figures(Level2); }
};

// SK52A: the stock price and a sales price, each without and with VAT; no totals.
class tPricesWithVatReport : public tValueReport {
public:
    // The basis picks the sales price; the stock price is printed beside it whichever is chosen.
    explicit tPricesWithVatReport(int basis) : tValueReport("SK52A", 124), Basis(basis) {
        Stock = StockPriceLabel("  Skl.", " Prům."_cp);
        Sales = SalesPriceLabel(basis);
        Order = OrderLabel();
    }

private:
    int Basis;
    std::string Stock, Sales, Order;

    std::vector<std::string> Heading() override {
        return {Dated(gFirmName + "          PŘEHLED CEN ZÁSOB S DPH           "_cp + Order + "    " + "            ",
                      "   L:", Page),
                StockValueReportsClosingLine(105),
                " Čís.pol. Název                Nomenklat     Množství  MJ  DPH[%]"_cp + "  " + Stock + "cena " + Stock +
                    "cena s DPH  " + Sales + "cena " + Sales + "cena s DPH",
                FillStr(123, '=')};
    }

    void Item(tStockItem& item) override {
        double rate = VatRate(item.VatRateNo.Get());
        // Gives both prices without and with VAT at the item's rate. They are prices per unit, so
        // the quantity is printed but does not enter the calculation.
        tPricesWithVat p = PricesWithVat(item.Price, SalesPrice(item, Basis), rate);
        PrintWithName2(ItemNumberText(item) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
                           FormatPicX(kStockValueReportsQuantityPicture, item.Quantity) + " " + Padded(item.Unit) + "  " + VatText(item) +
                           "  " + FormatPicX(kStockValueReportsPricePicture, p.Stock) + " " + "   " +
                           FormatPicX(kStockValueReportsPricePicture, p.StockWithVat) + "  " + FormatPicX(kStockValueReportsPricePicture, p.Sales) +
                           Spaces(6) + FormatPicX(kStockValueReportsPricePicture, p.SalesWithVat),
                       item);
    }

    // Unit prices of different items have no meaningful sum and nothing is added to Level1, so the
    // end of the report prints no totals.
    void Finish() override {}
    std::string GrandTotal() override { return {}; }
};

// SK56: one line per warehouse with its value and its counts of items.
class tStockByWarehouse : public tItemReport {
public:
    // Derives from the frame directly, since it prints no item lines and so has no use for the
    // second name.
    explicit tStockByWarehouse(int basis) : tItemReport("SK56", 98), Basis(basis) {
        ItemFile = PeriodItemFile();
        WarehouseOnFirstPage = false;
        Label = basis == 1 ? StockPriceLabel("Sklad.", " Prům."_cp) : SalesPriceLabel(basis);
    }

private:
    static constexpr const char* kAmount = "###########.##-";
    static constexpr const char* kCount = "######";
    int Basis;
    std::string Label;

    std::vector<std::string> Heading() override {
        return {Dated(gFirmName + "       STAV ZÁSOB VE SKLADECH         "_cp + "             ", "   L:", Page),
                StockValueReportsClosingLine(80),
                "Sklad Účet   Název                         Částka("_cp + Label +
                    "ceny)  Poč.pol=0  Poč.pol<>0  Celk.poč.pol"_cp,
                FillStr(98, '=')};
    }

    // Nothing is printed when the first warehouse begins: its line needs sums that are known only
    // at its end.
    void FirstGroup(const tStockItem&) override {}
    void Item(tStockItem& item) override {
        ApplyPriceBasis(item, Basis);
        Level1.Add(0, item.Value);
        // Slot 1 counts items with zero quantity and slot 2 the others, negative ones included.
        // Quantities 0, 5 and -2 give 1 and 2, and Figures adds them to 3.
        Level1.Add(item.Quantity == 0 ? 1 : 2, 1);
    }

    std::string Figures(const tLevelTotals& t) const {
        return FormatPicZ(kAmount, t[0]) + "    " + FormatPicZ(kCount, t[1]) + "      " + FormatPicZ(kCount, t[2]) +
               "        " + FormatPicZ(kCount, t[1] + t[2]);
    }
    // Prints the warehouse that has just ended, still held in Group, while the item passed in
    // already belongs to the next one.
    void ChangeGroup(const tStockItem& item) override {
        // Has to run before the line is built, as the account and name printed there are globals
        // that it fills.
        LookupWarehouseName(Group);
        Print(Group + " " + gWarehouseAccount + " " + gWarehouseName + "    " + Figures(Level1));
        Print("");
        // Comes after the printing, so that Figures still sees this warehouse's own sums, and
        // before Group moves on to the next warehouse.
        RollTotals();
        Group = GroupOf(item);
    }
    void Finish() override {
        LastGroup = true;
        // No item follows the last warehouse, so a blank one is passed to get its line printed.
        // The grand total waits until these sums have been rolled up too.
        ChangeGroup(tStockItem{});
        Print(FillStr(98, '-'));
        Print(GrandTotal());
    }
    std::string GrandTotal() override { return "Celkem" + Spaces(41) + Figures(Level2); }
};

}  // namespace

void PrintPriceComparison() {
    int answer = AskPriceBasis({"Prodejních cen 1"_cp, "Prodejních cen 2"_cp});
    if (answer == 0) return;
    // The menu offers just the two sales prices, so answers 1 and 2 become basis 2 and 3; basis 1,
    // the stock price, is the other side of the comparison.
    tPriceComparison(answer + 1).Run();
}

void PrintVatOverview() {
    int basis = AskPriceBasis(PriceBasisEntries(false));
    if (basis == 0) return;
    // The answer is the basis itself here, because this list of entries includes the stock price
    // as basis 1.
    tVatOverview(basis).Run();
}

void PrintPricesWithVat() {
    int answer = AskPriceBasis({"Prodejních cen 1"_cp, "Prodejních cen 2"_cp});
    if (answer == 0) return;
    // Shifted by one as in PrintPriceComparison, since the stock price is not on the menu.
    tPricesWithVatReport(answer + 1).Run();
}

void PrintStockByWarehouse() {
    int basis = AskPriceBasis(PriceBasisEntries(false));
    if (basis == 0) return;
    // The basis is used unshifted, as in PrintVatOverview.
    tStockByWarehouse(basis).Run();
}
