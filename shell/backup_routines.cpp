#include "shell/backup_routines.h"

#include "backup/backup_console.h"
#include "backup/restore.h"
#include "backup/toolbox/document_repairs.h"
#include "backup/toolbox/toolbox_window.h"
#include "framework/options_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/read_only_mode.h"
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
    InstallDocumentRepairRecovery();
    r.RecoverInterruptedRestore = RecoverInterruptedRestore;
    r.CreateServiceToolbox = [] { fSOS(); };
    // The toolbox rewrites stock and documents: only for those who may lift restrictions, and
    // never for a user who only reads.
    r.bSos = [] {
        if (!MayEditRestrictions() || ReadOnlyUser()) ShowWarning("Nemáte práva na opravy dat"_cp);
        else fSOS().ShowModal();
    };
}
