#include "shell/backup_routines.h"

#include "backup/backup_console.h"
#include "backup/restore.h"
#include "shell/routine_table.h"

void InstallBackupRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.CreateBackupConsole = [] {
        TfKopie& console = fKopie();
        // The console's buttons whose windows do not exist yet.
        for (tButton* button : {&console.bDoklady, &console.bDokladyP})
            button->OnClick = [button](tControl&) { ShowNotAvailable(button->Caption); };
    };
    r.BackupConsole = [] { fKopie().ShowConsole(); };
    InstallRestoreRecovery();
    r.RecoverInterruptedRestore = RecoverInterruptedRestore;
}
