#include "shell/closing_routines.h"

#include "closing/closing_reports.h"
#include "closing/continuity_check.h"
#include "closing/document_exclusion.h"
#include "closing/item_maintenance.h"
#include "closing/item_stock_card.h"
#include "closing/open_period_copy.h"
#include "closing/past_closing_entry.h"
#include "closing/past_closings.h"
#include "closing/period_snapshot.h"
#include "closing/stock_closing.h"
#include "closing/turnover_outputs.h"
#include "platform/codepage.h"
#include "shell/routine_table.h"

void InstallClosingRoutines() {
    tShellRoutines& r = ShellRoutines();
    // A fake that the test program put there before the start stays.
    if (!r.PrepareClosingSnapshot)
        r.PrepareClosingSnapshot = [](const std::string& itemFile) { return PrepareClosingSnapshot(itemFile); };
    r.RunTurnoverSummary = RunTurnoverSummary;
    r.RunTurnoverSummaryInterval = RunTurnoverSummaryInterval;
    r.RunStockCards = RunStockCards;
    r.RunStockCardsInterval = RunStockCardsInterval;
    r.RunPostingCheck = RunPostingCheck;
    r.RunClosingContinuityCheck = RunClosingContinuityCheck;
    InstallItemStockCard();
    InstallClosingRecovery();
    r.RecoverInterruptedClosing = [] {
        RecoverInterruptedClosing();
        RecoverOpenPeriodCopy();
    };
    r.ChooseWorkingClosing = ChooseWorkingClosing;
    r.DeletePastClosings = DeletePastClosings;
    r.ExcludeDocumentsFromClosing = ExcludeDocumentsFromClosing;
    r.DeleteStockItems = DeleteStockItems;
    r.WriteDocumentsIntoPastClosing = WriteDocumentsIntoPastClosing;
    r.OldClosingsList = ShowOldClosingsList;
    // The chain's steps are checked first, as every chain of the shell: while the archive
    // listing stands in, the closing shows that and locks and writes nothing.
    r.RunStockClosing = [] {
        const tShellRoutines& routines = ShellRoutines();
        if (!ChainAvailable(" Archivní opis příjemek-výdejek "_cp, {bool(routines.PrintDocumentArchiveListing)})) return;
        RunStockClosing([] { ShellRoutines().PrintDocumentArchiveListing(""); });
    };
    // The inventory sheet is looked up when offered, so that it is the table's at that moment.
    SetClosingInventorySheet([] {
        RunOrStandIn(ShellRoutines().PrintClosingInventorySheet, " Inventurní soupis zásob [uzávěrkový] "_cp);
    });
}
