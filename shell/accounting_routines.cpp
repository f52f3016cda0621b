#include "shell/accounting_routines.h"

#include "accounting/batch_attach.h"
#include "accounting/batch_print.h"
#include "accounting/entry_creation.h"
#include "shell/routine_table.h"

void InstallAccountingRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.CreateAccountingEntries = CreateAccountingEntries;
    r.AttachEntries = AttachEntries;
    r.PrintEntries = PrintEntries;
    InstallCreationRecovery();
    r.RecoverInterruptedAccounting = [] {
        RecoverInterruptedCreation();
        RecoverInterruptedAttach();
    };
}
