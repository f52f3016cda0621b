/*
 * Binds backup, restore, toolbox and stock transfer work to slots of the shell's routine table.
 * The Install calls run at once, while a lambda's body waits until its slot is called, so windows
 * and rights are looked up then and not at start.
 */
#include "shell/backup_routines.h"

#include "backup/backup_console.h"
#include "backup/central_stock.h"
#include "backup/date_conversion.h"
#include "backup/restore.h"
#include "backup/stock_to_centre.h"
#include "backup/toolbox/document_repairs.h"
#include "backup/toolbox/toolbox_kit.h"
#include "backup/toolbox/toolbox_window.h"
#include "framework/options_list.h"
#include "framework/prompt_window.h"
#include "platform/codepage.h"
#include "runtime/read_only_mode.h"
#include "shell/routine_table.h"

void InstallBackupRoutines() {
    tShellRoutines& r = ShellRoutines();
    r.CreateBackupConsole = CreateBackupConsole;
    r.BackupConsole = [] { fKopie().ShowConsole(); };
    InstallRestoreRecovery();
    InstallDocumentRepairRecovery();
    // Leftovers are removed once the recovery has returned; if it throws, they stay.
    r.RecoverInterruptedRestore = [] {
        RecoverInterruptedRestore();
        RemoveCentralStockLeftovers();
    };
    // The result is dropped: the call is made for its effect, and only bSos shows the window.
    r.CreateServiceToolbox = [] { fSOS(); };
    InstallToolboxRecovery();
    r.RecoverInterruptedToolbox = [] {
        RecoverInterruptedToolbox();
        RecoverInterruptedDocumentRepairs();
    };
    // The toolbox rewrites stock and documents: only for those who may lift restrictions, and
    // never for a user who only reads.
    r.bSos = [] {
        if (!MayEditRestrictions() || ReadOnlyUser()) ShowWarning("Nemáte práva na opravy dat"_cp);
        else fSOS().ShowModal();
    };
    r.SendStockToCentre = SendStockToCentre;
    r.CombineCentralStock = CombineCentralStock;
    r.bKonv21 = [] { ConvertDatesToFourDigitYears(); };
}
