#include "shell/batch_mode.h"

#include "framework/list_window.h"
#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/text_format.h"
#include "shell/routine_table.h"

#include <fcntl.h>

namespace {

// The chain's work files lie in the start folder, which is one workstation's: two runs of the
// chain there at once (two batch runs from cron, a batch run beside the menu's) would write
// over each other's files. The first holds the lock of this file in the start folder for its
// run; the system lets it go with the process, however that ends.
constexpr const char* kChainLockFile = "=odpady.lck";

bool HoldChainAlone(tHostFile& lock) {
    int error = lock.Open(DataPath(kChainLockFile), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (error == 0) error = lock.TryLock();
    if (error == kErrSharingViolation) {
        Messages().ShowMessage("Hlášení o odpadech už běží na tomto pracovišti"_cp);
        return false;
    }
    return true;  // a start folder without locks runs unguarded, as before
}

}  // namespace

tBatchResult RunWasteBatch(const std::string& parameter) {
    if (UpperCz(parameter).substr(0, 6) != "ODPADY") return tBatchResult::BadParameter;
    if (FileLength(DataPath("sk03.dta")) < 1) return tBatchResult::StayOpen;
    if (!WasteChainAvailable(false)) return tBatchResult::Failed;
    return RunWasteChain("", false) ? tBatchResult::Done : tBatchResult::Failed;
}

bool WasteChainAvailable(bool detailed) {
    const tShellRoutines& r = ShellRoutines();
    if (detailed)
        return ChainAvailable(" Příprava detailních dat pro DALMOUR "_cp,
                              {bool(r.SortMunicipalities), bool(r.PrepareClosingSnapshot),
                               bool(r.PrepareWasteMovements), bool(r.WriteDetailedWasteData)});
    return ChainAvailable(" Hlášení o produkci a nakládání s odpady, příprava dat pro DALMOUR "_cp,
                          {bool(r.SortMunicipalities), bool(r.PrepareClosingSnapshot), bool(r.PrepareWasteMovements),
                           bool(r.SummarizeWasteMovements), bool(r.ResortWasteSummary), bool(r.PrintWasteReport)});
}

bool RunWasteChain(const std::string& closing, bool detailed) {
    tHostFile alone;
    if (!HoldChainAlone(alone)) return false;
    DeleteSelectionFile();
    const tShellRoutines& r = ShellRoutines();
    const int errorsBefore = ShownFileErrors();
    bool done = false;
    try {
        done = r.SortMunicipalities() && (!closing.empty() || r.PrepareClosingSnapshot("sk03.dta")) &&
               r.PrepareWasteMovements(closing, detailed ? "7" : "");
        if (done && detailed) {
            done = r.WriteDetailedWasteData(gSelectedClosingNo + "   ");
        } else if (done) {
            done = r.SummarizeWasteMovements() && r.ResortWasteSummary() &&
                   r.PrintWasteReport(gSelectedClosingNo + "   ");
        }
    } catch (const tWaitLeft&) {
        done = false;
    }
    DeleteFiles(DataPath("=obcei.wrk"));
    // A step whose window showed a failed read went on with what it had: its output may be short.
    return done && ShownFileErrors() == errorsBefore;
}
