#include "closing/closing_reports.h"

#include "closing/interval_dialog.h"
#include "closing/period_snapshot.h"
#include "closing/posting_check.h"
#include "closing/stock_card_entries.h"
#include "closing/stock_cards.h"
#include "closing/turnover_summary.h"
#include "framework/shell_state.h"

namespace {

// The period's entries: the open period's through its snapshot of the whole item file, a past
// closing's from its archive. True when the report can run. An interval's reports take the
// whole period's too: the states at the interval's ends need the movements dated after it.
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

void RunStockCards() {
    if (PreparePeriodEntries()) PrintStockCards(PastClosing() ? gSelectedClosingNo : "");
}

void RunStockCardsInterval() {
    std::string from, to;
    if (!AskCardInterval(from, to)) return;
    if (PreparePeriodEntries()) PrintStockCards(PastClosing() ? gSelectedClosingNo : "", from, to);
}

void RunPostingCheck() {
    if (!gClosingRangeFrom.empty()) {
        CheckDocumentIntegrity(gSelectedClosingNo + gClosingRangeFrom);
    } else {
        CheckDocumentIntegrity(PastClosing() ? gSelectedClosingNo : "");
    }
}
