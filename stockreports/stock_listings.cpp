/*
 * Prints the stock listings as subclasses of tItemReport, which supplies the run over the items
 * while the overrides here supply headings, lines and totals. Ask has to come before Run, because
 * the price basis, labels and limits it stores are read while printing. Each item is repriced
 * first, then added to the Level1 totals and printed, so lines and sums rest on the same price.
 * Level1 serves the group in hand and Level2 the grand total. The listing by item may first let
 * the user build an item selection.
 */
#include "stockreports/stock_listings.h"

#include "closing/warehouse_names.h"
#include "framework/dialog_results.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stock/item_file_sort.h"
#include "stockreports/item_report_frame.h"
#include "stockreports/item_selection.h"

#include <algorithm>

namespace {

// Thirteen characters wide, the price picture below eleven; item lines and total lines share these
// pictures, so a changed width moves the columns after it.
constexpr const char* kStockListingsQuantityPicture = "#########.##-";
constexpr const char* kStockListingsPricePicture = "#######.##-";

// The label of the price printed: Esc prints the stored prices under the fixed-price label.
std::string ListingPriceLabel(int basis) {
    // Bases 2 and 3 are sales prices and 1 is the stock price; any other value, 0 included, gets
    // the plain label.
    if (basis == 2 || basis == 3) return SalesPriceLabel(basis);
    return basis == 1 ? StockPriceLabel("  Skl.", " Prům."_cp) : "  Skl.";
}

// The column heading's tail shared by the listings.
std::string ListingColumns(const std::string& label) { return label + "cena MJ      Množství"_cp; }

// A field padded to its capacity, appended to the line without a text of its own: the listings
// build a line for every item of the file.
template <std::size_t N>
void AppendPadded(std::string& line, CStr<N> field) {
    // The stored length is capped at the capacity N, so the copy stays inside the field and N -
    // length cannot wrap below zero. A 20-character field holding 5 gives those 5 and 15 blanks.
    std::size_t length = std::min<std::size_t>(field.Len, N);
    line.append(field.Data, length);
    line.append(N - length, ' ');
}

// Prints Price and Value as they stand in the item, so the caller must have applied the price
// basis before.
void AppendPriceQuantityValue(std::string& line, const tStockItem& item, const char* amountPicture) {
    line += FormatPicX(kStockListingsPricePicture, item.Price);
    AppendPadded(line, item.Unit);
    line += FormatPicX(kStockListingsQuantityPicture, item.Quantity);
    line += FormatPicZ(amountPicture, item.Value);
}

std::string PriceQuantityValue(const tStockItem& item, const char* amountPicture) {
    std::string text;
    AppendPriceQuantityValue(text, item, amountPicture);
    return text;
}

void AppendDates(std::string& line, const tStockItem& item) {
    AppendPadded(line, item.LastReceipt);
    line += ' ';
    AppendPadded(line, item.LastIssue);
}

std::string Dates(const tStockItem& item) {
    std::string text;
    AppendDates(text, item);
    return text;
}

// SK50 and its designation variant.
class tStockListing : public tItemReport {
public:
    // Both amount pictures are 15 characters wide, so they differ in digit grouping and not in
    // column positions. Lead indents the totals six places more in the designation variant, where
    // the wider designation stands ahead of the price.
    explicit tStockListing(bool designation)
        : tItemReport("SK50", 131), Designation(designation), Amount(designation ? "### ### ###.##-" : "###########.##-"),
          Lead(designation ? 46 : 40) {}

    void Ask() {
        Basis = AskPriceBasis(PriceBasisEntries(false));
        Label = ListingPriceLabel(Basis);
        PageOnChange = AskYesNo(35, 12, " Stránkovat při změně skladu"_cp);
        Order = OrderLabel();
        // Only sort order "5" limits the listing by quantity; otherwise Interval stays false and
        // From and To are not looked at.
        if (gSelOrder == "5") AskInterval();
    }

private:
    bool Designation;
    const char* Amount;
    int Lead;
    int Basis = 0;
    std::string Label, Order;
    bool Interval = false;
    double From = 0, To = 0;

    void AskInterval() {
        Interval = true;
        // Asks until the lower bound does not exceed the upper one. Equal bounds are accepted: 5
        // and 5 lists the items with a quantity of exactly 5.
        for (;;) {
            PromptFields(35, 12, NoDialogCallback, " Zadejte množství, odkud pokud tisknout"_cp,
                         {"Od", "        0.00 ", "Do", " 10000000.00 "});
            From = StrToReal(gAnswers[0]);
            To = StrToReal(gAnswers[1]);
            if (From <= To) return;
            ShowWarning("Chybný interval"_cp);
        }
    }

    std::vector<std::string> Heading() override {
        std::string variant = CentreHeadingVariant() ? " Střed"_cp : "";
        std::string closing = "Číslo uzávěrky:"_cp + gSelectedClosingNo;
        std::vector<std::string> lines{gFirmName + "               O P I S   Z Á S O B        "_cp + Order + "      " +
                                       "           Datum: " + WorkDate() + "   L:" + IntToStrW(Page, 3)};
        if (Designation) {
            lines.push_back("Sklad: " + Warehouse + Spaces(92) + closing);
            lines.push_back(" Čís.pol. Název                Označení        "_cp + ListingColumns(Label) +
                            "         Částka  P.přij  P.výd Nomenkl.  DPH Sku"_cp + variant);
        } else {
            lines.push_back("Sklad: " + Warehouse + " " + gWarehouseName + " " + Spaces(60) + closing);
            lines.push_back(" Čís.pol. Název                Nomenklat "_cp + ListingColumns(Label) +
                            "         Částka  P.přij  P.výd Označení        DPH Sku"_cp + variant);
        }
        lines.push_back(FillStr(122, '='));
        return lines;
    }

    void Item(tStockItem& item) override {
        // Changes the item itself, so it must precede the sums and the printing below.
        ApplyPriceBasis(item, Basis);
        // Both bounds belong to the interval: with 0 to 100, a quantity of 100 is listed and
        // 100.01 is not. Leaving before the Add calls keeps skipped items out of the totals.
        if (Interval && (item.Quantity < From || item.Quantity > To)) return;
        Level1.Add(0, item.Quantity);
        Level1.Add(1, item.Value);
        std::string line = ItemNumberText(item);
        // Room for more than the 170 characters kept at the end, so the appends need not keep
        // reallocating.
        line.reserve(180);
        line += ' ';
        AppendPadded(line, item.Name1);
        line += ' ';
        // The two variants swap these fields: the one not printed beside the name follows after
        // the dates, matching the two headings.
        Designation ? AppendPadded(line, item.Designation) : AppendPadded(line, item.Nomenclature);
        line += ' ';
        AppendPriceQuantityValue(line, item, Amount);
        line += ' ';
        AppendDates(line, item);
        line += ' ';
        Designation ? AppendPadded(line, item.Nomenclature) : AppendPadded(line, item.Designation);
        line += ' ';
        line += VatText(item);
        line += Padded(item.Group);
        // The minimum matters because resizing a shorter string to 170 would append null
        // characters; this way only longer lines change.
        line.resize(std::min<std::size_t>(line.size(), 170));
        Print(line);
        PrintName2(item, 10);
    }

    // Slot 0 holds the quantity and slot 1 the value, in the order Item adds them; GrandTotal
    // reads the same slots from Level2.
    std::vector<std::string> GroupTotal() override {
        return {FillStr(122, '-'),
                Spaces(Lead) + "Celkem  " + Group + " " + FormatPicZ(Amount, Level1[0]) + FormatPicZ(Amount, Level1[1])};
    }
    std::string GrandTotal() override {
        return Spaces(Lead) + "Celkem        " + FormatPicZ(Amount, Level2[0]) + FormatPicZ(Amount, Level2[1]);
    }
};

// SK50A: the items by item number, each item's warehouses together with their total.
class tListingByItem : public tItemReport {
public:
    tListingByItem() : tItemReport("SK50A", 129) {
        WarehouseOnFirstPage = false;
        UsesCostCentres = false;
    }

    void Ask() {
        Basis = AskPriceBasis(PriceBasisEntries(true));
        Label = ListingPriceLabel(Basis);
        TotalsOnly = AskYesNo(35, 12, "Tisknout pouze součty za položky"_cp);
    }

private:
    static constexpr const char* kAmount = "###########.##-";
    int Basis = 0;
    std::string Label;
    bool TotalsOnly = false;
    int Count = 0;  // records of the item in hand
    // ChangeGroup receives the first record of the next item, so the finished item's texts and
    // price must be kept here.
    tStockItem Previous;

    std::vector<std::string> Heading() override {
        return {gFirmName + "             O P I S   Z Á S O B        (podle POLOŽEK)             "_cp +
                    "             Datum: " + WorkDate() + "   L:" + IntToStrW(Page, 3),
                Spaces(105) + "Číslo uzávěrky:"_cp + gSelectedClosingNo,
                (TotalsOnly ? " Čís.pol. Počet"_cp : " Čís.pol. Sklad"_cp) + " Název                Nomenklat "_cp +
                    ListingColumns(Label) + "         Částka  P.přij  P.výd Označení        DPH Sku"_cp,
                FillStr(128, '=')};
    }

    // The item number is the group, so records of one item must follow one another; otherwise
    // Count and the totals would restart in the middle of it.
    std::string GroupOf(const tStockItem& item) const override { return Padded(item.ItemNo); }
    void FirstGroup(const tStockItem&) override {}

    void Item(tStockItem& item) override {
        ApplyPriceBasis(item, Basis);
        Level1.Add(0, item.Quantity);
        Level1.Add(1, item.Value);
        ++Count;
        if (!TotalsOnly) {
            Print((ItemNumberText(item) + " " + Padded(item.Warehouse) + " " + Padded(item.Name1) + " " +
                   Padded(item.Nomenclature) + " " + PriceQuantityValue(item, kAmount) + " " + Dates(item) + " " +
                   Padded(item.Designation) + " " + VatText(item) + Padded(item.Group))
                      .substr(0, 129));
            PrintName2(item, 16);
        }
        // Copied after repricing, so the total line shows the same price as the detail line. The
        // copy is made in totals-only mode too, where it is the only source of the item's texts.
        Previous = item;
    }

    void ChangeGroup(const tStockItem& item) override {
        const tStockItem& p = Previous;
        // An item with one record gets no total line in the full listing, since it would repeat
        // the line above. Quantities 5, 7 and 8 in three warehouses give Count 3 and a starred
        // line with 20; its price and texts come from the last record.
        if (Count > 1 || TotalsOnly) {
            std::string line = ItemNumberText(p);
            // Both forms take seven characters, so the name starts in the same column with the
            // count or with the asterisks.
            line += TotalsOnly ? Spaces(1) + IntToStrW(Count, 5) + Spaces(1) : std::string(" ***** ");
            line += Padded(p.Name1) + " " + Padded(p.Nomenclature) + " " + FormatPicX(kStockListingsPricePicture, p.Price) +
                    Padded(p.Unit) + FormatPicZ(kStockListingsQuantityPicture, Level1[0]) + FormatPicZ(kAmount, Level1[1]);
            // Dates belong to a single record and are shown only when there is just one; otherwise
            // 15 blanks fill the same width: two six-character dates, the blank between them and
            // one on each side.
            line += Count == 1 ? Spaces(1) + Dates(p) + " " : Spaces(15);
            line += Padded(p.Designation) + " " + VatText(p) + Padded(p.Group);
            Print(line);
        }
        if (!TotalsOnly) Print("");
        // Must follow the printing above, which still reads the finished item's Level1 sums; Group
        // and Count are then set up for the next item.
        RollTotals();
        Group = GroupOf(item);
        Count = 0;
    }

    // Only the value is summed over all items here; the quantity appears just in the totals of
    // single items.
    std::string GrandTotal() override { return Spaces(60) + "Celkem         " + FormatPicZ(kAmount, Level2[1]); }
};

}  // namespace

void PrintStockListing() {
    tStockListing report(false);
    report.Ask();
    report.Run();
}

void PrintDesignationStockListing() {
    tStockListing report(true);
    report.Ask();
    report.Run();
}

void PrintStockListingByItem() {
    // Order "6" goes straight to the report; any other order has the user build a selection first.
    if (gSelOrder != "6") {
        // Declared inside the block, so the lock lasts for the selection only and is gone before
        // the report asks its questions.
        tFileLock store(DataPath("SKxxx.DTA"), "");
        TfSKVK& window = fSKVK();
        window.PrepareItemSelection(PeriodItemFile(), "$0610");
        window.ShowModal();
        window.CloseList();
        // Nothing found: the selection said so, and there is nothing of the user's to list.
        if (window.Written == 0) return;
    }
    tListingByItem report;
    report.Ask();
    report.Run();
}
