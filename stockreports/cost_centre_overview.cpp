/*
 * Prints two listings of stock document lines grouped by cost centre, warehouse and item: SK16 for
 * receipts or issues alone, and SK16PV with both side by side. The shared base supplies the group
 * keys, the print choice, the conversion to a tracked unit and the common columns, while each
 * report fills in the hooks for headings, lines, group closes and the grand total. Ask has to come
 * before Run, because the hooks read the answers it stores. Lines add only to the item sums; the
 * closes of the outer groups read the sums of their own level. SK16 can also write its item sums
 * to a work file for a later transfer.
 */
#include "stockreports/cost_centre_overview.h"

#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "runtime/users.h"
#include "stockreports/document_selection.h"
#include "stockreports/overview_engine.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// Empty until SetReceiptTransfer is called. SK16 tests it before the call and shows a warning when
// nothing has been set.
tReceiptTransfer gReceiptTransfer;

// Numbered from the innermost group outwards. The same numbers select the key in KeyOf and Key,
// the level passed to CloseGroup and the level of a sum, so they must not be renumbered on their
// own.
enum tLevel { kItem = 1, kWarehouse = 2, kCentre = 3, kGrand = 4 };

// The lines below are built by appending to one string: SK16 writes one or two of them for
// every line of =sk01.wrk.
void AppendFitted(std::string& line, std::string_view text, std::size_t width) {
    // Cutting the text first keeps width - text.size() from going below zero, which would wrap
    // round as an unsigned count. With width 4, "ks" becomes "ks" and two blanks, and "abcdef"
    // becomes "abcd".
    text = text.substr(0, std::min(text.size(), width));
    line += text;
    line.append(width - text.size(), ' ');
}

// The groups of both reports: cost centre, warehouse, item; the print choice, the conversion
// and the item's group and factor for the lines in hand.
class tCentreOverview : public tDocumentOverview {
protected:
    // The first character of param belongs to the report itself, and only what follows it goes to
    // the base. An empty or one-character param passes on an empty string.
    tCentreOverview(const std::string& code, int width, const std::string& param)
        : tDocumentOverview(code, width, param.size() > 1 ? param.substr(1) : "") {}

    // 1 prints document lines and item lines, 2 item lines without the documents, 3 only the
    // totals of warehouses, centres and the whole.
    int Choice = 1;
    // Belongs to the warehouse and item of the lines in hand. CloseItem still prints the group and
    // factor of the item being closed, so the close must run before the factor of the next line is
    // looked up.
    tTrackedFactor Factor;

    // The print choice and, for choices 1 and 2, the conversion.
    void AskChoiceAndUnit(bool pagingQuestion, bool& pagePerCentre) {
        Choice = AskOverviewPrintChoice("Pouze součty za ravoro a střediska "_cp);
        // Set before the question so that the caller gets a definite answer even when nothing is
        // asked. The totals-only choice asks neither about paging nor about conversion.
        pagePerCentre = false;
        if (Choice != 3 && pagingQuestion) pagePerCentre = AskYesNo(35, 12, "Stránkovat při změně střediska"_cp);
        if (Choice != 3) AskConversion();
    }

    // The view points into the line or its key storage rather than at a string built here, so
    // nothing is allocated for each comparison. Anything that is neither item nor warehouse level
    // falls through to the cost centre.
    std::string_view KeyOf(const tDocumentLine& line, int level) const override {
        if (level == kItem) return FieldKey(line.ItemNo);
        if (level == kWarehouse) return FieldKey(line.Warehouse);
        return FieldKey(line.CostCentre);
    }
    tKeyField KeyField(int level) const override {
        if (level == kItem) {
            tKeyField field = LineField(&tDocumentLine::ItemNo);
            field.Quiet = Choice == 3 && !Conversion;  // the item's close prints nothing
            return field;
        }
        if (level == kWarehouse) return LineField(&tDocumentLine::Warehouse);
        return LineField(&tDocumentLine::CostCentre);
    }
    void FirstLine(const tDocumentLine& line) override { LookUpFactor(line); }
    // The level does not matter: a change of centre or warehouse can bring another factor even
    // when the item number stays the same, since the factor is looked up by warehouse and item
    // together.
    void AfterBreak(int, const tDocumentLine& line) override { LookUpFactor(line); }
    void LookUpFactor(const tDocumentLine& line) {
        if (Conversion) Factor = FactorFor(line.Warehouse.Get(), line.ItemNo.Get());
    }
    // The line's quantity in the tracked unit.
    double Quantity(const tDocumentLine& line) const {
        double q = Real6Value(line.Quantity);
        // The factor says how many stock units make one tracked unit: 100 with a factor of 25
        // gives 4. A factor of practically zero leaves the quantity unconverted instead of
        // dividing by it; the absolute value lets negative factors through to the division.
        return Conversion && std::fabs(Factor.Factor) > 0.00001 ? q / Factor.Factor : q;
    }
    const std::string& Key(int level) const { return Keys[static_cast<std::size_t>(level)]; }

    // The item line's first columns: number, name, nomenclature, price and unit.
    std::string ItemColumns(const tOverviewItem& item, const char* pricePicture) const {
        // Leading zeros are blanked for the printed line only; CsvStart writes the key as it is
        // stored.
        std::string line = BlankLeadingZeros(Key(kItem));
        line.reserve(static_cast<std::size_t>(Width) + 16);
        line += ' ';
        AppendFitted(line, item.Name, 20);
        line += ' ';
        AppendFitted(line, item.Nomenclature, 9);
        line += ' ';
        line += FormatPic(pricePicture, item.Price);
        line += '/';
        AppendFitted(line, item.Unit, 4);
        return line;
    }
    std::string CsvStart(const tOverviewItem& item) const {
        std::string line;
        line.reserve(96);
        // Every field is closed by its own semicolon, the unit below included, so callers append
        // the first figure directly without a separator.
        for (const std::string* field : {&Key(kCentre), &Key(kWarehouse), &Key(kItem), &item.Name}) (line += *field) += ';';
        line += SpreadsheetNumber(FormatPic("######,##", item.Price));
        ((line += ';') += item.Unit) += ';';
        return line;
    }
    // The detail line: its label, then the document part.
    static std::string DocumentPart(const std::string& label, const tDocumentLine& line, const char* dateLabel,
                                    const char* jobLabel) {
        // The result ends with the job padded to 10 characters. Callers add fixed runs of blanks
        // after it to reach their figure columns, so a change of width here shifts the figures of
        // both reports.
        std::string text;
        text.reserve(160);
        text += label;
        (text += line.DocNo.Get()) += '/';
        ((text += line.RowNo.Get()) += dateLabel) += line.DocDate.Get();
        text += ' ';
        AppendFitted(text, line.Text.Get(), 20);
        text += jobLabel;
        AppendFitted(text, line.Job.Get(), 10);
        return text;
    }
};

// ---- SK16 ----

enum tSk16Figure { kAmount = 0, kQuantity = 1, kDeviation = 2 };

constexpr const char* kWide = "#########.##-";

class tCostCentreOverview : public tCentreOverview {
public:
    // Only a param beginning with P makes this the receipts report; any other letter, or an empty
    // param, gives issues.
    explicit tCostCentreOverview(const std::string& param)
        : tCentreOverview("SK16", 117, param), Receipts(!param.empty() && param[0] == 'P') {}

    bool Ask() {
        AskChoiceAndUnit(true, PagePerCentre);
        // Brings the figures of the total lines under their columns: the totals-only layout has no
        // item columns to clear and needs only the short indent.
        Indent = Spaces(Choice == 3 ? 10 : 55);
        // The sum file is written just for receipts listed by item with a conversion, as its
        // records carry the tracked unit and the group taken from the factor.
        Transfer = Choice == 2 && Receipts && Conversion;
        return true;
    }

private:
    bool Receipts;
    bool PagePerCentre = false;
    bool Transfer = false;
    bool FirstCentre = true;
    std::string Indent;
    tRecFile SumFile;

    std::string Figures(int level) const {
        std::string text = FormatPicX(kWide, Sum(level, kQuantity)) + "  " + FormatPic(kWide, Sum(level, kAmount));
        return Receipts ? text + FormatPic(kWide, Sum(level, kDeviation)) : text;
    }
    void CentreLines(const std::string& centre) {
        PrintLine("");
        PrintLine("Středisko: "_cp + centre);
        PrintLine("");
        // These lines go out through PrintLine, so the page's line count is raised by hand; the
        // number must match the calls above.
        Lines += 3;
    }

    std::vector<std::string> Heading() override {
        std::string title = Receipts ? "    PŘÍJEM PODLE STŘEDISEK  "_cp : "     VÝDEJ PODLE STŘEDISEK  "_cp;
        // The deviation has a column only for receipts outside average pricing. Under average
        // prices the detail listing heads that place as the average price instead.
        bool deviation = Receipts && !gAveragePrices;
        std::string columns;
        if (Choice == 3) {
            columns = Spaces(47) + "Celk.částka"_cp + (deviation ? " Cen. odchyl." : "");
        } else {
            columns = (Conversion ? " Čís.pol. Název                Nomenklat       Cena/MJ   Skup.   Koeficient     Množství"_cp
                                  : " Čís.pol. Název                Nomenklat       Cena/MJ                          Množství"_cp) +
                      "    Celk.částka"_cp + (deviation ? " Cen. odchyl." : "") +
                      (gAveragePrices && Choice == 1 ? "   Prům. cena"_cp : "");
        }
        return {gFirmName + title + Spaces(35) + "  D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(), columns,
                FillStr(116, '=')};
    }

    void Start() override {
        PrintCsvLine("Střed;Sklad;Čís.pol.;Název;Cena;MJ;Množství;Částka;"_cp);
        if (Transfer) OpenRecFile(SumFile, ReceiptSumFile(), "o", sizeof(tReceiptSumLine));
    }

    void BeforeLine() override {
        // Heads the first centre only. Each later centre is announced by CloseGroup when the one
        // before it closes, so dropping the flag would print the centre before every line.
        if (!FirstCentre) return;
        FirstCentre = false;
        CentreLines(Key(kCentre));
    }

    void Line(const tDocumentLine& line) override {
        double q = Quantity(line);
        Add(kItem, kAmount, Real6Value(line.Amount));
        Add(kItem, kQuantity, q);
        // Under average prices the Deviation field is printed below the average price heading, and
        // adding up prices would give a meaningless total. The sum then stays at zero.
        if (!gAveragePrices) Add(kItem, kDeviation, Real6Value(line.Deviation));
        if (Choice != 1) return;
        static const std::string receipt = "Příj/Čř: "_cp, issue = "Výd./Čř: "_cp;
        std::string text = DocumentPart(Receipts ? receipt : issue, line, " Dat: ", " Zak:");
        text.append(10, ' ');
        (text += FormatPicX(kWide, q)) += "  ";
        text += FormatPic(kWide, line.Amount);
        if (Receipts || gAveragePrices) text += FormatPic(kWide, line.Deviation);
        Print(text);
    }

    void CloseGroup(int level, const tDocumentLine* next) override {
        if (level == kItem) return CloseItem();
        if (level == kWarehouse) {
            if (Choice != 3) Print(FillStr(116, '-'));
            Print("Celkem sklad:   " + Key(kWarehouse) + Indent + Figures(kWarehouse));
            if (Choice != 3) Print("");
            return;
        }
        Print(FillStr(116, '-'));
        Print("Celkem střed.:  "_cp + Key(kCentre) + Indent + Figures(kCentre));
        // The last centre has no following line. Leaving here keeps next from being dereferenced
        // further down, so Final must be set whenever next is null.
        if (Final) {
            if (Choice == 3) Print("");
            return;
        }
        if (Choice != 3 && PagePerCentre) PrintHeading();
        if (Choice == 3) Print("");
        Print("");
        Print("Středisko: "_cp + next->CostCentre.Get());
        Print("");
    }

    void CloseItem() {
        static const std::string rule = FillStr(116, '-');
        if (Choice == 1) Print(rule);
        // Totals only: no item line, CSV row or transfer record is produced, and the item master
        // is not looked up.
        if (Choice == 3) return;
        tOverviewItem item = ItemFor(Key(kWarehouse), Key(kItem));
        std::string line = ItemColumns(item, "########.##");
        if (Conversion) {
            line += " " + Factor.Group + " " + FormatPic("#######.#####", Factor.Factor) + " " +
                    FormatPic(kWide, Sum(kItem, kQuantity)) + "  " + FormatPic(kWide, Sum(kItem, kAmount));
        } else {
            line += Spaces(19) + FormatPicX(kWide, Sum(kItem, kQuantity)) + "  " + FormatPic(kWide, Sum(kItem, kAmount));
        }
        if (Receipts) line += FormatPic(kWide, Sum(kItem, kDeviation));
        Print(line);
        if (Transfer) WriteReceiptSum(item);
        // A converted listing writes no CSV rows; the CSV heading has no columns for the group,
        // the factor or the tracked unit.
        if (!Conversion)
            PrintCsvLine(CsvStart(item) + SpreadsheetNumber(FormatPic("########,###", Sum(kItem, kQuantity))) + ";" +
                         SpreadsheetNumber(FormatPic("#########,##", Sum(kItem, kAmount))) + ";");
        if (Choice == 1) Print("");
        // Must stay last: the printed line, the transfer record and the CSV row above still take
        // the quantity. Only the item sum left behind is cleared for goods kept in money, and the
        // amount remains.
        if (KeptInMoney(item.Unit)) SetSum(kItem, kQuantity, 0);
    }

    void WriteReceiptSum(const tOverviewItem& item) {
        // A sum file that did not open costs only the transfer; the listing itself goes on
        // printing.
        if (!SumFile.IsOpen()) return;
        tReceiptSumLine sum;
        sum.CostCentre.Set(Key(kCentre));
        sum.Warehouse.Set(Key(kWarehouse));
        sum.ItemNo.Set(Key(kItem));
        sum.Name.Set(item.Name);
        sum.Group.Set(Factor.Group);
        sum.GroupName.Set(Factor.GroupName);
        sum.TrackedUnit.Set(TrackedUnit);
        // Already in the tracked unit, because Line converted each quantity before adding it.
        // There is one record for each item within its warehouse and centre.
        sum.Quantity = Sum(kItem, kQuantity);
        sum.Reserve.Set(Spaces(6));
        sum.Zero = 0.0;
        WriteRec(SumFile, &sum);
    }

    void GrandTotal() override {
        Print((Receipts ? "Celkem příjem:  *****"_cp : "Celkem výdej:   *****"_cp) + Indent + Figures(kGrand));
    }

    void Finished() override {
        if (!Transfer || !SumFile.IsOpen()) return;
        // Closed before the question, so that the transfer works on a finished file. Declining
        // leaves the file in place.
        CloseRecFile(SumFile);
        if (!AskYesNo(35, 12, "Připravit příjmy pro převod do Excelu"_cp)) return;
        if (gReceiptTransfer) {
            gReceiptTransfer();
        } else {
            ShowWarning("Převod příjmů do Excelu není k dispozici"_cp);
        }
    }
};

// ---- SK16PV ----

enum tSk16pvFigure { kInAmount = 0, kInQuantity = 1, kInDeviation = 2, kOutAmount = 3, kOutQuantity = 4 };

class tReceiptsIssuesOverview : public tCentreOverview {
public:
    explicit tReceiptsIssuesOverview(const std::string& param) : tCentreOverview("SK16PV", 130, param) {
        // One sum for each value of tSk16pvFigure; a further figure needs a higher count here.
        SumCount = 5;
        HeadingCount = 9;
    }

    bool Ask() {
        bool unused = false;
        AskChoiceAndUnit(false, unused);
        return true;
    }

private:
    std::string Figures(int level) const {
        // Sets the column grid that Line follows: receipt quantity 10 wide, 3 blanks, amount 12, 1
        // blank, then the issue quantity 10, 1 blank, amount 12, 1 blank and the deviation.
        return FormatPicX("######.##-", Sum(level, kInQuantity)) + "   " + FormatPic("########.##-", Sum(level, kInAmount)) +
               " " + FormatPicX("######.##-", Sum(level, kOutQuantity)) + " " +
               FormatPic("########.##-", Sum(level, kOutAmount)) + " " + FormatPic("######.##-", Sum(level, kInDeviation));
    }
    std::string Rule() const { return FillStr(131, '-'); }

    std::vector<std::string> Heading() override {
        std::string title = gFirmName + "    PŘÍJEM A VÝDEJ PODLE STŘEDISEK  "_cp;
        // The centre stands in the page heading, as this report prints no separate centre line.
        // The totals-only listing has several centres on a page and leaves it out.
        if (Choice != 3) title += "Střed.:"_cp + Current.CostCentre.Get();
        std::string columns;
        if (Choice == 3) {
            columns = Spaces(82) + " Přij.částka              Vyd.částka"_cp;
        } else {
            columns = (Conversion ? " Čís.pol. Název                Nomenklat       Cena/MJ  Skup.  Koef.  "_cp
                                  : " Čís.pol. Název                Nomenklat       Cena/MJ                "_cp) +
                      "Přij.množ.   Přij.částka   Vyd.množ.  Vyd.částka"_cp;
        }
        if (!gAveragePrices) columns += "   Cen.odch.";
        return {title + Spaces(30) + "D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(), columns, FillStr(131, '=')};
    }

    void Start() override {
        PrintCsvLine("Střed;Sklad;Čís.pol.;Název;Cena;MJ;PMnožství;PČástka;VMnožství;VČástka;"_cp);
    }

    void Line(const tDocumentLine& line) override {
        double q = Quantity(line);
        // Only movement class 1 counts as a receipt; lines of any other class are added to the
        // issue side.
        bool receipt = KindClass(line.MovementKind.Get()) == '1';
        if (receipt) {
            Add(kItem, kInAmount, Real6Value(line.Amount));
            Add(kItem, kInQuantity, q);
            if (!gAveragePrices) Add(kItem, kInDeviation, Real6Value(line.Deviation));
        } else {
            Add(kItem, kOutAmount, Real6Value(line.Amount));
            Add(kItem, kOutQuantity, q);
        }
        if (Choice != 1) return;
        static const std::string receiptLabel = "P/ČŘ:"_cp, issueLabel = "V/ČŘ:"_cp;
        std::string document = DocumentPart(receipt ? receiptLabel : issueLabel, line, " D:", " Z:");
        if (receipt) {
            std::string text = document + Spaces(13) + FormatPicX("######.##-", q) + "   " +
                               FormatPic("########.##-", line.Amount);
            // The 25 blanks skip the two issue columns: 1 + 10 + 1 + 12 + 1.
            if (!gAveragePrices) text += Spaces(25) + FormatPic("######.##-", line.Deviation);
            Print(text);
        } else {
            // 39 blanks are the 13 of a receipt line plus the 26 its columns take up (10 + 3 + 12
            // + 1), which puts the issue under its own heading.
            Print(document + Spaces(39) + FormatPicX("######.##-", q) + " " + FormatPic("########.##-", line.Amount));
        }
    }

    void CloseGroup(int level, const tDocumentLine*) override {
        if (level == kItem) return CloseItem();
        if (level == kWarehouse) {
            if (Choice != 3) Print(Rule());
            Print("Celkem sklad:   " + Key(kWarehouse) + Spaces(49) + Figures(kWarehouse));
            if (Choice != 3) Print("");
            return;
        }
        Print(Rule());
        Print("Celkem střed.:  "_cp + Key(kCentre) + Spaces(49) + Figures(kCentre));
        // A new page for each following centre, since the heading names it. After the last centre
        // none is started, so the grand total follows on the same page.
        if (!Final && Choice != 3) PrintHeading();
        if (Choice == 1) Print("");
    }

    void CloseItem() {
        if (Choice == 1) Print(Rule());
        if (Choice == 3) return;
        tOverviewItem item = ItemFor(Key(kWarehouse), Key(kItem));
        std::string line = ItemColumns(item, "#######.##");
        line += Conversion ? " " + Factor.Group + " " + FormatPic("####.####", Factor.Factor) + " " : Spaces(14);
        Print(line + Figures(kItem));
        // Written with or without a conversion, unlike in SK16, so with one the quantities are in
        // the tracked unit.
        PrintCsvLine(CsvStart(item) + SpreadsheetNumber(FormatPic("########,###", Sum(kItem, kInQuantity))) + ";" +
                     SpreadsheetNumber(FormatPic("#########,##", Sum(kItem, kInAmount))) + ";" +
                     SpreadsheetNumber(FormatPic("########,###", Sum(kItem, kOutQuantity))) + ";" +
                     SpreadsheetNumber(FormatPic("#########,##", Sum(kItem, kOutAmount))) + ";");
        if (Choice == 1) Print("");
        // Both quantities are cleared after the line and the CSV row have used them; the amounts
        // are kept.
        if (KeptInMoney(item.Unit)) {
            SetSum(kItem, kInQuantity, 0);
            SetSum(kItem, kOutQuantity, 0);
        }
    }

    void GrandTotal() override { Print("Celkem:         *****" + Spaces(49) + Figures(kGrand)); }
};

}  // namespace

// Replaces whatever was set before. It has to be called before a receipts report finishes, as the
// transfer is looked up only then.
void SetReceiptTransfer(tReceiptTransfer transfer) { gReceiptTransfer = std::move(transfer); }

// The user code in the name keeps the sums of users working at the same time apart.
std::string ReceiptSumFile() { return "skexc" + gUserCode + ".wrk"; }

void PrintCostCentreOverview(const std::string& param) {
    tCostCentreOverview report(param);
    // Ask settles the choice, the paging and the transfer that the hooks read during Run.
    if (report.Ask()) report.Run();
}

void PrintCostCentreReceiptsIssues(const std::string& param) {
    tReceiptsIssuesOverview report(param);
    if (report.Ask()) report.Run();
}

void RunIssuesByCostCentre() {
    // Shares its print function with the receipts entry below; the two differ only in the code
    // they pass, V1 or P1.
    RunDocumentOverview("V1", tOverviewItems::AfterDocuments, "PrintCostCentreOverview", PrintCostCentreOverview);
}

void RunReceiptsByCostCentre() {
    RunDocumentOverview("P1", tOverviewItems::AfterDocuments, "PrintCostCentreOverview", PrintCostCentreOverview);
}

void RunReceiptsIssuesByCostCentre() {
    RunDocumentOverview("X1", tOverviewItems::AfterDocuments, "PrintCostCentreReceiptsIssues",
                        PrintCostCentreReceiptsIssues);
}
