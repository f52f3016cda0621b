/*
 * Prints the reports on slow-moving stock, on breaches of minimum and maximum, and the price list
 * with VAT. The Print functions at the end ask the user for the criteria, hand them to a report
 * object and run it; a cancelled price basis or limit choice ends without a report. In each report
 * Listed decides whether an item takes part, and Item prints its line and adds to the totals where
 * the report has them. Listed may already reprice the item, and Item then relies on that price.
 */
#include "stockreports/stock_movement_reports.h"

#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/czech_text.h"
#include "runtime/dates.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stockreports/item_report_frame.h"

namespace {

// Thirteen characters wide, the price picture below eleven; SK55 and SK57 share them, while each
// report brings its own picture for amounts.
constexpr const char* kStockMovementReportsQuantityPicture = "#########.##-";
constexpr const char* kStockMovementReportsPricePicture = "#######.##-";

std::string ClosingLine(int blanks) { return Spaces(blanks) + "Číslo uzávěrky:"_cp + gSelectedClosingNo; }

// SK55: items without a receipt, an issue or both since a date, of at least a value.
class tSlowMovingStock : public tItemReport {
public:
    tSlowMovingStock(std::string cutOff, double threshold, std::string kind, int basis)
        : tItemReport("SK55", 119), CutOff(std::move(cutOff)), Threshold(threshold), Kind(std::move(kind)), Basis(basis) {
        Label = basis == 1 ? StockPriceLabel("Sklad.", " Prům."_cp) : SalesPriceLabel(basis);
        // Reads the member Kind, because the parameter kind was moved from in the initialiser
        // list. An empty Kind stands for receipt and issue together and gets the general word.
        Word = Kind == "P" ? "PŘÍJMU"_cp : Kind == "V" ? "VÝDEJE"_cp : "POHYBU";
        Order = OrderLabel();
    }

private:
    static constexpr const char* kAmount = "### ### ###.##-";
    std::string CutOff;  // YYMMDD
    double Threshold;
    std::string Kind, Word, Label, Order;
    int Basis;

    std::vector<std::string> Heading() override {
        // CutOff is kept as YYMMDD for comparing, so it is swapped back to day, month, year for
        // the heading.
        return {gFirmName + "    ZÁSOBY bez "_cp + Word + " od " + FormatDate6(SwapDate6(CutOff)) + " nad" +
                    FormatPicZ("###### ###.##- ", Threshold) + "  " + Order + "   D: " + WorkDate() + "  L:" +
                    IntToStrW(Page, 3),
                ClosingLine(100),
                " Čís.pol. Název                Nomenklat "_cp + Label + "cena MJ      Množství"_cp +
                    "         Částka  P.příj  P.výd Označení        DPH"_cp,
                FillStr(118, '=')};
    }

    // Dates compare as YYMMDD texts: a blank receipt date lies before every cut-off.
    bool Listed(tStockItem& item) override {
        // Repricing comes first because the threshold applies to the value at the chosen price;
        // Item prints and sums the same repriced record.
        ApplyPriceBasis(item, Basis);
        // A value equal to the threshold is still listed.
        if (item.Value < Threshold) return false;
        // Stored dates are day first, so they are turned round to compare as text: "150324"
        // becomes "240315", which lies before a cut-off of "240331".
        std::string receipt = SwapDate6(Padded(item.LastReceipt)), issue = SwapDate6(Padded(item.LastIssue));
        // The comparison is strict, so a receipt on the cut-off day itself keeps the item off the
        // list. An item with no receipt date is listed here.
        if (Kind == "P") return CutOff > receipt;
        if (Kind == "V") return CutOff > issue;
        // Both dates must lie before the cut-off. Unlike the receipt-only case, an item with a
        // blank receipt date is left out, while a blank issue date passes.
        return CutOff > receipt && receipt != "      " && CutOff > issue;
    }

    void Item(tStockItem& item) override {
        // Slot 0 is the value here; quantities are printed but not summed.
        Level1.Add(0, item.Value);
        Print(ItemNumberText(item) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
              FormatPicX(kStockMovementReportsPricePicture, item.Price) + Padded(item.Unit) + FormatPicX(kStockMovementReportsQuantityPicture, item.Quantity) +
              FormatPicZ(kAmount, item.Value) + Padded(item.LastReceipt) + " " + Padded(item.LastIssue) + " " +
              Padded(item.Designation) + " " + VatText(item));
    }

    std::vector<std::string> GroupTotal() override {
        return {FillStr(118, '-'), Spaces(55) + "Celkem " + Group + "  " + FormatPicZ(kAmount, Level1[0])};
    }
    std::string GrandTotal() override { return Spaces(55) + "Celkem        " + FormatPicZ(kAmount, Level2[0]); }
    void NoneListed() override { Print("     PODLE ZADANÉHO KRITÉRIA NENALEZENY ŽÁDNÉ NEPOHYBLIVÉ ZÁSOBY"_cp); }
};

// SK57: items below their minimum or above their maximum.
class tMinMaxDeviations : public tItemReport {
public:
    explicit tMinMaxDeviations(int choice) : tItemReport("SK57", 131), Choice(choice) {
        EmptyLineAfterLastTotal = false;
        Stock = StockPriceLabel(" Skl.", "Prům."_cp);
        // All three texts are 18 characters long, so the rest of the heading line keeps its place
        // whatever the choice.
        Text = choice == 1 ? "odchylky od MINIMA" : choice == 2 ? "odchylky od MAXIMA" : "odchylky  MIN-MAX ";
        Order = OrderLabel();
    }

private:
    static constexpr const char* kAmount = "###### ###.##-";
    int Choice;
    std::string Stock, Text, Order;
    // Set by Item at the first printed deviation and never cleared, so it holds for the rest of
    // the report.
    bool Found = false;

    std::vector<std::string> Heading() override {
        return {gFirmName + "     O P I S   Z Á S O B   "_cp + Text + "   " + Order + "      Sklad: " + Warehouse +
                    "   Datum: " + WorkDate() + "  L:" + IntToStrW(Page, 3),
                ClosingLine(113),
                " Čís.pol. Název                Nomenklat MJ    "_cp + Stock + "cena     Množství"_cp +
                    "        Částka  Minimum(MJ)  Maximum(MJ)  Odch.(MJ)  Označení"_cp,
                FillStr(132, '=')};
    }

    struct tDeviation {
        double Value = 0;
        bool Below = false, Above = false;
        std::string Text;
        bool Listed = false;
    };
    // Works out the deviation without touching the item or the report, so Listed and Item can both
    // call it for the same record and get the same answer.
    tDeviation DeviationOf(const tStockItem& item) const {
        double quantity = item.Quantity, minimum = item.MinQuantity, maximum = item.MaxQuantity;
        tDeviation d;
        // With a minimum of 5, a quantity of 3 gives -2 and a quantity of exactly 5 gives no
        // deviation. A minimum of 0 raises none here, even for a negative quantity.
        if (quantity < minimum && minimum != 0) {
            d.Value = quantity - minimum;
            d.Below = true;
        }
        // With a maximum of 20, a quantity of 25 gives 5; the sign thus tells a surplus from a
        // shortage.
        if (quantity > maximum && maximum != 0) {
            d.Value = quantity - maximum;
            d.Above = true;
        }
        // Limits such as minimum 10 and maximum 5 contradict each other, so the item is flagged
        // both ways and appears under every choice. The text is 11 characters wide like the
        // picture below, which keeps the columns in line.
        if (maximum < minimum) {
            d.Text = " MIN>MAX ? ";
            d.Below = d.Above = true;
        } else {
            d.Text = FormatPic("#######.##-", d.Value);
        }
        // Choice 1 takes shortages, 2 surpluses and 3 either; an item flagged both ways passes all
        // of them.
        d.Listed = (Choice == 3 && (d.Below || d.Above)) || (Choice == 1 && d.Below) || (Choice == 2 && d.Above);
        return d;
    }

    // The report starts with the first warehouse that has a listed item, so that page 1 heads
    // the warehouse whose group follows; from there on every warehouse takes part, a warehouse
    // without deviations getting its total with the count 0.
    bool Listed(tStockItem& item) override { return Found || DeviationOf(item).Listed; }

    void Item(tStockItem& item) override {
        tDeviation d = DeviationOf(item);
        // Needed because Listed lets every item through once Found is set; those without a chosen
        // deviation stop here, unprinted and uncounted.
        if (!d.Listed) return;
        // Slot 0 counts the printed items instead of summing an amount, which is why the totals
        // convert it to a whole number.
        Level1.Add(0, 1);
        Found = true;
        Print(ItemNumberText(item) + " " + Padded(item.Name1) + " " + Padded(item.Nomenclature) + " " +
              Padded(item.Unit) + " " + FormatPicX(kStockMovementReportsPricePicture, item.Price) +
              FormatPicX(kStockMovementReportsQuantityPicture, item.Quantity) + FormatPicZ(kAmount, item.Value) +
              FormatPicZ(kStockMovementReportsQuantityPicture, item.MinQuantity) +
              FormatPicZ(kStockMovementReportsQuantityPicture, item.MaxQuantity) + d.Text + " " +
              Padded(item.Designation).substr(0, 11));
    }

    std::vector<std::string> GroupTotal() override {
        return {FillStr(131, '-'),
                "Celkem " + Group + "     Počet položek : "_cp + IntToStrW(static_cast<int>(Level1[0]), 5)};
    }
    std::string GrandTotal() override {
        return "Celkem           Počet položek : "_cp + IntToStrW(static_cast<int>(Level2[0]), 5);
    }
    // Nothing deviates: no warehouse is headed, the report says so under its grand total.
    void NoneListed() override {
        WarehouseOnFirstPage = false;
        // Nothing was counted, so this prints a count of 0 above the message.
        Print(GrandTotal());
        Print("    *****  NENALEZENY ODCHYLKY  *****");
    }
};

// SK58: a price list with VAT, without warehouse groups; items kept in money are left out.
class tPriceListReport : public tItemReport {
public:
    tPriceListReport(int basis, std::string title) : tItemReport("SK58", 122), Basis(basis), Title(std::move(title)) {
        HeadingCount = 5;
        WarehouseOnFirstPage = false;
    }

private:
    static constexpr const char* kPicture = "#### ###.##-";
    int Basis;
    std::string Title;

    std::vector<std::string> Heading() override {
        return {gFirmName + "       " + Title + "    Datum: " + WorkDate() + "    List:" + IntToStrW(Page, 3), "",
                " Položka   Název                 Nomenklat  Cena_bez_DPH ["_cp + gCurrency + "] MJ   DPH[%]  DPH [" +
                    gCurrency + "]   Cena_s_DPH [" + gCurrency + "]    Poznámka"_cp,
                FillStr(122, '=')};
    }

    // The unit as stored, so only "Kč " with its one trailing blank counts as money.
    bool Listed(tStockItem& item) override { return UpperCz(StripAccents(item.Unit.Get())) != "KC "; }
    // The empty overrides, here and below, keep a change of warehouse from printing anything, so
    // the price list runs on as one block.
    void FirstGroup(const tStockItem&) override {}
    void ChangeGroup(const tStockItem&) override {}

    void Item(tStockItem& item) override {
        double rate = VatRate(item.VatRateNo.Get());
        double price = item.Price;
        // Basis 1 is the stock price and looks up no sales price. For the others, a sales price of
        // 0 leaves the item's own price in place, so the item is still listed with a price.
        double sales = Basis == 1 ? 0.0 : SalesPrice(item, Basis);
        if (sales != 0) price = sales;
        tPriceListVat p = PriceListVat(price, rate, Basis != 1);
        Print(ItemNumberText(item) + "  " + Padded(item.Name1) + "  " + Padded(item.Nomenclature) + Spaces(9) +
              FormatPicX(kPicture, p.Price) + Padded(item.Unit) + "  " + VatText(item) + FormatPic(kPicture, p.Vat) +
              Spaces(6) + FormatPicX(kPicture, p.WithVat));
        PrintName2(item, 11);
    }

    // The closing rule is all that ends the list, as nothing is summed; NoneListed comes here too,
    // so an empty list is closed the same way.
    void Finish() override { Print(GrandTotal()); }
    std::string GrandTotal() override { return FillStr(122, '-'); }
    void NoneListed() override { Finish(); }
};

// The cut-off as YYMMDD; a date that is none, or none at all, is asked again.
std::string AskCutOff() {
    for (;;) {
        // Offers the work date without its separators as the default answer. ByCaller leaves the
        // checking of the date to the loop, which ends only on a valid one.
        PromptFields(35, 12, NoDialogCallback, "Zadejte datum, do kterého vybírat skl.položky bez pohybu"_cp,
                     {"                              DDMMRR", UnformatDate(WorkDate())}, {{1, tDateCheck::ByCaller}});
        std::string date;
        // The date is typed day first and returned turned round, so "310324" becomes "240331", the
        // form tSlowMovingStock compares with.
        if (ReadTypedDate6(gAnswers[0], date) == tTypedDate::Valid) return SwapDate6(date);
        ShowWarning("Chybný datum"_cp);
    }
}

}  // namespace

void PrintSlowMovingStock() {
    std::string cutOff = AskCutOff();
    PromptFields(35, 12, NoDialogCallback, "A jejichž hodnota je zároveň "_cp,
                 {"  větší nebo rovna než "_cp, "   0.01"});
    // Taken over at once, because gAnswers is shared by the prompts and AskCutOff has used the
    // same first entry.
    double threshold = StrToReal(gAnswers[0]);
    int kind = PickFromList(35, 12, NoDialogCallback, "Vybírat položky bez pohybu u "_cp,
                            {"příjmu"_cp, "výdeje"_cp, "příjmu nebo výdeje      "_cp});
    int basis = AskPriceBasis(PriceBasisEntries(false));
    if (basis == 0) return;
    // Choice 2 means issues and 3 both kinds of movement; any other result, 1 included, reports on
    // receipts.
    tSlowMovingStock(cutOff, threshold, kind == 2 ? "V" : kind == 3 ? "" : "P", basis).Run();
}

void PrintMinMaxDeviations() {
    int choice = PickFromList(35, 12, NoDialogCallback, " Výběr:"_cp,
                              {"Odchylky od minima", "Odchylky od maxima", "Odchylky od minima a maxima"});
    if (choice == 0) return;
    tMinMaxDeviations(choice).Run();
}

void PrintPriceListReport() {
    int basis = AskPriceBasis(PriceBasisEntries(false));
    if (basis == 0) return;
    std::string title = "                          Ceník                           "_cp;
    PromptText(10, 10, "Zadejte název sestavy"_cp, title);
    // Pads or cuts the title to 60 characters, so the date and page number keep their place in the
    // heading whatever was typed.
    title.resize(60, ' ');
    tPriceListReport(basis, title).Run();
}
