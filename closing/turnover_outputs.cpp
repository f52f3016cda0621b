/*
 * Gathers in memory what a turnover run leaves behind beside its report: export records, item
 * states and spreadsheet rows. The start calls set the flags before the pass over the entries.
 * Movement and ItemDone then append to the byte strings and the sheet as those flags direct, and
 * Finish writes them out. Nothing is reset afterwards, so an object serves one run. After an
 * interval run without an export request, Finish also offers the closing inventory sheet through
 * the installed function.
 */
#include "closing/turnover_outputs.h"

#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/host_path.h"
#include "runtime/dates.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

std::function<void()> gClosingInventorySheet;

// The record's memory image is its form in the file, so a change to the struct's layout changes
// the files written from it.
std::string RecordBytes(const void* record, std::size_t size) {
    return std::string(static_cast<const char*>(record), size);
}

// The workbook of the spreadsheet output: drive + ":\ORVENA3W\MORISTA.xlsx" of the current
// folder's drive, or the drive-less \ORVENA3W\ when the current folder has no drive letter.
std::string WorkbookPath() {
    std::string drive;
    // The cast matters: isalpha is undefined for a negative char, which an accented letter in the
    // folder name can be.
    if (gStartFolder.size() > 1 && std::isalpha(static_cast<unsigned char>(gStartFolder[0])) && gStartFolder[1] == ':')
        drive = gStartFolder.substr(0, 2);
    return drive + "\\ORVENA3W\\MORISTA.xlsx";
}

// An amount as the report prints it, to the cent.
double Cents(double value) { return std::round(value * 100) / 100; }

}  // namespace

void SetClosingInventorySheet(std::function<void()> print) { gClosingInventorySheet = std::move(print); }

void tTurnoverOutputs::TakeExportRequest() {
    // The request is used up here, before the dialogs, so a run left in them must be asked for
    // again.
    Exporting = !GetJobParam("SKVELM").empty();
    SetJobParam("SKVELM", "");
}

void tTurnoverOutputs::StartInterval(const std::string& from, const std::string& to, bool converting) {
    Interval = true;
    From = from;
    To = to;
    Converting = converting;
}

void tTurnoverOutputs::StartWorkbook() {
    Workbook = true;
    // The member hides the function of the same name, hence the leading colons.
    WorkbookPath = ::WorkbookPath();
    MakeDirPath(WorkbookPath);
    Sheet.Text(1, 1, FirmName());
    Sheet.Text(1, 6, "Vytvořeno dne:"_cp + WorkDate() + " " + TimeOfDay() + " programem ORVENA");
    Sheet.Text(3, 3, WorkbookPath);
    // The order must match the columns ItemDone fills: warehouse, item number, then its ten
    // figures from column 3.
    const std::vector<std::string> headings = {"Sklad", "Položka"_cp, "p.stav MJ", "p.stav CZK", "příjem MJ"_cp,
                                               "příjem CZK"_cp, "cen.odch.", "výdej MJ"_cp, "výdej CZK"_cp,
                                               "přec. CZK"_cp, "kon.stav MJ", "kon.stav CZK"};
    for (std::size_t k = 0; k < headings.size(); ++k) Sheet.Text(5, static_cast<int>(k) + 1, headings[k]);
    Sheet.ColumnWidth(1, 1, 8);
    Sheet.ColumnWidth(2, 25, 12);
    Sheet.BoldRow(5);
}

void tTurnoverOutputs::Export(const std::string& warehouse, const std::string& itemNo, const std::string& date,
                              const char* kind, double quantity, double amount) {
    tStockCardEntry record{};
    record.Warehouse.Set(warehouse);
    record.ItemNo.Set(itemNo);
    record.DocNo.Set("      ");
    record.RowNo.Set("  ");
    record.CostCentre.Set("     ");
    record.DocDate.Set(date);
    record.MovementKind.Set(kind);
    record.Quantity = quantity;
    record.Amount = amount;
    ExportBytes += RecordBytes(&record, sizeof record);
}

void tTurnoverOutputs::Movement(const tStockCardEntry& entry, const char* kind, double quantity, double amount) {
    if (Exporting) Export(entry.Warehouse.Get(), entry.ItemNo.Get(), SwapDate6(entry.DocDate.Get()), kind, quantity, amount);
}

void tTurnoverOutputs::ItemDone(const tStockItem& item, const tTurnoverFigures& f) {
    std::string warehouse = item.Warehouse.Get(), itemNo = item.ItemNo.Get();
    if (Exporting) {
        // An item whose four quantities all stay below 0.001 gets no balance records, even if it
        // has amounts.
        bool moved = std::abs(f.OQ) >= 0.001 || std::abs(f.CQ) >= 0.001 || std::abs(f.RQ) >= 0.001 ||
                     std::abs(f.IQ) >= 0.001;
        if (moved) {
            // The opening goes out as kind 000 and the closing as 999, after the item's movements.
            // Outside an interval the summary reports no movements, so these two are the item's
            // whole export.
            Export(warehouse, itemNo, Interval ? From : "000000", "000", RoundQuantity(f.OQ), f.OV);
            Export(warehouse, itemNo, Interval ? To : "", "999", RoundQuantity(f.CQ), f.CV);
        }
    }
    if (!Interval) return;
    // The closing inventory sheet prints the states as the report does, to the cent.
    tStockItem state = item;
    // A closing quantity of 12.347 is kept here as 12.35, while the workbook and the export carry
    // 12.347.
    state.Quantity = RoundCurr2(Currency::FromDouble(f.CQ)).ToDouble();
    state.Value = f.CV;
    StateBytes += RecordBytes(&state, sizeof state);
    if (Workbook) {
        // Headings stand in row 5, so the first item goes to row 6.
        int row = 6 + WorkbookRows;
        Sheet.Text(row, 1, warehouse);
        Sheet.Text(row, 2, itemNo);
        // Amounts to the cent, as the report prints them; quantities to the thousandth, as the item
        // file holds them and the costing export carries them: the spreadsheet counts with them.
        auto q = [](double x) { return std::pair{RoundQuantity(x), 3}; };
        auto a = [](double x) { return std::pair{Cents(x), 2}; };
        const std::pair<double, int> cells[] = {q(f.OQ), a(f.OV), q(f.RQ), a(f.RV), a(f.PD),
                                                q(f.IQ), a(f.IV), a(f.RE), q(f.CQ), a(f.CV)};
        int column = 3;
        for (auto [value, decimals] : cells) Sheet.Number(row, column++, value, decimals);
        ++WorkbookRows;
        MainFormControls().ShowProgress("Řádek:"_cp + FormatPicD("#######", WorkbookRows), 0);
    }
}

void tTurnoverOutputs::Finish(bool interval) {
    if (Exporting) WriteFileAtomically(DataPath(kCostingRequestFile), ExportBytes);
    if (!interval) return;
    if (Workbook) {
        MainFormControls().HideProgress();
        // Only the save uses the mapped path; messages show the path as the user knows it. A
        // failed save is reported and the run goes on, as the states do not depend on it.
        std::string error = Sheet.Save(MapHostPath(WorkbookPath));
        if (error.empty()) ShowWarning("Soubor "_cp + WorkbookPath + " je vytvořen"_cp);
        else ShowWarning("Soubor "_cp + WorkbookPath + " nelze zapsat: "_cp + error);
    }
    std::string states = DataPath(kIntervalStatesFile);
    // Written before the question below, because the inventory sheet reads this file; a no deletes
    // it again.
    WriteFileAtomically(states, StateBytes);
    SetJobParamIn(DataPath(""), "SKDINV", To);
    if (Exporting) return;
    ShowReport("SK41V");
    if (!AskYesNo(35, 12, "Přejete si udělat Inventurní soupis k "_cp + FormatDate6(SwapDate6(To)))) {
        DeleteFiles(states);
        return;
    }
    // Set before the call so the sheet finds its source: closing date 240131 gives I240131, or
    // S240131 with converted quantities.
    gSheetSource = (Converting ? "S" : "I") + To;
    if (gClosingInventorySheet) gClosingInventorySheet();
}
