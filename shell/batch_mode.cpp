#include "shell/batch_mode.h"

#include "framework/shell_state.h"
#include "platform/codepage.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/text_format.h"
#include "shell/routine_table.h"

tBatchResult RunWasteBatch(const std::string& parameter) {
    if (UpperCz(parameter).substr(0, 6) != "ODPADY") return tBatchResult::BadParameter;
    if (FileLength(DataPath("sk03.dta")) < 1) return tBatchResult::StayOpen;
    if (!WasteChainAvailable()) return tBatchResult::NotAvailable;
    DeleteFiles(DataPath("=sk03v.wrk"));
    RunWasteChain();
    return tBatchResult::Done;
}

bool WasteChainAvailable() {
    const tShellRoutines& r = ShellRoutines();
    return ChainAvailable(" Hlášení o produkci a nakládání s odpady, příprava dat pro DALMOUR "_cp,
                          {bool(r.SortMunicipalities), bool(r.PrepareClosingSnapshot), bool(r.PrepareWasteMovements),
                           bool(r.SummarizeWasteMovements), bool(r.ResortWasteSummary), bool(r.PrintWasteReport)});
}

void RunWasteChain() {
    const tShellRoutines& r = ShellRoutines();
    r.SortMunicipalities();
    if (gSelectedClosingNo == gCurrentClosingNo && gClosingRangeFrom.empty()) r.PrepareClosingSnapshot("sk03.dta");
    r.PrepareWasteMovements();
    r.SummarizeWasteMovements();
    r.ResortWasteSummary();
    r.PrintWasteReport(gSelectedClosingNo + "   ");
    DeleteFiles(DataPath("=obcei.wrk"));
}
