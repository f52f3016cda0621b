// The main-form buttons that run one action without a menu.
#include "framework/prompt_window.h"
#include "framework/report_output.h"
#include "platform/codepage.h"
#include "reports/stored_reports.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "runtime/protocol.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"
#include "shell/main_form.h"
#include "shell/routine_table.h"

#include <optional>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kGeneratedLines = "=rm09.wrk";

std::string WorkedClosing() {
    return gClosingRangeFrom.empty() ? gSelectedClosingNo : gClosingRangeFrom + "-" + gSelectedClosingNo;
}

// The code of a user who parked a document (skh<user>.dta in the data folder), '' when none.
std::string ParkedDocumentUser() {
    char slots[2][40] = {};
    if (ListFiles(DataPath("skh*.dta"), slots, 40, 1) < 1) return "";
    std::string name(slots[0] + 1, static_cast<unsigned char>(slots[0][0]));
    return name.size() >= 5 ? name.substr(3, 2) : "";
}

}  // namespace

void TFORM1::ChooseClosing() {
    if (FileLength(DataPath("sk03.dta")) < 1) return;
    if (!ChainAvailable(BVYBUZ.Caption, {bool(ShellRoutines().ChooseWorkingClosing)})) return;
    WriteProtocol("START Výběr uzávěrky z  Uzávěrky: "_cp + WorkedClosing());
    ShellRoutines().ChooseWorkingClosing();
    WriteProtocol("STOP  Výběr uzávěrky na Uzávěrku: "_cp + WorkedClosing());
}

void TFORM1::StoredReports() {
    // The folder comes with the name: a report listed from another folder is shown from there.
    for (std::string report = OpenReportList(); !report.empty(); report = OpenReportList()) ShowReport(report);
    fSpool().CloseList();
}

void TFORM1::DocumentsFromPreliminary() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(PVPREDB.Caption, {bool(r.CollectPreliminaryLines), bool(r.GenerateReceiptIssueDocuments),
                                          bool(r.PrintGeneratedDocuments)}))
        return;
    if (!PostingGuardPasses()) return;
    std::string parked = ParkedDocumentUser();
    if (!parked.empty()) {
        ShowWarning("Uživatel "_cp + parked + " " + UserName(parked) + " má dočasně uložený doklad -> nelze provést"_cp);
        return;
    }
    gSelectedClosingNo = gCurrentClosingNo;
    tFileLock store(DataPath(kStoreLock), "R");
    r.CollectPreliminaryLines();
    if (FileLength(DataPath(kGeneratedLines)) >= 1) {
        DeleteFiles(DataPath("skn1h.000"));
        DeleteFiles(DataPath("skn1r.000"));
        r.GenerateReceiptIssueDocuments();
        r.PrintGeneratedDocuments();
    } else {
        std::string text = "Prázný předběžný PV -> nelze vytvořit PV"_cp;
        ShowWarning(text);
        WriteProtocol(text);
    }
}

void TFORM1::IssuesFromWhiteMass() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(VYDBH.Caption, {bool(r.ImportIssueLinesFromText), bool(r.CollectProductionReceiptLines),
                                        bool(r.GenerateIssueDocuments), bool(r.PrintGeneratedDocuments)}))
        return;
    if (!PostingGuardPasses()) return;
    gSelectedClosingNo = gCurrentClosingNo;
    std::optional<tFileLock> store;
    if (gAveragePrices) store.emplace(DataPath(kStoreLock), "W");
    r.ImportIssueLinesFromText();
    r.CollectProductionReceiptLines(0);
    if (FileLength(DataPath(kGeneratedLines)) >= 1) {
        r.GenerateIssueDocuments();
        r.PrintGeneratedDocuments();
    } else {
        ShowWarning("Nulová plasma -> nelze vytvořit výdejky"_cp);
    }
}

void TFORM1::ReceiptsFromFiles() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainAvailable(PRIJDF.Caption, {bool(r.ImportReceiptLinesFromText), bool(r.GenerateReceiptIssueDocuments),
                                         bool(r.PrintGeneratedDocuments)}))
        return;
    if (!PostingGuardPasses()) return;
    gSelectedClosingNo = gCurrentClosingNo;
    std::optional<tFileLock> store;
    if (gAveragePrices) store.emplace(DataPath(kStoreLock), "W");
    r.ImportReceiptLinesFromText();
    if (FileLength(DataPath(kGeneratedLines)) >= 1) {
        DeleteFiles(DataPath("skn1h.000"));
        DeleteFiles(DataPath("skn1r.000"));
        r.GenerateReceiptIssueDocuments();
        r.PrintGeneratedDocuments();
    } else {
        ShowWarning("Nulové DF -> nelze vytvořit příjemky"_cp);
    }
}
