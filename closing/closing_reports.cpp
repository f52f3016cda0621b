#include "closing/closing_reports.h"

#include "closing/period_snapshot.h"
#include "closing/stock_card_entries.h"
#include "closing/turnover_summary.h"
#include "framework/shell_state.h"

namespace {

// The period's entries: the open period's through its snapshot of the whole item file, a past
// closing's from its archive. True when the report can run.
bool PreparePeriodEntries() {
    if (gSelectedClosingNo != gCurrentClosingNo) return BuildStockCardEntries(" " + gSelectedClosingNo);
    DeleteSelectionFile();
    return PrepareClosingSnapshot("sk03.dta") && BuildStockCardEntries(" ");
}

bool PastClosing() { return gSelectedClosingNo != gCurrentClosingNo; }

}  // namespace

void RunTurnoverSummary() {
    if (PreparePeriodEntries()) PrintTurnoverSummary(PastClosing() ? "  " + gSelectedClosingNo : "");
}

void RunTurnoverSummaryInterval() {
    if (PreparePeriodEntries()) PrintTurnoverSummary(PastClosing() ? "VY" + gSelectedClosingNo : "VY");
}
