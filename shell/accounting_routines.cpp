/*
 * Puts the accounting functions into the routine table that the shell calls through, so that its
 * callers need no accounting header. Assigning a slot runs nothing; only the Install calls take
 * effect at once.
 */
#include "shell/accounting_routines.h"

#include "accounting/batch_attach.h"
#include "accounting/batch_edit.h"
#include "accounting/batch_print.h"
#include "accounting/carried_windows.h"
#include "accounting/entry_creation.h"
#include "accounting/file_rewrite.h"
#include "accounting/journal_copies.h"
#include "accounting/journal_corrections.h"
#include "accounting/journal_editor.h"
#include "accounting/open_items.h"
#include "accounting/pap_export.h"
#include "shell/routine_table.h"

void InstallAccountingRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.CreateAccountingEntries = CreateAccountingEntries;
    r.AttachEntries = AttachEntries;
    r.PrintEntries = PrintEntries;
    r.EditUnattachedEntries = EditUnattachedEntries;
    InstallJournalBatchEditor();
    InstallJournalCorrections();
    InstallPapExport();
    InstallJournalCopies();
    InstallOpenItemsLink();
    r.CreateCarriedWindows = CreateCarriedWindows;
    InstallCreationRecovery();
    // One slot serves three steps in a fixed order: leftovers go last, so an exception from either
    // recovery leaves them in place.
    r.RecoverInterruptedAccounting = [] {
        RecoverInterruptedCreation();
        RecoverInterruptedAttach();
        RemoveAccountingRewriteLeftovers();
    };
}
