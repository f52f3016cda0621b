#include "shell/batch_mode.h"

#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"
#include "shell/routine_table.h"

tBatchResult RunWasteBatch(const std::string& parameter) {
    if (UpperCz(parameter).substr(0, 6) != "ODPADY") return tBatchResult::BadParameter;
    if (FileLength(DataPath("sk03.dta")) < 1) return tBatchResult::StayOpen;
    if (!WasteChainAvailable(false)) return tBatchResult::Failed;
    DeleteSelectionFile();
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
    const tShellRoutines& r = ShellRoutines();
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
    return done;
}
