#include "stockreports/report_steps.h"

#include "closing/period_files.h"
#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/locks.h"
#include "stockreports/document_selection.h"
#include "stockreports/item_selection.h"

namespace {

tReportSteps gProgramSteps;
tReportSteps* gSteps = &gProgramSteps;

// The selection of a past closing becomes the snapshot the cards read. A closing replaces
// sk03.uzv under the exclusive store lock, so the step takes it shared; the copy is written
// beside its place and renamed over it, so a break leaves the old snapshot or the new one,
// never a part. False when it could not be written (the user was told).
bool SelectionAsSnapshot() {
    tFileLock store(DataPath("SKxxx.DTA"), "");
    if (CopyFile(DataPath(kItemSelectionFile), DataPath(kSnapshotFile)) == 0) return true;
    Messages().ShowWarning("Chyba při kopírování Skladových položek"_cp);
    return false;
}

}  // namespace

void tReportSteps::SelectItems(const std::string& sourceFile, const std::string& flags, bool shown) {
    TfSKVK& selection = fSKVK();
    selection.PrepareItemSelection(sourceFile, flags);
    if (shown) selection.ShowModal();
    selection.CloseList();
}

bool tReportSteps::SelectDocuments(const std::string& mode) {
    TfPVVK& window = fPVVK();
    window.DocumentsFound = false;
    window.PrepareDocumentSelection();
    window.ShowModal();
    window.Mode = mode;
    window.AskBounds = true;
    window.CloseList();
    return window.DocumentsFound;
}

bool tReportSteps::PrepareClosingSnapshot(const std::string& itemFile) { return ::PrepareClosingSnapshot(itemFile); }

bool tReportSteps::BuildStockCardEntries(const std::string& source) { return ::BuildStockCardEntries(source); }

void tReportSteps::PrintSelectedStockCards(const std::string& closing) { ::PrintSelectedStockCards(closing); }

void tReportSteps::Report(const std::string&, const std::function<void(const std::string&)>& report,
                          const std::string& argument) {
    report(argument);
}

void SetReportSteps(tReportSteps* steps) { gSteps = steps ? steps : &gProgramSteps; }

tReportSteps& ReportSteps() { return *gSteps; }

void RunSelectedItemStockCards() {
    tReportSteps& steps = ReportSteps();
    bool past = gSelectedClosingNo != gCurrentClosingNo;
    if (past) {
        gPeriodDataReady = true;
        steps.SelectItems("skn3." + gSelectedClosingNo, "$1110", true);
        if (FileLength(DataPath(kItemSelectionFile)) < 1) {
            Messages().ShowMessage("Pro zadaný výběr položek nenalezeny položky"_cp);
            return;
        }
        if (!SelectionAsSnapshot()) return;
    } else {
        steps.SelectItems("sk03.dta", "$1110", true);
        if (!steps.PrepareClosingSnapshot(kItemSelectionFile)) return;
    }
    steps.BuildStockCardEntries(past ? "V" + gSelectedClosingNo : "V");
    if (gPeriodDataReady) {
        steps.PrintSelectedStockCards(past ? gSelectedClosingNo : "");
    } else {
        Messages().ShowMessage("Pro zadaný výběr položek nenalezeny pohyby"_cp);
    }
}
