/*
 * Prints report SK63, which sets the items of an item file against their rows in one price list.
 * PrintPriceList opens the list, the cost centres and the report, then hands each item with its
 * rows to tPriceListReport, which formats the lines and starts pages and warehouse headings as
 * needed. The class remembers the line count, the page and the last warehouse from one item to the
 * next, so the headings depend on the order of the item file. The report is closed before it is
 * shown.
 */
#include "stock/price_list_print.h"

#include "codebooks/code_list_pickers.h"
#include "codebooks/cost_centres.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stock/item_file_sort.h"
#include "stock/price_list.h"
#include "stock/price_list_editor.h"
#include "stock/stock_item.h"

#include <fcntl.h>

namespace {
constexpr int kWidth = 100;

// The report does not sort; it only names the order stored in this user's setting. A value without
// a text here, 4 for example, gives 17 blanks.
std::string OrderLabel() {
    std::string order = GetJobParam("SKSRT" + gUserCode);
    if (order == "1") return " (podle názvů)   "_cp;
    if (order == "2") return "(podle nomenkl. )";
    if (order == "3") return "(podle označení) "_cp;
    if (order == "5") return "(podle množství)"_cp;
    return Spaces(17);
}

// Asks until a printable list with rows is named; false when none was given.
bool AskPrintableCode(std::string& code) {
    tCodeRules rules;
    rules.SingleChar = true;
    for (;;) {
        std::string typed = "   ";
        if (!PromptText(35, 12, " Zadejte číslo ceníku, který chcete vytisknout"_cp, typed)) return false;
        tCodeResult result = NormalisePriceListCode(typed, rules, code);
        if (result == tCodeResult::Empty) return false;
        if (result == tCodeResult::Refused) continue;
        if (FileLength(PriceListPath(code)) > 0) return true;
        Messages().ShowWarning("Ceník "_cp + code + " nenalezen nebo je prázdný"_cp);
    }
}

class tPriceListReport {
public:
    tPriceListReport(std::string code, bool salesPrices) : Code(std::move(code)), SalesPrices(salesPrices), Label(OrderLabel()) {}

    // An item without list rows prints nothing unless sales prices were asked for and at least one
    // of them is not 0.
    void Item(const tStockItem& item, const std::vector<tPriceListRow>& rows) {
        std::string warehouse = Padded(item.Warehouse);
        double vat = VatRate(item.VatRateNo.Get());
        std::string text = ItemText(item, vat);
        bool first = true;
        if (SalesPrices) {
            for (int k = 1; k <= 2; ++k) {
                double price = k == 1 ? item.SalesPrice1 : item.SalesPrice2;
                if (price == 0) continue;
                Line(warehouse, text + "Prod. cena " + std::to_string(k) + "     " + PricePair(price, vat, "#######.##-"));
            }
        }
        for (const tPriceListRow& row : rows) {
            // When no sales prices are printed, the item text stands on the first row only;
            // further quantity breaks get 55 blanks in its place, which keeps their columns
            // aligned.
            std::string lead = !SalesPrices && first ? text + " " : Spaces(55);
            Line(warehouse, lead + FormatPic("#########.##-", row.FromQuantity) + " " +
                                PricePair(row.Price, vat, "#########.##-"));
            first = false;
        }
    }

private:
    std::string Code;
    bool SalesPrices;
    std::string Label;
    // Far above a page length, so the first call of Line prints the header. A report without lines
    // gets no header at all.
    int Count = 1 << 30;  // a header before the first line
    int Page = 0;
    std::string HeadedWarehouse;

    // Cuts as well as pads, so the result has exactly n characters.
    static std::string Fit(std::string s, std::size_t n) {
        s.resize(n, ' ');
        return s;
    }
    static std::string ItemText(const tStockItem& item, double vat) {
        return ZerosToSpaces(Padded(item.ItemNo)) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
               Padded(item.Unit) + " " + FormatPic("##.#", vat) + "    ";
    }
    // The price as stored and on the other side of VAT, in that order without VAT first.
    static std::string PricePair(double p, double vat, const char* firstPicture) {
        double other = OtherSideOfVat(p, vat);
        // With gVatRoundDown set the stored price includes VAT, so the computed one is the price
        // without it; otherwise the roles are swapped. The columns thus keep their order under
        // both settings.
        double without = gVatRoundDown ? other : p, with = gVatRoundDown ? p : other;
        return FormatPicX(firstPicture, without) + "      " + FormatPicX("#######.##-", with);
    }
    void Print(const std::string& line) {
        PrintLine(line);
        ++Count;
    }
    void Header() {
        ++Page;
        Print(std::string(1, '\f'));
        Print(Fit(gFirmName + "        CENÍK "_cp + Code + "         " + Label + "    " + "    Datum: " + WorkDate() + "   L:" +
                      IntToStrW(Page, 3),
                  103));
        Print("");
        Print(" Čís.pol. Název                Nomenklat  MJ DPH[%]  Odebr.množství "_cp + "    Prod.cena  Prod.cena s DPH");
        Print(FillStr(98, '='));
        // Set after the last Print, because the header's own lines were still being added to the
        // old count.
        Count = 7;
    }
    void Line(const std::string& warehouse, const std::string& text) {
        if (Count > gPageLines) Header();
        // Compares with the last warehouse printed, not with all earlier ones, so an item file
        // that is not grouped by warehouse repeats headings. A new page alone does not repeat the
        // heading.
        if (warehouse != HeadedWarehouse) {
            HeadedWarehouse = warehouse;
            std::string name;
            CostCentreName(warehouse, name);
            // A blank name means no cost centre was found, so the shared record may not belong to
            // this warehouse; six blanks are printed in place of its account.
            std::string account = name.find_first_not_of(' ') == std::string::npos ? Spaces(6) : Padded(fCis30().Record.Account);
            Print("");
            Print("Sklad: " + warehouse + "  Účet: "_cp + account + "   " + Fit(name, 30) + "   ++++++++++++");
            Print("");
        }
        Print(text);
    }
};
}  // namespace

double OtherSideOfVat(double p, double vatPercent) {
    // At 21 percent, 121 with VAT gives 121 * 100 / 121 = 100, and 100 without VAT gives 121. The
    // fourth decimal is tested before the third, since a price with four decimals can have both:
    // 10.125 has three, so 12.25125 is rounded to 12.251.
    double other = gVatRoundDown ? p * 100 / (vatPercent + 100) : p + p * vatPercent / 100;
    Currency c = Currency::FromDouble(other);
    if (HasFourthDecimal(p)) return RoundCurr4(c).ToDouble();
    if (HasThirdDecimal(p)) return RoundCurr3(c).ToDouble();
    return RoundCurr2(c).ToDouble();
}

void PrintPriceList(const std::string& given) {
    std::string code = given;
    if (code.empty() && !AskPrintableCode(code)) return;
    bool salesPrices = AskYesNo(30, 12, "Tisknout v ceníku "_cp + code + " také prodejní ceny ze skladové položky"_cp);
    TfSKCN& list = fSKCN();
    list.OpenPriceList(code, "");
    OpenCostCentres();
    OpenReport("SK63", kWidth);
    {
        // The braces take the wait window down before the report is closed and shown.
        tWaitWindowShown wait(" Vytvářím tiskovou sestavu SK63"_cp);
        tPriceListReport report(code, salesPrices);
        std::string bytes;
        std::string itemFile = gListingItemFile.empty() ? std::string("sk03.dta") : gListingItemFile;
        // A leading "=" marks a path to be used as it stands, without the data folder in front.
        ReadWholeFile(itemFile[0] == '=' ? itemFile.substr(1) : DataPath(itemFile), bytes);
        for (std::size_t at = 0; at + kStockItemSize <= bytes.size(); at += kStockItemSize) {
            tStockItem item = StockItemFromBytes(bytes.data() + at);
            report.Item(item, list.RowsOf(Padded(item.Warehouse), Padded(item.ItemNo)));
        }
    }
    CloseReport();
    list.CloseList();
    CloseCodeLists();
    ShowReport("SK63");
}
