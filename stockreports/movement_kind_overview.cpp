/*
 * Prints receipts, issues and revaluations of the selected items, totalled by item, warehouse,
 * movement kind and class. Ask settles the layout, the price and the unit conversion and filters
 * the lines before Run reads them. During the run LookUp keeps the item and factor in hand, Line
 * adds to the item sums, and CloseGroup closes the levels from the item upwards. A chain of flags
 * carries the news that something was printed from one level to the next, so a group without a
 * known item gets no total.
 */
#include "stockreports/movement_kind_overview.h"

#include "closing/period_files.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "stockreports/document_selection.h"
#include "stockreports/overview_engine.h"
#include "stockreports/overview_rules.h"

#include <cmath>

namespace {

enum tMovementKindOverviewLevel { kMovementKindOverviewItem = 1, kMovementKindOverviewWarehouse = 2, kMovementKindOverviewKind = 3, kMovementKindOverviewClass = 4 };
enum tMovementKindOverviewFigure { kMovementKindOverviewAmount = 0, kMovementKindOverviewQuantity = 1, kMovementKindOverviewDeviation = 2 };

constexpr const char* kMovementKindOverviewWide = "#########.##-";

// An empty kind gives a blank, so the class key is one character long in every case and CloseGroup
// can read its first character.
char ClassOf(const tDocumentLine& line) {
    std::string kind = line.MovementKind.Get();
    return kind.empty() ? ' ' : kind[0];
}

class tMovementKindOverview : public tDocumentOverview {
public:
    explicit tMovementKindOverview(const std::string& param) : tDocumentOverview("SK18", 120, param) {
        // The class is a fourth level above the kind; the level constants index Keys and the sums.
        Levels = 4;
        ItemsFromSelection = true;
        LinesFile = kSelectedLinesFile;
    }

    // The dialog and the item filter; false when no report follows.
    bool Ask() {
        if (FileLength(DataPath(kItemSelectionFile)) < 1) return false;
        Choice = AskOverviewPrintChoice("Pouze součty za ravoro a DP "_cp);
        // Choice 3 prints totals only, so its figures move left; the other choices indent them by
        // 55 to bring them under the item columns.
        Indent = Spaces(Choice == 3 ? 10 : 55);
        if (SalesPriceVariantOn() && AskYesNo(35, 12, "Přejete si provést přepočet na prodejní cenu 1"_cp)) {
            SalesPrice = true;
            PriceLabel = "Prod.cena1";
        }
        // Choice 3 prints no item lines, so no conversion is asked for it.
        if (Choice != 3) AskConversion();
        return FilterSelectedLines(SalesPrice);
    }

private:
    int Choice = 1;
    std::string Indent;
    bool SalesPrice = false;
    // Ten characters, like "Prod.cena1" which may replace it, so the columns to the right keep
    // their place.
    std::string PriceLabel = "      Cena";
    tOverviewItem Item;
    tTrackedFactor Factor;
    std::string Label = "Příj"_cp;
    // Each flag is set when a total of its level is due and read and cleared when the level above
    // closes. In choice 3 ItemTotalPrinted is set for a found item although no item line is
    // printed.
    bool ItemTotalPrinted = false, WarehouseTotalPrinted = false, KindTotalPrinted = false;
    // Set when a kind closes and used by AfterBreak, which starts the new page.
    bool PageAfterKind = false;

    mutable char AskedClass = ' ';  // what KeyOf gave last for the class level

    std::string Key(int level) const { return Keys[static_cast<std::size_t>(level)]; }
    std::string Figures(int level) const {
        return FormatPic(kMovementKindOverviewWide, Sum(level, kMovementKindOverviewQuantity)) + "  " + FormatPic(kMovementKindOverviewWide, Sum(level, kMovementKindOverviewDeviation)) + "  " +
               FormatPic(kMovementKindOverviewWide, Sum(level, kMovementKindOverviewAmount));
    }

    // The class is computed, so AskedClass holds it for the returned view; the other levels view
    // the line's own fields.
    std::string_view KeyOf(const tDocumentLine& line, int level) const override {
        if (level == kMovementKindOverviewItem) return FieldKey(line.ItemNo);
        if (level == kMovementKindOverviewWarehouse) return FieldKey(line.Warehouse);
        if (level == kMovementKindOverviewKind) return FieldKey(line.MovementKind);
        AskedClass = ClassOf(line);
        return {&AskedClass, 1};
    }
    tKeyField KeyField(int level) const override {
        if (level == kMovementKindOverviewItem) return LineField(&tDocumentLine::ItemNo);
        if (level == kMovementKindOverviewWarehouse) return LineField(&tDocumentLine::Warehouse);
        return LineField(&tDocumentLine::MovementKind);  // the kind, and the class is its first character
    }

    // Item and Factor describe the item in hand, and Line and CloseItem rely on them. It therefore
    // runs on the first line and after breaks, once the closing group has printed from the old
    // values.
    void LookUp(const tDocumentLine& line) {
        Item = ItemFor(line.Warehouse.Get(), line.ItemNo.Get());
        if (SalesPrice) Item.Price = Item.SalesPrice1;
        if (Conversion) Factor = FactorFor(line.Warehouse.Get(), line.ItemNo.Get());
    }
    void FirstLine(const tDocumentLine& line) override { LookUp(line); }

    std::vector<std::string> Heading() override {
        std::string title = gFirmName + "   PŘÍJEM-VÝDEJ-PŘECENĚNÍ podle DRUHU POHYBU      "_cp;
        if (Choice != 3) title += "Druh pohybu:" + Key(kMovementKindOverviewKind);
        std::string columns;
        if (Choice == 3) {
            // The amount heading stays put with or without the deviation: "Cen. odchylka" and four
            // blanks take 17 characters, and 45 + 17 = 62. The average price headings and the 17
            // blanks further down fill the same width.
            columns = gAveragePrices ? Spaces(62) + "Celk.částka"_cp : Spaces(45) + "Cen. odchylka    Celk.částka"_cp;
        } else {
            columns = " Čís.pol. Název                Nomenklat  "_cp + PriceLabel +
                      (Conversion ? "/MJ  Skup.   Koeficient     Množství  "_cp : "/MJ                         Množství  "_cp);
            if (!gAveragePrices) {
                columns += "Cen. odchylka    Celk.částka"_cp;
            } else if (Choice == 1) {
                columns += (SalesPrice ? "   Prod.cena1    Celk.částka"_cp : "   Prům. cena    Celk.částka"_cp);
            } else {
                columns += Spaces(17) + "Celk.částka"_cp;
            }
        }
        return {title + "    D:" + WorkDate() + " L:" + IntToStrW(Page, 4), DatesLine(), columns, FillStr(119, '=')};
    }

    void Line(const tDocumentLine& line) override {
        // A line whose item was not found is neither listed nor summed.
        if (!Item.Found) return;
        double q = line.Quantity;
        // A factor of practically zero leaves the quantity in its own unit and avoids the
        // division. Otherwise 100 with a factor of 4 becomes 25; the amount is not converted.
        if (Conversion && std::fabs(Factor.Factor) > 0.00001) q /= Factor.Factor;
        Add(kMovementKindOverviewItem, kMovementKindOverviewAmount, line.Amount);
        Add(kMovementKindOverviewItem, kMovementKindOverviewQuantity, q);
        // With average prices this column is headed as a price, and prices must not be added up.
        // The detail line still prints the field.
        if (!gAveragePrices) Add(kMovementKindOverviewItem, kMovementKindOverviewDeviation, line.Deviation);
        if (Choice != 1) return;
        UpdateKindLabel(line, Label);
        Print(Label + "./ČŘ: "_cp + line.DocNo.Get() + "/" + line.RowNo.Get() + " Dat: " + line.DocDate.Get() + " " +
              Fitted(line.Text.Get(), 20) + " Zak:" + Fitted(line.Job.Get(), 10) + Spaces(9) + FormatPicX(kMovementKindOverviewWide, q) +
              "  " + FormatPic(kMovementKindOverviewWide, line.Deviation) + "  " + FormatPic(kMovementKindOverviewWide, line.Amount));
    }

    void CloseGroup(int level, const tDocumentLine* next) override {
        switch (level) {
        case kMovementKindOverviewItem: return CloseItem();
        case kMovementKindOverviewWarehouse:
            if (ItemTotalPrinted) {
                if (Choice != 3) Print(FillStr(119, '-'));
                Print("Celkem sklad:   " + Key(kMovementKindOverviewWarehouse) + Indent + Figures(kMovementKindOverviewWarehouse));
                WarehouseTotalPrinted = true;
            }
            ItemTotalPrinted = false;
            return;
        case kMovementKindOverviewKind: {
            // The page change belongs to one place only. A kind "12" followed by "15" stays in
            // class '1', so AfterBreak starts the page; followed by "21" the class ends too and
            // CloseClass does it. Without this test both would print a heading.
            bool inClassBreak = !next || ClassOf(*next) != Key(kMovementKindOverviewClass)[0];
            PageAfterKind = WarehouseTotalPrinted && Choice != 3 && !inClassBreak;
            if (WarehouseTotalPrinted) {
                Print(FillStr(119, '-'));
                Print("Celkem DP:      " + Key(kMovementKindOverviewKind) + "  " + Indent + Figures(kMovementKindOverviewKind));
                KindTotalPrinted = true;
            }
            WarehouseTotalPrinted = false;
            return;
        }
        default: CloseClass();
        }
    }

    void CloseItem() {
        if (Item.Found) {
            ItemTotalPrinted = true;
            if (Choice == 1) Print(FillStr(119, '-'));
            if (Choice != 3) {
                std::string line = ItemColumns(Key(kMovementKindOverviewItem), Item);
                // The 19 blanks equal the factor part with a group of three characters: 3 + 13 for
                // the factor picture + 3 separating blanks.
                line += Conversion ? " " + Factor.Group + " " + FormatPic("#######.#####", Factor.Factor) + " " : Spaces(19);
                Print(line + FormatPic(kMovementKindOverviewWide, Sum(kMovementKindOverviewItem, kMovementKindOverviewQuantity)) + "  " + FormatPicX(kMovementKindOverviewWide, Sum(kMovementKindOverviewItem, kMovementKindOverviewDeviation)) +
                      "  " + FormatPic(kMovementKindOverviewWide, Sum(kMovementKindOverviewItem, kMovementKindOverviewAmount)));
                if (Choice == 1) Print("");
            }
        }
        // Done after the item line has shown its quantity and before the sums go up a level, so
        // the higher totals leave out quantities of items kept in money.
        if (KeptInMoney(Item.Unit)) SetSum(kMovementKindOverviewItem, kMovementKindOverviewQuantity, 0);
    }

    void CloseClass() {
        if (KindTotalPrinted) {
            Print("");
            // A class other than "1" and "2" is labelled as revaluation.
            std::string label = Key(kMovementKindOverviewClass) == "1"   ? "Celkem příjem:  "_cp
                                : Key(kMovementKindOverviewClass) == "2" ? "Celkem výdej:   "_cp
                                                     : "Celkem přecen.: "_cp;
            Print(label + "*****" + Indent + Figures(kMovementKindOverviewClass));
        }
        KindTotalPrinted = false;
        // In choice 3 the classes follow one another on the page, and the row of # marks the end
        // of the last one; otherwise the next class begins on a new page.
        if (Choice == 3 && Final) {
            Print(FillStr(60, '#'));
            Print("");
        }
        if (!Final && Choice != 3) PrintHeading();
    }

    void AfterBreak(int level, const tDocumentLine& line) override {
        LookUp(line);
        if (level == kMovementKindOverviewKind && PageAfterKind) PrintHeading();
        PageAfterKind = false;
    }

    void GrandTotal() override {
        // Classes are not added together, so no grand total is printed. A Page of 0 means that no
        // heading was ever printed, and the message stands in for the report.
        if (Page == 0) Print("        Podle zadaného výběru nenalezeny záznamy"_cp);
    }

    void Finished() override { DeleteSelectionFile(); }
};

}  // namespace

void PrintMovementKindOverview(const std::string& param) {
    tMovementKindOverview report(param);
    if (!report.Ask()) return;
    report.Run();
    // Reached only after a run; the lines file has served its purpose once the report is printed.
    DeleteFiles(DataPath(kSelectedLinesFile));
}

void RunMovementKindOverview() {
    RunDocumentOverview(" 3", tOverviewItems::BeforeDocuments, "PrintMovementKindOverview", PrintMovementKindOverview);
}
