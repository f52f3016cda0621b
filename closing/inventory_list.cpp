/*
 * Prints the stock-taking rows with their values and totals. PrintInventoryList first gathers the
 * answers, the rows and a copy of the items, then feeds the rows in file order to tInventoryList,
 * which breaks whenever the warehouse changes. Values gather per warehouse and move into the grand
 * totals at each break, so End must follow the last row. The warehouse lines take name and account
 * from globals, so LookupWarehouseName has to run before the line of a new warehouse is printed.
 */
#include "closing/inventory_list.h"

#include "closing/inventory_file.h"
#include "closing/warehouse_names.h"
#include "codebooks/cost_centres.h"
#include "documents/stock_copy.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 130;
constexpr const char* kQuantityPicture = "#########.##-";
constexpr const char* kValuePicture = "## ### ###.##-";

// Book, counted, difference and substitution values.
using tValues = std::array<double, 4>;

class tInventoryList {
public:
    tInventoryList(std::string reportDate, std::string priceLabel, bool onlyDifferences)
        : ReportDate(std::move(reportDate)), PriceLabel(std::move(priceLabel)), OnlyDifferences(onlyDifferences) {}

    void Row(const tInventoryRow& row, tStockCopy& items);
    void End();

private:
    std::string ReportDate, PriceLabel;
    bool OnlyDifferences;
    std::string Warehouse;  // the warehouse being listed; '' before the first row
    tValues WarehouseValues{}, GrandValues{};
    int Page = 0, LineCount = 0;

    void Print(const std::string& line);
    void PageHeading();
    static std::string WarehouseLine(const std::string& warehouse);
    void WarehouseTotal(const std::string& next);
    static std::string ValueColumns(const tValues& values);
};

void tInventoryList::Print(const std::string& line) {
    // Checked before the line goes out, so a new page starts when there is something to put on it.
    // Page 0 brings up the first heading, which shows Warehouse and so needs it set by then.
    if (Page == 0 || LineCount > gPageLines) PageHeading();
    PrintLine(line);
    ++LineCount;
}

void tInventoryList::PageHeading() {
    ++Page;
    // The heading is written with PrintLine because Print would find the old LineCount still over
    // the limit and start yet another heading.
    PrintLine("\f");
    std::string title = (gFirmName + "       PODKLADY PRO INVENTURU   k  " + ReportDate + "   ").substr(0, kWidth);
    PrintLine(title + "             Čís. uzávěrky: "_cp + gSelectedClosingNo + "        Datum: " + WorkDate() + " L:" +
              IntToStrW(Page, 3));
    PrintLine("");
    PrintLine("      **** Evidenční stav ***     ****  Zjištěný stav ***     *******  Rozdíl *******     ******** Záměna *******"_cp);
    PrintLine("      Množství         Částka     Množství         Částka     Množství         Částka     Množství         Částka"_cp
              "  Poznámka"_cp);
    PrintLine(FillStr(kWidth, '='));
    PrintLine("");
    LineCount = 8;
    // The first page names its warehouse here; after that the warehouse lines come from
    // WarehouseTotal at each change, and a page break does not repeat them.
    if (Page > 1) return;
    PrintLine(WarehouseLine(Warehouse));
    PrintLine("");
    LineCount += 2;
}

// Its name and account as LookupWarehouseName last found them.
std::string tInventoryList::WarehouseLine(const std::string& warehouse) {
    return "Sklad: " + warehouse + "  Účet: "_cp + gWarehouseAccount + "   " + gWarehouseName + "   ++++++++++++";
}

std::string tInventoryList::ValueColumns(const tValues& values) {
    std::string line;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The 14 blanks stand where a row prints its 13-character quantity and a blank, so the
        // totals line up under the value columns.
        if (k > 0) line += Spaces(14);
        line += FormatPicZ(kValuePicture, values[k]);
    }
    return line;
}

// The total of the warehouse listed so far; with a next warehouse its heading follows.
void tInventoryList::WarehouseTotal(const std::string& next) {
    Print(FillStr(kWidth, '-'));
    Print("Celk. " + Warehouse + "     " + ValueColumns(WarehouseValues));
    Print("");
    if (!next.empty()) {
        // Looked up after the old total is printed: when the rows before it were all left out,
        // that total opens the first page, whose heading still needs the old warehouse's name and
        // account.
        LookupWarehouseName(next);
        Print(WarehouseLine(next));
        Print("");
    }
    for (std::size_t k = 0; k < GrandValues.size(); ++k) GrandValues[k] += WarehouseValues[k];
    WarehouseValues = {};
    Warehouse = next;
}

void tInventoryList::Row(const tInventoryRow& row, tStockCopy& items) {
    std::string warehouse = row.Warehouse.Get();
    if (Warehouse.empty()) {
        Warehouse = warehouse;
        LookupWarehouseName(warehouse);
    }
    if (warehouse != Warehouse) WarehouseTotal(warehouse);
    static const std::string kMissing = "Není položka        "_cp, kItemLabel = "Č.pol.: "_cp, kNameLabel = " Název: "_cp;
    // These stand for an item that is no longer found: its quantities still print, but price 0
    // makes its values 0. For an item that is found, the current name is shown, not the one saved
    // in the row.
    std::string name = kMissing, nomenclature = Spaces(9), unit = Spaces(3);
    double price = 0;
    if (int32_t n = items.Find(warehouse, row.ItemNo.Get()); n >= 1) {
        tStockItem item = items.Read(n);
        name = item.Name1.Get();
        nomenclature = item.Nomenclature.Get();
        unit = item.Unit.Get();
        price = item.Price;
    }
    tValues quantities = {row.BookQuantity, row.CountedQuantity, row.Difference, row.SubstitutionTotal};
    tValues values;
    for (std::size_t k = 0; k < values.size(); ++k) {
        // Rounded per row before adding, so a total equals the sum of the row values: three rows
        // of 0.1 at a price of 0.33 give 0.09, not 0.10.
        values[k] = RoundAmount2(price * quantities[k]);
        WarehouseValues[k] += values[k];
    }
    // Rows left out of the print still count in the totals.
    if (OnlyDifferences && quantities[2] == 0 && quantities[3] == 0) return;
    Print("");
    Print(kItemLabel + BlankLeadingZeros(row.ItemNo.Get()) + kNameLabel + name + " " + nomenclature + " " +
          PriceLabel + " cena: " + FormatPicZ("#######.##", price) + "/" + unit);
    std::string line = "  ";
    for (std::size_t k = 0; k < values.size(); ++k)
        line += FormatPicZ(kQuantityPicture, quantities[k]) + " " + FormatPicZ(kValuePicture, values[k]);
    Print(line);
}

void tInventoryList::End() {
    // The empty name closes the last warehouse without a new heading and adds it to the grand
    // totals, which would lack it if they were printed first.
    WarehouseTotal("");
    Print("Celkem:         " + ValueColumns(GrandValues));
    Print("");
    Print("");
    Print("   Datum provedení inventury:                  Inventuru provedl:                        Odpovědný pracovník:"_cp);
}

}  // namespace

void PrintInventoryList() {
    if (FileLength(DataPath(kInventoryFile)) < 1) {
        ShowWarning("Nejsou podklady pro inventuru"_cp);
        return;
    }
    bool onlyDifferences = AskYesNo(35, 12, "Tisknout pouze rozdíly a záměny"_cp);
    std::string priceLabel = gAveragePrices ? "Prům."_cp : " Skl.";
    std::string reportDate = WorkDate();
    // The result is not checked, so leaving the prompt does not cancel the list.
    PromptText(35, 12, " Zadejte datum do hlavičky sestavy  "_cp, reportDate);
    std::vector<tInventoryRow> rows;
    // The rows and the item copy are obtained before OpenReport, so a failure here ends the run
    // with no report begun.
    if (!ReadInventoryRows(rows)) return;
    tStockCopy items;
    if (!items.Make()) return;
    OpenCostCentres();
    OpenReport("SKINV", kWidth);
    tInventoryList list(HeadingDate(reportDate), priceLabel, onlyDifferences);
    for (const tInventoryRow& row : rows) list.Row(row, items);
    list.End();
    items.Close();
    fCis30().CloseList();
    CloseReport();
    ShowReport("SKINV");
}
