/*
 * Fills the shared shell table with the stock-card and closing-check routines, replacing whatever
 * those entries held; InstallClosingRoutines assigns the same functions, so the order of these
 * assignments does not matter.
 */
#include "shell/closing_check_routines.h"

#include "closing/closing_reports.h"
#include "closing/continuity_check.h"
#include "closing/item_stock_card.h"
#include "shell/routine_table.h"

void InstallClosingCheckRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.RunStockCards = RunStockCards;
    r.RunStockCardsInterval = RunStockCardsInterval;
    r.RunPostingCheck = RunPostingCheck;
    r.RunClosingContinuityCheck = RunClosingContinuityCheck;
    InstallItemStockCard();
}
