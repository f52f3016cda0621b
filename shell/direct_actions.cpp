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

// A generated-document chain starts only with every step there and no posting left unfinished
// (parkedDocuments: and no document parked).
bool ChainMayRun(const std::string& caption, std::initializer_list<bool> stepsPresent, bool parkedDocuments = false) {
    if (!ChainAvailable(caption, stepsPresent)) return false;
    if (ShellRoutines().RecoverInterruptedPosting) ShellRoutines().RecoverInterruptedPosting();
    return PostingGuardPasses(false, parkedDocuments);
}

// At average prices the whole store is held, exclusively, for the rest of the chain.
std::optional<tFileLock> StoreLockAtAveragePrices() {
    if (!gAveragePrices) return std::nullopt;
    return std::optional<tFileLock>(std::in_place, DataPath(kStoreLock), "W");
}

// The end of a chain: documents generated from the lines in =rm09.wrk and printed (unless the
// generator's parameters were left), the waiting set emptied first where asked; without lines
// the warning, and false.
bool DocumentsFromLines(const std::function<bool()>& generate, bool freshWaitingSet, const std::string& noLines) {
    if (FileLength(DataPath(kGeneratedLines)) < 1) {
        ShowWarning(noLines);
        return false;
    }
    if (freshWaitingSet) {
        DeleteFiles(DataPath("skn1h.000"));
        DeleteFiles(DataPath("skn1r.000"));
    }
    if (generate()) ShellRoutines().PrintGeneratedDocuments();
    return true;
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
    if (!ChainMayRun(PVPREDB.Caption,
                     {bool(r.CollectPreliminaryLines), bool(r.GenerateReceiptIssueDocuments), bool(r.PrintGeneratedDocuments)},
                     true))
        return;
    gSelectedClosingNo = gCurrentClosingNo;
    tFileLock store(DataPath(kStoreLock), "R");
    if (!r.CollectPreliminaryLines()) return;
    std::string noLines = "Prázný předběžný PV -> nelze vytvořit PV"_cp;
    if (!DocumentsFromLines(r.GenerateReceiptIssueDocuments, true, noLines)) WriteProtocol(noLines);
}

void TFORM1::IssuesFromWhiteMass() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainMayRun(VYDBH.Caption, {bool(r.ImportIssueLinesFromText), bool(r.CollectProductionReceiptLines),
                                     bool(r.GenerateIssueDocuments), bool(r.PrintGeneratedDocuments)}))
        return;
    gSelectedClosingNo = gCurrentClosingNo;
    std::optional<tFileLock> store = StoreLockAtAveragePrices();
    if (!r.ImportIssueLinesFromText() || !r.CollectProductionReceiptLines(0)) return;
    DocumentsFromLines(r.GenerateIssueDocuments, false, "Nulová plasma -> nelze vytvořit výdejky"_cp);
}

void TFORM1::ReceiptsFromFiles() {
    const tShellRoutines& r = ShellRoutines();
    if (!ChainMayRun(PRIJDF.Caption, {bool(r.ImportReceiptLinesFromText), bool(r.GenerateReceiptIssueDocuments),
                                      bool(r.PrintGeneratedDocuments)}))
        return;
    gSelectedClosingNo = gCurrentClosingNo;
    std::optional<tFileLock> store = StoreLockAtAveragePrices();
    if (!r.ImportReceiptLinesFromText()) return;
    DocumentsFromLines(r.GenerateReceiptIssueDocuments, true, "Nulové DF -> nelze vytvořit příjemky"_cp);
}
