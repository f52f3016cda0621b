/*
 * Prints receipts or issues totalled by item, warehouse and a top group: a chosen part of the job
 * order number in SK17, the designation in SK17O. tGroupedOverview holds the summing and the
 * shared lines, and the two derived classes add the keys, headings and dialogs. The first
 * character of the argument picks receipts or issues. Ask has to precede Run, since it sets the
 * mode, padding and conversion that the printing relies on. SK17 also sets issues against the
 * contracts' material limits, which are summed under the same masked key as the lines.
 */
#include "stockreports/order_overview.h"

#include "closing/period_files.h"
#include "codebooks/contract_limits.h"
#include "framework/dialog_results.h"
#include "framework/pick_list.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/number_picture.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/document_selection.h"
#include "stockreports/overview_engine.h"
#include "stockreports/overview_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The constants index Keys and the sums. kOrderOverviewGroup is the masked order key in SK17 and
// the designation in SK17O; kOrderOverviewGrand has sums but no key of its own.
enum tOrderOverviewLevel { kOrderOverviewItem = 1, kOrderOverviewWarehouse = 2, kOrderOverviewGroup = 3, kOrderOverviewGrand = 4 };
enum tOrderOverviewFigure { kOrderOverviewAmount = 0, kOrderOverviewQuantity = 1, kOrderOverviewDeviation = 2 };

constexpr const char* kOrderOverviewWide = "#########.##-";
// kOrderOverviewWide laid out once: the totals lay out tens of thousands of figures a run.
const tNumberPicture& WidePicture() {
    // Built on the first call and reused, so the picture is parsed only once.
    static const tNumberPicture picture(kOrderOverviewWide);
    return picture;
}
constexpr const char* kLimitsFile = "zakmuv.dta";

// What both overviews share: receipts or issues, the print mode, the pad of the total lines,
// the item's factor and the detail and item lines.
class tGroupedOverview : public tDocumentOverview {
protected:
    // The first character is taken off and the rest goes to the base class: "P123" means receipts
    // with "123", "V" means issues with an empty argument. The size test matters because substr(1)
    // throws on an empty string.
    tGroupedOverview(const std::string& code, const std::string& param)
        : tDocumentOverview(code, 121, param.size() > 1 ? param.substr(1) : ""),
          Receipts(!param.empty() && param[0] == 'P') {}

    bool Receipts;
    int Mode = 1;
    std::string Pad;
    // Belongs to the item in hand: SumLine divides by it and PrintItemLine prints it, so it may
    // change only after the item's group has closed.
    tTrackedFactor Factor;

    const std::string& Key(int level) const { return Keys[static_cast<std::size_t>(level)]; }
    // Onto a total line: the deviation column of receipts.
    void AppendReceiptDeviation(std::string& line, int level) const {
        // Issues get no such column. With average prices the sum stays zero, because SumLine adds
        // no deviation then.
        if (Receipts) WidePicture().Append(line, Sum(level, kOrderOverviewDeviation));
    }
    std::string ReceiptDeviation(int level) const {
        std::string deviation;
        AppendReceiptDeviation(deviation, level);
        return deviation;
    }

    // Without conversion the lookup is skipped, and the factor is not used either.
    void LookUpFactor(const tDocumentLine& line) {
        if (Conversion) Factor = FactorFor(line.Warehouse.Get(), line.ItemNo.Get());
    }
    // Into level 1, quantity in the tracked unit; print mode 1 lists the line.
    void SumLine(const tDocumentLine& line, bool quantityX) {
        double q = Real6Value(line.Quantity);
        // The test keeps a missing or zero factor from dividing; the quantity then stays in its
        // own unit. With a factor of 12, a quantity of 120 counts as 10. The amount is left as it
        // is.
        if (Conversion && std::fabs(Factor.Factor) > 0.00001) q /= Factor.Factor;
        Add(kOrderOverviewItem, kOrderOverviewAmount, Real6Value(line.Amount));
        Add(kOrderOverviewItem, kOrderOverviewQuantity, q);
        // With average prices the detail column is headed as a price, which would make no sense as
        // a sum.
        if (!gAveragePrices) Add(kOrderOverviewItem, kOrderOverviewDeviation, Real6Value(line.Deviation));
        if (Mode == 1) PrintDetailLine(line, q, quantityX);
    }
    // Apart from the sums, which run for every line: their call stays small.
    [[gnu::noinline]] void PrintDetailLine(const tDocumentLine& line, double q, bool quantityX) {
        std::string text = (Receipts ? "Příj/ČŘ: "_cp : "Výd./ČŘ: "_cp) + line.DocNo.Get() + "/" + line.RowNo.Get() + " Dat: " +
                           line.DocDate.Get() + " " + Fitted(line.Text.Get(), 20) + " Zak:" + Fitted(line.Job.Get(), 10) +
                           Spaces(13) + (quantityX ? FormatPicX(kOrderOverviewWide, q) : FormatPic(kOrderOverviewWide, q)) + "  " +
                           FormatPic(kOrderOverviewWide, line.Amount);
        // Receipts show the deviation here; with average prices the column appears for issues too,
        // under the price heading.
        if (Receipts || gAveragePrices) text += FormatPic(kOrderOverviewWide, line.Deviation);
        Print(text);
    }
    // The item line of the group closing; convertedX: the converted quantity shows more decimals.
    void PrintItemLine(const tOverviewItem& item, bool convertedX) {
        // Reads the sums of the item level, so it has to run before CloseItem clears the quantity
        // of an item kept in money.
        std::string line = ItemColumns(Key(kOrderOverviewItem), item);
        double q = Sum(kOrderOverviewItem, kOrderOverviewQuantity);
        if (Conversion) {
            line += "  " + Factor.Group + " " + FormatPic("########.#####", Factor.Factor) + "  " +
                    (convertedX ? FormatPicX(kOrderOverviewWide, q) : FormatPic(kOrderOverviewWide, q));
        } else {
            // As wide as the factor part above with a group of three characters: 2 + 3 + 1 + 14 +
            // 2 = 22. The quantities line up with or without conversion.
            line += Spaces(22) + FormatPicX(kOrderOverviewWide, q);
        }
        Print(line + "  " + FormatPic(kOrderOverviewWide, Sum(kOrderOverviewItem, kOrderOverviewAmount)));
    }
    // A total line begun with its label and key, room made for the whole line: totals close
    // every group of the higher levels.
    std::string TotalLine(std::string_view label, const std::string& key) const {
        std::string line;
        line.reserve(static_cast<std::size_t>(Width) + 32);
        (line += label) += key;
        return line;
    }
    // "Celkem sklad:" after blanks, quantityX as the report shows it.
    void PrintWarehouseTotal(int blanks, bool quantityX) {
        // The blanks make up the difference between a warehouse number and the report's wider
        // group key: 5 beside a ten-character order key in SK17, 10 beside a fifteen-character
        // designation in SK17O. Pad then starts in the same column on the total lines.
        double q = Sum(kOrderOverviewWarehouse, kOrderOverviewQuantity);
        std::string line = TotalLine("Celkem sklad:   ", Key(kOrderOverviewWarehouse));
        line.append(static_cast<std::size_t>(blanks), ' ');
        line += Pad;
        if (quantityX) {
            WidePicture().AppendX(line, q);
        } else {
            WidePicture().Append(line, q);
        }
        line += "  ";
        WidePicture().Append(line, Sum(kOrderOverviewWarehouse, kOrderOverviewAmount));
        AppendReceiptDeviation(line, kOrderOverviewWarehouse);
        Print(line);
    }
    // The quantity and the amount of a level onto a total line.
    void AppendFigures(std::string& line, int level) const {
        WidePicture().Append(line, Sum(level, kOrderOverviewQuantity));
        line += "  ";
        WidePicture().Append(line, Sum(level, kOrderOverviewAmount));
    }
    std::string Figures(int level) const {
        std::string figures;
        AppendFigures(figures, level);
        return figures;
    }
    // The stars fill the place of the group key, so their number is that key's width: 10 in SK17,
    // 15 in SK17O.
    void PrintGrandTotal(int stars) {
        Print((Receipts ? "Celkem příjem:  "_cp : "Celkem výdej:   "_cp) + FillStr(stars, '*') + Pad + Figures(kOrderOverviewGrand) +
              ReceiptDeviation(kOrderOverviewGrand));
    }
};

// ---- SK17 ----

class tOrderOverview : public tGroupedOverview {
public:
    explicit tOrderOverview(const std::string& param) : tGroupedOverview("SK17", param) {}

    bool Ask() {
        // Comes before the limits are read below, because they are keyed by the Position and Count
        // asked here.
        AskOrderPart();
        // A non-empty SKZAK selects mode 5, which the list does not offer. It is cleared at once
        // so that the next run shows the list again.
        if (!GetJobParam("SKZAK").empty()) {
            Mode = 5;
            SetJobParam("SKZAK", "");
        } else {
            Mode = PickFromListChoice();
        }
        // Modes 1 and 2 push the totals under the item columns: 16 for the label + 10 for the
        // order key + 53 = 79. The other modes print no item line and need less.
        Pad = Spaces(Mode >= 3 ? 16 : 53);
        if (Mode <= 2) AskConversion();
        NeedsItems = Mode <= 2;  // the other modes print no item
        // Without a filled limits file Limits stays empty, and the totals and headings leave the
        // limit out.
        if (FileLength(DataPath(kLimitsFile)) > 0) {
            LimitsOn = true;
            Limits = ContractLimitsByKey(Position, Count);
        }
        return true;
    }

private:
    int Position = 1, Count = 10;
    bool LimitsOn = false;
    std::map<std::string, double> Limits;
    // Mode 5 prints its document line when the group closes, and by then the run has moved on to
    // another line. The values are therefore taken from this copy.
    tDocumentLine Kept{};  // the first line of the item or document in hand
    const std::string Dashes = FillStr(121, '-');
    std::string Columns;  // ColumnsLine, made at the first heading
    // These three form the cache of OrderKey; they are mutable because KeyOf is const.
    mutable bool OrderKeyKept = false;
    mutable decltype(tDocumentLine::Job) KeptJob;
    mutable std::string KeptOrderKey;

    // " Tisk " with the fourth entry; Esc counts as 1.
    static int PickFromListChoice() {
        int choice = PickFromList(35, 12, NoDialogCallback, " Tisk ",
                                  {"Všech dokladů a součtů"_cp, "Pouze součty za skladové položky "_cp,
                                   "Pouze součty za ravoro a zakázky "_cp, "Pouze součty za zakázky "_cp});
        return choice >= 1 && choice <= 4 ? choice : 1;
    }

    // Asked again until the part fits the ten characters; a position of 0 does not fit.
    void AskOrderPart() {
        // The count offered is the one that reaches the end of the number: position 4 offers 11 -
        // 4 = 7.
        int p = 1;
        for (;;) {
            PromptFields(25, 12, NoDialogCallback, "Zadejte rozsah zakázky pro součtování"_cp,
                         {"Zadejte číslo pozice [1 až 10] v zakázce, od které vytvářet součty"_cp, IntToStrW(p, 2),
                          "Zadejte počet míst [1 až "_cp + IntToStrW(11 - p, 2) + "] v zakázce, pro vytváření součtů"_cp,
                          IntToStrW(11 - p, 2)});
            // abs drops a minus sign, so -3 is taken as 3.
            int position = std::abs(StrToInt0(gAnswers[0]));
            int count = std::abs(StrToInt0(gAnswers[1]));
            // Both limits together keep the part within ten characters: position 4 with count 7
            // ends at character 10, while count 8 is refused.
            if (position >= 1 && position <= 10 && count >= 1 && count <= 11 - position) {
                Position = position;
                Count = count;
                return;
            }
            // A position of 15 comes back as 10 with count 1.
            p = std::min(position, 10);  // offered again with the count that fits it
        }
    }

    // Asked for every line, and the lines of one job order come together: the last key is kept.
    const std::string& OrderKey(const tDocumentLine& line) const {
        auto job = line.Job;
        // The whole field is compared, length and unused bytes included. A difference in unused
        // bytes only costs a new computation and never gives a wrong key.
        if (!OrderKeyKept || std::memcmp(&job, &KeptJob, sizeof job) != 0) {
            KeptJob = job;
            KeptOrderKey = MaskedPart(job.Get(), 10, Position, Count);
            OrderKeyKept = true;
        }
        // KeyOf hands out a view of this string, so the view holds only until a line with another
        // job order is asked about.
        return KeptOrderKey;
    }

    std::string_view KeyOf(const tDocumentLine& line, int level) const override {
        // In mode 5 the lowest level groups documents instead of items, and its sums are those of
        // one document.
        if (level == kOrderOverviewItem) return Mode == 5 ? FieldKey(line.DocNo) : FieldKey(line.ItemNo);
        if (level == kOrderOverviewWarehouse) return FieldKey(line.Warehouse);
        return OrderKey(line);
    }
    // Has to name the field from which KeyOf takes its key in the same mode. A change to one of
    // them needs the other changed too.
    tKeyField KeyField(int level) const override {
        if (level == kOrderOverviewItem && Mode == 5) return LineField(&tDocumentLine::DocNo);
        if (level == kOrderOverviewItem) {
            // Modes 3 and 4 print no item and look up no unit: the item's close only rolls up,
            // unless the empty unit counts as kept in money.
            tKeyField field = LineField(&tDocumentLine::ItemNo);
            // Mode 5 has returned above, so the test covers only modes 3 and 4.
            field.Quiet = Mode >= 3 && !KeptInMoney("");
            return field;
        }
        if (level == kOrderOverviewWarehouse) return LineField(&tDocumentLine::Warehouse);
        return LineField(&tDocumentLine::Job);  // the masked order key
    }

    void FirstLine(const tDocumentLine& line) override {
        Kept = line;
        LookUpFactor(line);
    }
    void AfterBreak(int level, const tDocumentLine& line) override {
        if (level == kOrderOverviewItem && Mode == 5) Kept = line;  // only the document line prints from it
        // The factor depends on warehouse and item, so a break reported for the order level alone
        // needs no lookup.
        if (level <= kOrderOverviewWarehouse) LookUpFactor(line);
    }

    std::vector<std::string> Heading() override {
        std::string title = gFirmName + (Receipts ? "    PŘÍJEM PODLE ZAKÁZEK    "_cp : "     VÝDEJ PODLE ZAKÁZEK    "_cp);
        // Only modes 1 and 2 start a page per order, so only there can the title name a single
        // order.
        if (Mode <= 2) title += "Zakázka: "_cp + OrderKey(Current);
        if (Receipts) title += Spaces(10);
        // Kept after the first page; Mode, Conversion and LimitsOn must be settled before the
        // first heading.
        if (Columns.empty()) Columns = ColumnsLine();
        return {title + Spaces(23) + "D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(), Columns, FillStr(121, '=')};
    }
    // The column heading, the same on every page of the run.
    std::string ColumnsLine() const {
        // The deviation gets a heading only for receipts without average prices; with average
        // prices it is not summed.
        bool deviation = Receipts && !gAveragePrices;
        std::string columns;
        if (Mode <= 2) {
            columns = (Conversion ? " Čís.pol. Název                Nomenklat       Cena/MJ    Skup.    Koeficient      Množství"_cp
                                  : " Čís.pol. Název                Nomenklat       Cena/MJ                             Množství"_cp) +
                      "    Celk.částka"_cp + (deviation ? " Cen. odchyl." : "") + (gAveragePrices && Mode == 1 ? "   Prům. cena"_cp : "");
        } else if (Mode <= 4) {
            // The limit columns are announced only for issues, since OrderTotal ignores limits for
            // receipts.
            columns = Spaces(58) + "Celk.částka"_cp + (deviation ? " Cen. odchyl." : "") +
                      (!Receipts && LimitsOn ? "  Limit materiálu     Plnění"_cp : "");
        } else {
            columns = " Č.výd. Text                 Datum  Střed DP              Celk.částka"_cp + (deviation ? " Cen. odchyl." : "");
        }
        return columns;
    }

    void Line(const tDocumentLine& line) override { SumLine(line, true); }

    void CloseGroup(int level, const tDocumentLine*) override {
        if (level == kOrderOverviewItem) return CloseItem();
        if (level == kOrderOverviewWarehouse) {
            if (Mode <= 2) Print(Dashes);
            // Mode 4 prints order totals alone, so its warehouses close silently and their sums
            // only pass upwards.
            if (Mode != 4) PrintWarehouseTotal(5, true);
            if (Mode != 3 && Mode != 4) Print("");
            return;
        }
        if (Mode != 4) Print(Dashes);
        Print(OrderTotal());
        // In modes 1 and 2 the next order begins on a new page. Final suppresses the heading after
        // the last order, where nothing but the grand total follows.
        if (Mode <= 2 && !Final) PrintHeading();
        if (Mode >= 3) Print("");
    }

    // Modes 3 and 4 print nothing here, and KeyField marks the level Quiet on that ground. Output
    // added for those modes has to be matched there.
    void CloseItem() {
        if (Mode == 1) Print(Dashes);
        // Stays empty in modes 3 to 5, which look up no item, so KeptInMoney is asked about an
        // empty unit.
        std::string unit;
        if (Mode <= 2) {
            tOverviewItem item = ItemFor(Key(kOrderOverviewWarehouse), Key(kOrderOverviewItem));
            unit = item.Unit;
            PrintItemLine(item, false);
        }
        if (Mode == 5) {
            Print(" " + Kept.DocNo.Get() + " " + Fitted(Kept.Text.Get(), 20) + " " + Kept.DocDate.Get() + " " +
                  Kept.CostCentre.Get() + " " + Kept.MovementKind.Get() + Spaces(12) + FormatPicX(kOrderOverviewWide, Sum(kOrderOverviewItem, kOrderOverviewAmount)) +
                  ReceiptDeviation(kOrderOverviewItem));
        }
        if (Mode == 1) Print("");
        // Follows the printing, so the item line shows the quantity while the higher totals do not
        // count it.
        if (KeptInMoney(unit)) SetSum(kOrderOverviewItem, kOrderOverviewQuantity, 0);
    }

    std::string OrderTotal() const {
        std::string line = TotalLine("Celkem Zak. :   ", Key(kOrderOverviewGroup));
        auto limit = Limits.find(Key(kOrderOverviewGroup));
        // Receipts, an unknown key and a limit of zero all end in 0 and take the plain line below.
        // That also keeps the division for the percentage away from zero.
        double l = !Receipts && limit != Limits.end() ? limit->second : 0;
        if (l == 0) {
            line += Pad;
            AppendFigures(line, kOrderOverviewGroup);
            AppendReceiptDeviation(line, kOrderOverviewGroup);
            return line;
        }
        static const tNumberPicture percent("####.###- %");
        // Amount against limit in percent: 1500 issued on a limit of 2000 give 75.
        double fulfilment = Sum(kOrderOverviewGroup, kOrderOverviewAmount) / l * 100;
        // The narrow modes put the limit and the percentage behind the figures, under their
        // headings. Issues alone get here, so no deviation is appended.
        if (Mode == 3 || Mode == 4) {
            line += Pad;
            AppendFigures(line, kOrderOverviewGroup);
            line.append(4, ' ');
            WidePicture().Append(line, l);
            line += "  ";
            percent.Append(line, fulfilment);
            return line;
        }
        // Here the limit text takes the place of Pad. In modes 1 and 2 the width is the same: 16 +
        // 13 + 10 + 11 + 3 = 53, so the figures stay in their columns.
        line += "  Limit mater.: ";
        WidePicture().Append(line, l);
        line += "  Plnění: "_cp;
        percent.Append(line, fulfilment);
        line += "   ";
        AppendFigures(line, kOrderOverviewGroup);
        return line;
    }

    void GrandTotal() override { PrintGrandTotal(10); }
};

// ---- SK17O ----

class tDesignationOverview : public tGroupedOverview {
public:
    explicit tDesignationOverview(const std::string& param) : tGroupedOverview("SK17O", param) {
        ItemsFromSelection = true;
        LinesFile = kSelectedLinesFile;
    }

    bool Ask() {
        // This report works only on selected items; without any, no dialog opens and no report
        // follows.
        if (FileLength(DataPath(kItemSelectionFile)) < 1) return false;
        Mode = AskOverviewPrintChoice("Pouze součty za ravoro a střediska "_cp);
        if (SalesPriceVariantOn() && AskYesNo(35, 12, "Přejete si provést přepočet na prodejní cenu 1"_cp)) {
            SalesPrice = true;
            PriceLabel = "Prod.cena1";
        }
        // 16 for the label + 15 for the designation + 48 = 79, the same column as in SK17.
        Pad = Spaces(Mode == 3 ? 10 : 48);
        if (Mode != 3) AskConversion();
        // Runs last because it needs the answer about the sales price; its result decides whether
        // the report is printed.
        return FilterSelectedLines(SalesPrice);
    }

private:
    bool SalesPrice = false;
    std::string PriceLabel = "      Cena";
    // Kept apart from Keys because CloseGroup prints the next page's heading while the old
    // designation is still closing.
    std::string HeadingDesignation;

    // Receipts at stock prices carry a deviation column: their rules are wider.
    std::string Rule(bool allModes) const {
        // The deviation column takes ten more characters, 121 instead of 111. With false, mode 3
        // keeps the short rule; true is passed only from modes 1 and 2.
        return FillStr(Receipts && !gAveragePrices && (allModes || Mode != 3) ? 121 : 111, '-');
    }

    std::string_view KeyOf(const tDocumentLine& line, int level) const override {
        if (level == kOrderOverviewItem) return FieldKey(line.ItemNo);
        if (level == kOrderOverviewWarehouse) return FieldKey(line.Warehouse);
        return FieldKey(line.Designation);
    }
    tKeyField KeyField(int level) const override {
        if (level == kOrderOverviewItem) return LineField(&tDocumentLine::ItemNo);
        if (level == kOrderOverviewWarehouse) return LineField(&tDocumentLine::Warehouse);
        return LineField(&tDocumentLine::Designation);
    }

    void FirstLine(const tDocumentLine& line) override {
        // Gives the first page its designation; later ones are set in CloseGroup.
        HeadingDesignation = line.Designation.Get();
        LookUpFactor(line);
    }
    void AfterBreak(int level, const tDocumentLine& line) override {
        if (level <= kOrderOverviewWarehouse) LookUpFactor(line);
    }

    std::vector<std::string> Heading() override {
        std::string title = gFirmName + (Receipts ? "    PŘÍJEM PODLE OZNAČENÍ   "_cp : "     VÝDEJ PODLE OZNAČENÍ   "_cp);
        if (Mode != 3) title += "Označení: "_cp + Fitted(HeadingDesignation, 15);
        if (Receipts) title += Spaces(13);
        bool deviation = Receipts && !gAveragePrices;
        std::string columns;
        if (Mode != 3) {
            columns = " Čís.pol. Název                Nomenklat  "_cp + PriceLabel +
                      (Conversion ? "/MJ   Skup.    Koeficient      Množství"_cp : "/MJ                            Množství"_cp) +
                      "    Celk.částka"_cp + (deviation ? " Cen. odchyl." : "");
            if (gAveragePrices && Mode == 1) columns += SalesPrice ? "   Prod.cena1" : "   Prům. cena"_cp;
        } else {
            columns = Spaces(58) + "Celk.částka"_cp + (deviation ? " Cen. odchyl." : "");
        }
        return {title + Spaces(12) + "D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(), columns,
                FillStr(deviation && Mode != 3 ? 121 : 111, '=')};
    }

    void Line(const tDocumentLine& line) override { SumLine(line, false); }

    void CloseGroup(int level, const tDocumentLine* next) override {
        if (level == kOrderOverviewItem) return CloseItem();
        if (level == kOrderOverviewWarehouse) {
            if (Mode != 3) Print(Rule(true));
            PrintWarehouseTotal(10, false);
            if (Mode != 3) Print("");
            return;
        }
        Print(Rule(false));
        Print("Celkem Ozn. :   " + Fitted(Key(kOrderOverviewGroup), 15) + Pad + Figures(kOrderOverviewGroup) + ReceiptDeviation(kOrderOverviewGroup));
        // Has to stand between the total line and PrintHeading: the total belongs to the old
        // designation, the heading to the next. After the last line there is no next one, and the
        // old value stays.
        if (next) HeadingDesignation = next->Designation.Get();
        if (Mode != 3 && !Final) PrintHeading();
        if (Mode == 3) Print("");
    }

    void CloseItem() {
        if (Mode == 1) Print(Rule(true));
        std::string unit;
        if (Mode != 3) {
            tOverviewItem item = ItemFor(Key(kOrderOverviewWarehouse), Key(kOrderOverviewItem));
            // Replaces the price only in this local copy, before the item line prints it.
            if (SalesPrice) item.Price = item.SalesPrice1;
            unit = item.Unit;
            PrintItemLine(item, true);
        }
        if (Mode == 1) Print("");
        if (KeptInMoney(unit)) SetSum(kOrderOverviewItem, kOrderOverviewQuantity, 0);
    }

    void GrandTotal() override { PrintGrandTotal(15); }

    void Finished() override { DeleteSelectionFile(); }
};

}  // namespace

// Sums the material limits of the contracts under the masked part of their number. Contracts that
// share the part are added up: limits of 1000 and 500 give 1500. The length 10, the position and
// the count have to be those OrderKey uses, otherwise the totals find no limit. A file that does
// not open gives an empty map.
std::map<std::string, double> ContractLimitsByKey(int position, int count) {
    std::map<std::string, double> limits;
    tRecFile file;
    OpenRecFile(file, kLimitsFile, "i", sizeof(tContractLimit));
    if (!file.IsOpen()) return limits;
    tContractLimit contract;
    while (!RecEof(file)) {
        // Every record is read into the same buffer, so the view taken below is valid only until
        // the next read. Taking the smaller of Len and Capacity keeps it inside the field when the
        // length byte is too large.
        ScanRec(file, &contract);
        // The number's bytes in place (CStr is byte-aligned): no copy of it per contract.
        std::string_view number(contract.Contract.Data, std::min<std::size_t>(contract.Contract.Len, contract.Contract.Capacity));
        limits[MaskedPart(number, 10, position, count)] += double(contract.MaterialLimit);
    }
    CloseRecFile(file);
    return limits;
}

void PrintOverviewByOrder(const std::string& param) {
    tOrderOverview report(param);
    // No lines file is deleted here, since SK17 does not run on filtered lines.
    if (report.Ask()) report.Run();
}

void PrintOverviewByDesignation(const std::string& param) {
    tDesignationOverview report(param);
    if (!report.Ask()) return;
    report.Run();
    DeleteFiles(DataPath(kSelectedLinesFile));
}

// The codes start with V for issues and P for receipts, the letter that the constructor tests. By
// order the item selection is not consulted in Ask, so it need not come before the documents.
void RunIssuesByOrder() { RunDocumentOverview("V2", tOverviewItems::AfterDocuments, "PrintOverviewByOrder", PrintOverviewByOrder); }

void RunReceiptsByOrder() {
    RunDocumentOverview("P2", tOverviewItems::AfterDocuments, "PrintOverviewByOrder", PrintOverviewByOrder);
}

void RunIssuesByDesignation() {
    // BeforeDocuments matters here: Ask gives up when the item selection is empty, and the lines
    // are filtered by it.
    RunDocumentOverview("V5", tOverviewItems::BeforeDocuments, "PrintOverviewByDesignation", PrintOverviewByDesignation);
}

void RunReceiptsByDesignation() {
    RunDocumentOverview("P5", tOverviewItems::BeforeDocuments, "PrintOverviewByDesignation", PrintOverviewByDesignation);
}
