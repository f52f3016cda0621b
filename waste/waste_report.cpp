/*
 * Prints the yearly waste report from the sorted summary and collects the lines of ODPADY.TXT in
 * the same pass. Run reads the records in key order and picks a print method by the level digit in
 * the key, so a waste code arrives as head, handling subtotals with their details, then closing
 * states. The head leaves the code and its opening stock in members that the later records rely
 * on.
 */
#include "waste/waste_report.h"

#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/master_job.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "waste/waste_code_lists.h"
#include "waste/waste_lines.h"
#include "waste/waste_movements.h"
#include "waste/waste_text.h"
#include "waste/waste_warehouses.h"

#include <cmath>

namespace {

std::string Tonnes(const char* picture, double kilograms) { return FormatPic(picture, kilograms / 1000); }

class tWasteReport {
public:
    // Padding to six characters lets the heading cut out both closing numbers by position.
    explicit tWasteReport(const std::string& closings) : Closings(Fit(closings, 6)) {}
    bool Run();

private:
    void PrintWasteReportHeading();
    void PrintWasteReportLine(const std::string& line);
    void PrintWasteCodeHead(const tWasteSummary& r);
    void PrintOpeningStock(const tWasteSummary& r);
    void PrintHandlingSubtotal(const tWasteSummary& r);
    void PrintWasteDetail(const tWasteSummary& r);
    void PrintClosingStates(const tWasteSummary& r);
    void PrintWasteReportTotals();
    void WriteLine(const std::string& line);

    std::string Closings, Year, Code6;
    tWasteCodeLists Lists;
    tReplacementFile Lines;
    // First error of the line file; once set, WriteLine appends nothing more, while the report is
    // still printed to its end.
    int LineError = 0;
    int Pages = 0, LineCount = 0, OrderNo = 0;
    double Opening = 0, GrandOpening = 0, GrandReceipts = 0, GrandIssues = 0, GrandClosing = 0;
};

void tWasteReport::PrintWasteReportHeading() {
    ++Pages;
    PrintLine("\f");
    PrintLine("");
    PrintLine(Fit(gFirmName, 24) + ":       HLÁŠENÍ O PRODUKCI A NAKLÁDÁNÍ S ODPADY    za rok: "_cp + Year +
              "                       D:" + WorkDate() + "  L:" + IntToStrW(Pages, 4));
    std::string closing = "Číslo uzávěrky: "_cp + Closings.substr(0, 3);
    if (!IsBlank(Closings.substr(3, 3))) closing += " až "_cp + Closings.substr(3, 3);
    PrintLine(std::string(101, ' ') + closing);
    PrintLine("Pořad. Kód odpadu   Název odpadu               Kategorie  Množství [T]      Způsob nakládání (převzato-předáno)"_cp);
    PrintLine("číslo   D L E   K A T A L O G U                 odpadu"_cp);
    PrintLine(std::string(170, '='));
    LineCount = 6;
}

void tWasteReport::PrintWasteReportLine(const std::string& line) {
    // Pages is 0 until the first heading, so the first line printed brings its own.
    if (Pages == 0 || LineCount > gPageLines) PrintWasteReportHeading();
    PrintLine(line);
    ++LineCount;
}

void tWasteReport::WriteLine(const std::string& line) {
    if (LineError == 0) LineError = Lines.Append(line);
}

// Receipts and issues enter the grand totals here because the head already sums the whole code;
// adding subtotals or details as well would count them twice. Code6 must be set before
// PrintOpeningStock tests it.
void tWasteReport::PrintWasteCodeHead(const tWasteSummary& r) {
    std::string code = Fit(r.Key.Get(), 9);
    std::string name = Lists.WasteCodeName(code);
    ++OrderNo;
    GrandReceipts += r.Quantities[1];
    GrandIssues += r.Quantities[2];
    Code6 = code.substr(0, 6);
    PrintWasteReportLine(FormatPic("##@", OrderNo) + ".    " + Code6 + std::string(6, ' ') + name + " " + code.substr(7, 1) +
                         std::string(8, ' ') + Tonnes("#####.###-", r.Quantities[0] + r.Quantities[1]));
    PrintWasteReportLine(std::string(170, '_'));
    PrintOpeningStock(r);
}

void tWasteReport::PrintOpeningStock(const tWasteSummary& r) {
    Opening = r.Quantities[0];
    // The running total is rounded to hundredths of a kilogram at each addition, so 12.346 becomes
    // 12.35.
    GrandOpening = std::round((GrandOpening + Opening) * 100) / 100;
    PrintWasteReportLine(std::string(34, ' ') + " z toho dle kategorie   * " + Tonnes("####@.@@@-", Opening) +
                         " C00  Počáteční stav  "_cp + Year);
    // Opening is a computed difference, so a remainder under 0.00009 kg gives no stock line.
    if (!IsExcludedWasteCode(Code6) && std::fabs(Opening) >= 9e-5)
        WriteLine(StockLine(r.Movement.WasteCode.Get(), Opening, "C00 "));
}

// The key holds the waste code in characters 1-9, the handling code in 11-14 and the level in 15;
// blank handling is skipped. The direction comes from the movement kept in the subtotal, the last
// detail of its group, and selects both the quantity and the description.
void tWasteReport::PrintHandlingSubtotal(const tWasteSummary& r) {
    std::string handling = Fit(r.Key.Get(), 15).substr(10, 4);
    if (handling[0] == ' ') return;
    std::string movementClass = Fit(r.Movement.Kind.Get(), 1);
    double quantity = movementClass == "1" ? double(r.Quantities[1]) : -double(r.Quantities[2]);
    PrintWasteReportLine(std::string(58, ' ') + "* " + Tonnes("#####.###-", quantity) + " " + handling + " " +
                         Lists.HandlingDescription(handling + movementClass));
}

// An issue is negated once, so 1250 kg goes as -1250 to both the printed line and the line file.
void tWasteReport::PrintWasteDetail(const tWasteSummary& r) {
    std::string handling = Fit(r.Key.Get(), 15).substr(10, 4);
    if (handling[0] == ' ') return;
    const tWasteMovement& m = r.Movement;
    tReportedPartner partner = ReportedPartner(m);
    double quantity = m.Quantity;
    if (Fit(m.Kind.Get(), 1) == "2") quantity = -quantity;
    PrintWasteReportLine(std::string(60, ' ') + Tonnes("#####.###-", quantity) + "      - " + PartnerColumns(m, partner) +
                         " " + m.Operation.Get());
    if (!IsExcludedWasteCode(Code6)) WriteLine(MovementLine(m.WasteCode.Get(), quantity, handling, m, partner));
}

// Splits the closing stock by category, counting all of the opening stock under C. With opening
// 300, A receipts 200, A issues 50 and C issues 100, the states are A 150, B 0 and C 200, together
// the closing 350. A closing of exactly zero makes all three zero. Opening must come from the head
// of the same code.
void tWasteReport::PrintClosingStates(const tWasteSummary& r) {
    const Real6* q = r.Quantities;
    double closing = double(q[0]) + q[1] - q[2];
    double states[3] = {0, 0, 0};
    if (closing != 0) {
        states[2] = Opening + q[7] - q[8];
        if (double(q[5]) != 0 || double(q[6]) != 0) states[1] = double(q[5]) - q[6];
        if (double(q[3]) != 0 || double(q[4]) != 0) states[0] = double(q[3]) - q[4];
    }
    const char* codes[3] = {"AN5 ", "BN5 ", "CN5 "};
    for (int i = 0; i < 3; ++i) {
        PrintWasteReportLine(std::string(58, ' ') + (states[i] < 0 ? "?" : "*") + " " + Tonnes("####@.@@@-", states[i]) +
                             " " + codes[i] + " stav k  31.12." + Year);
        if (!IsExcludedWasteCode(Code6) && std::fabs(states[i]) >= 9e-5)
            WriteLine(StockLine(r.Movement.WasteCode.Get(), states[i], codes[i]));
    }
    PrintWasteReportLine("");
    GrandClosing += states[0] + states[1] + states[2];
}

void tWasteReport::PrintWasteReportTotals() {
    // A heading leaves the count at 6, so above 7 the page already holds more than one line;
    // pushing the count past the limit makes the totals start a new page.
    if (LineCount > 7) LineCount = gPageLines + 1;
    PrintWasteReportLine("          Kontrolní součty"_cp);
    PrintWasteReportLine("     ---------------------------");
    PrintWasteReportLine("     Počáteční stav: "_cp + Tonnes("#####.###-", GrandOpening));
    PrintWasteReportLine("      Příjem celkem: "_cp + Tonnes("#####.###-", GrandReceipts));
    PrintWasteReportLine("       Výdej celkem: "_cp + Tonnes("#####.###-", GrandIssues));
    PrintWasteReportLine("       Konečný stav: "_cp + Tonnes("#####.###-", GrandClosing));
    PrintWasteReportLine("");
    std::string warehouses = "       Sklad: ";
    for (int k = 1; k <= 12; ++k) warehouses += WasteWarehouse(k) + " ";
    PrintWasteReportLine(warehouses);
}

bool tWasteReport::Run() {
    tRecFile summary;
    OpenRecFile(summary, "=sk06.wrk", "I", sizeof(tWasteSummary));
    if (!summary.IsOpen() || !Lists.Open(true)) return false;
    Year = RemoveSpaces(GetJobParam("ODP_ROK"));
    OpenReport("SKODP", 220);
    int count = summary.RecCount;
    MainFormControls().ShowProgress("Vstup  počet položek: "_cp + IntToStrW(count, 7), count);
    LineError = Lines.Create(DataPath("ODPADY.TXT"));
    tWasteSummary record;
    for (int n = 1; !RecEof(summary); ++n) {
        MainFormControls().SetProgress(n);
        ScanRec(summary, &record);
        // The tenth character of the key (0, 1 or 2) puts the head first and the closing states
        // last; within one handling code, level 2 precedes level 3.
        switch (Fit(record.Key.Get(), 15)[14]) {
            case '1': PrintWasteCodeHead(record); break;
            case '2': PrintHandlingSubtotal(record); break;
            case '3': PrintWasteDetail(record); break;
            case '4': PrintClosingStates(record); break;
            default: break;
        }
    }
    MainFormControls().HideProgress();
    PrintWasteReportTotals();
    Lists.Close();
    CloseRecFile(summary);
    // The new line file is committed only if no append failed; a failed commit ends in the same
    // error branch. The report is closed before that branch, so both exits leave it closed.
    if (LineError == 0) LineError = Lines.Commit();
    CloseReport();
    if (LineError != 0) {
        Lines.Discard();
        ShowWarning("Chyba "_cp + std::to_string(LineError) + " " + DataPath("ODPADY.TXT"));
        return false;
    }
    ShowReport("SKODP");
    return true;
}

}  // namespace

bool PrintWasteReport(const std::string& closings) { return tWasteReport(closings).Run(); }
