#include "shell/backup_routines.h"

#include "backup/backup_console.h"
#include "backup/central_stock.h"
#include "backup/date_conversion.h"
#include "backup/restore.h"
#include "backup/stock_to_centre.h"
#include "shell/routine_table.h"

void InstallBackupRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.CreateBackupConsole = CreateBackupConsole;
    r.BackupConsole = [] { fKopie().ShowConsole(); };
    InstallRestoreRecovery();
    r.RecoverInterruptedRestore = RecoverInterruptedRestore;
    r.SendStockToCentre = SendStockToCentre;
    r.CombineCentralStock = CombineCentralStock;
    r.bKonv21 = [] { ConvertDatesToFourDigitYears(); };
}
