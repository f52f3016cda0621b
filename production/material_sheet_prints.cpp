/*
 * Prints the report ML08 in two ways that share one page layout. Both entry functions open the
 * stock items, take headers and rows through the pair reader and pass each sheet to tSheetPrint,
 * which keeps the page and line counters between OpenReport and CloseReport. The menu's function
 * asks for the product and searches all headers; the register's function gets its headers ready
 * and fetches the rows. Item names, units and losses are looked up in the stock items while
 * printing, not taken from the sheet rows.
 */
#include "production/material_sheet_prints.h"

#include "documents/stock_copy.h"
#include "framework/flash_window.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "production/material_loss.h"
#include "production/pair_reader.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <functional>

namespace {

constexpr const char* kAllSheets = "000000000";

// Pads as well as cuts. In nested calls each outer width counts from the start of the line, so the
// next piece begins at a fixed column whatever the length of the pieces before it.
std::string Cut(const std::string& text, std::size_t width) {
    std::string cut = text;
    cut.resize(width, ' ');
    return cut;
}

// The page scheme of ML08: a heading before the first line and whenever the page is full.
class tSheetPrint {
public:
    // The item copy is kept by reference and must outlive the print. zerosAsBlanks decides how
    // product, warehouse and item numbers appear: blanks for the menu's report, as stored for the
    // register's.
    tSheetPrint(tStockCopy& items, bool zerosAsBlanks) : Items(items), ZerosAsBlanks(zerosAsBlanks) {}

    void SheetPrintHeading() {
        PrintLine("\f");
        ++Page;
        // Cutting at 61 keeps a long firm name from pushing the date and page number to the right.
        PrintLine(Cut(gFirmName + "    OPIS MATERIÁLOVÝCH LISTŮ         "_cp, 61) + "              D: " + WorkDate() + " L:" +
                  IntToStrW(Page, 3));
        PrintLine("");
        PrintLine("Sklad    Položka  Název                 Nomenklat Spotř.(kg/ks)  MJ  Spotř.(kg/1000kg) Ztr. % čerpadlo"_cp);
        PrintLine(FillStr(102, '='));
        PrintLine("");
        Lines = 7;
        Begun = true;
    }
    // The heading is delayed until there is a line to put under it, so a page break asked for
    // after the last sheet leaves no empty page.
    void SheetPrintLine(const std::string& line) {
        if (!Begun || Lines > gPageLines) SheetPrintHeading();
        PrintLine(line);
        ++Lines;
    }
    void NewPageNext() { Begun = false; }

    void PrintSheet(const tMaterialSheetHeader& sheet, const std::vector<tMaterialSheetRow>& rows) {
        SheetPrintLine(Cut(Cut(Cut(Cut(Cut("  Mat. list: " + Number(sheet.Product.Get()), 22) + " Název: "_cp, 30) +
                                       sheet.Name.Get(), 50) + " Sklad: ", 58) + Number(sheet.Warehouse.Get()), 63) +
                       Cut("   Počet řádků: "_cp, 16) + IntToStrW(sheet.RowCount, 3));
        // Any type other than "Z" is printed as the summer recipe.
        std::string season = sheet.RecipeType.Get() == "Z" ? "  Receptura: zimní     Bal. linka: "_cp
                                                           : "  Receptura: letní     Bal. linka: "_cp;
        SheetPrintLine(Cut(Cut(season + sheet.PackingLine.Get(), 55) + "  Výkon: "_cp, 64) +
                       FormatPic("######-", sheet.Output) + "(ks/hod)");
        SheetPrintLine("");
        // The total has to be known before the first row is printed, because each raw material's
        // share is computed from it. Packaging is counted in other units and stays out.
        double total = 0;
        for (const tMaterialSheetRow& row : rows)
            if (row.Type.Get() == "1") total += static_cast<double>(row.PerProduct);
        // The two flags print each group's heading once, at its first row. This relies on the rows
        // coming with raw materials before packaging.
        bool rawDone = false, packagingDone = false;
        for (const tMaterialSheetRow& row : rows) {
            std::string type = row.Type.Get();
            if (type == "1" && !rawDone) {
                SheetPrintLine(FillStr(39, '-') + "   Suroviny   " + FillStr(49, '-'));
                rawDone = true;
            }
            if (type == "2" && !packagingDone) {
                // "Celkem:" and 44 blanks make 51 characters, the width RowLine fills before the
                // consumption (7+9+2+20+2+9+2), so the total stands under its column. The shares
                // of a sheet add up to 1000 by definition.
                SheetPrintLine("Celkem:" + Spaces(44) + FormatPic("######.#####-", total) + "           1000.000");
                SheetPrintLine(FillStr(39, '-') + "    Obaly     " + FillStr(8, '-') + "   Spotř. jednotek"_cp + "    ----------");
                packagingDone = true;
            }
            SheetPrintLine(RowLine(row, total));
        }
        SheetPrintLine(FillStr(102, '-'));
        SheetPrintLine("");
    }

private:
    tStockCopy& Items;
    bool ZerosAsBlanks;
    int Page = 0, Lines = 0;
    bool Begun = false;

    std::string Number(const std::string& number) const { return ZerosAsBlanks ? ZerosToSpaces(number) : number; }

    std::string RowLine(const tMaterialSheetRow& row, double total) {
        // These values stay when the item is not among the stock items: the row is still printed,
        // with its own numbers and a loss of 0.
        std::string name = "Pol. nenalezena", nomenclature = "*********", unit = "????";
        double loss = 0;
        if (int32_t found = Items.Find(row.Warehouse.Get(), row.ItemNo.Get()); found > 0) {
            tStockItem item = Items.Read(found);
            name = item.Name1.Get();
            nomenclature = item.Nomenclature.Get();
            unit = item.Unit.Get();
            loss = MaterialLoss(item);
        }
        double perProduct = row.PerProduct;
        std::string line = Cut(Number(row.Warehouse.Get()), 7) + Cut(Number(row.ItemNo.Get()), 9) + "  " + Cut(name, 20) +
                           "  " + Cut(nomenclature, 9) + "  " + FormatPic("######.#####-", perProduct) + " " + unit;
        if (row.Type.Get() != "1") return line + Spaces(19) + FormatPic("##.##", loss);
        // A consumption of 0.125 in a total of 0.5 gives 250.000. A total of zero gives a share of
        // 0 instead of a division by zero.
        double per1000 = total != 0 ? perProduct / total * 1000 : 0;
        return line + Spaces(5) + FormatPic("#####.###-", per1000) + Spaces(4) + FormatPic("##.##", loss) + Spaces(3) +
               row.Pump.Get();
    }
};

// The menu's answer: filled with zeros on the right to nine characters, trailing blanks moved
// to the front, upper-cased ("123" selects 123000000).
std::string ChosenSheet(const std::string& answer) {
    // An empty answer becomes nine zeros, which selects all sheets.
    std::string chosen = answer.size() < 9 ? answer + std::string(9 - answer.size(), '0') : answer.substr(0, 9);
    return UpperCz(PadStr(chosen, "P", " ", 9));
}

// Runs before the question, so nobody is asked for a sheet when there is nothing to print.
bool SheetFilesThere() {
    if (FileLength(DataPath("sk03.dta")) < 0) {
        ShowWarning("Práce v systému RAVORO se zahajuje akcí Atualizace skl. položek"_cp);
        return false;
    }
    if (FileLength(DataPath(kMaterialSheetRowFile)) < 1) {
        ShowWarning("Nejsou materiálové listy"_cp);
        return false;
    }
    return true;
}

}  // namespace

void PrintMaterialSheetsReport(const std::string& sheet) {
    if (!SheetFilesThere()) return;
    // A number given as argument is compared as it is, without the filling ChosenSheet does, so it
    // must be the full stored number.
    std::string chosen = sheet;
    if (chosen.empty() || chosen == "0") {
        std::string answer = kAllSheets;
        if (!PromptText(10, 10, " Zadejte ML pro tisk [XXXXXXXXX] (000000000 -> všechny ML)"_cp, answer)) return;
        chosen = ChosenSheet(TrimRightBlanks(answer));
    }
    // Asked only when all sheets are printed; && skips the question for a single product.
    bool pageEach = chosen == kAllSheets && AskYesNo(10, 12, "Stránkovat pri změně ML ?"_cp);
    tStockCopy items;
    if (!items.OpenItems()) return;
    tPairFile<tMaterialSheetHeader> sheets;
    tWaitWindowShown wait(" Vytvářím tiskovou sestavu ML08"_cp);
    OpenReport("ML08", 110);
    tSheetPrint print(items, true);
    bool matched = false;
    for (const tMaterialSheetHeader& header : sheets.AllHeaders()) {
        if (IsDeletedHeader(sheets.Pair(), &header)) continue;
        // Only the product is compared, so its summer and winter sheets and those of every
        // warehouse are printed.
        if (chosen != kAllSheets && header.Product.Get() != chosen) continue;
        print.PrintSheet(header, sheets.Rows(header));
        matched = true;
        if (pageEach) print.NewPageNext();
    }
    // Goes through SheetPrintLine, so the page gets its heading although no sheet was printed.
    if (!matched) print.SheetPrintLine("   ML: " + Cut(chosen, 9) + "  NENALEZEN   ************");
    CloseReport();
    ShowReport("ML08");
}

void PrintSheetListing(const std::vector<tMaterialSheetHeader>& sheets) {
    tStockCopy items;
    if (!items.OpenItems()) return;
    // The pair's lock for material sheets is the header file itself, which the calling register
    // already holds; the reader is told so.
    tPairFile<tMaterialSheetHeader> rows(tPairLocking::UnderPairLock);
    OpenReport("ML08", 110);
    tSheetPrint print(items, false);
    for (const tMaterialSheetHeader& header : sheets)
        if (!IsDeletedHeader(rows.Pair(), &header)) print.PrintSheet(header, rows.Rows(header));
    CloseReport();
    ShowReport("ML08");
}
