#include "closing/document_exclusion.h"

#include "documents/document_copies.h"
#include "documents/document_records.h"
#include "documents/document_register.h"
#include "documents/last_dates.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/shell_state.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/dates.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/record_file.h"
#include "runtime/settings.h"
#include "runtime/text_format.h"

#include <fcntl.h>

#include <cstddef>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kPostingLock = "ZAPIS P-V";
// The first character of the accounting-pending flag in sk02.dta.
constexpr int64_t kPendingFlagOffset = offsetof(tWarehouseState, AccountingPending) + 1;

// The record of the last revaluation in the window's order; 0 for none.
int32_t LastRevaluation(TfPVHS& form) {
    int32_t last = 0;
    for (int p = 1; p <= form.RecordCount; ++p) {
        form.ReadRecord(p);
        if (form.Header.MovementKind.Get().rfind('3', 0) == 0) last = form.LastPhysicalRecord;
    }
    return last;
}

// " Zařazovat - Z, Vyřazovat - V " until one of the two; '\0' after Esc.
char AskDirection() {
    for (;;) {
        std::string answer = " ";
        if (!PromptText(20, 10, " Zařazovat - Z, Vyřazovat - V "_cp, answer)) return '\0';
        std::string upper = UpperCz(answer);
        if (!upper.empty() && (upper[0] == 'Z' || upper[0] == 'V')) return upper[0];
    }
}

// A date typed in any form the date reader takes, as DDMMYY; false after Esc.
bool AskDate(const std::string& question, std::string& date) {
    std::string answer = UnformatDate(WorkDate());
    if (!PromptDate(20, 10, question, answer, tDateCheck::Needed)) return false;
    date = TypedDate6(answer);
    return true;
}

// Both dates until the first is not after the second; false after Esc.
bool AskDates(std::string& from, std::string& to) {
    for (;;) {
        if (!AskDate(" Zadejte datum [DDMMRR], OD kterého vybírat P-V "_cp, from) ||
            !AskDate(" Zadejte datum [DDMMRR], DO kterého vybírat P-V "_cp, to))
            return false;
        if (SwapDate6(to) >= SwapDate6(from)) return true;
        ShowWarning("Datum OD "_cp + FormatDate6(from) + " je větší než datum DO"_cp + FormatDate6(to));
    }
}

// The flag of a document moved in the direction asked, or as it was.
char Moved(char flag, char direction) {
    if (direction == 'V') return flag == ' ' ? 'V' : flag == 'U' ? 'X' : flag;
    return flag == 'V' ? ' ' : flag == 'X' ? 'U' : flag;
}

// The documents after the last revaluation dated from..to (both included) moved in the
// direction; the window's count of excluded documents follows.
void ExcludeByDates(TfPVHS& form, int32_t lastRevaluation) {
    if (!AskYesNo(20, 10, "Přejete si vyřazovat(zařazovat) podle datumu na dokladech "_cp)) return;
    char direction = AskDirection();
    std::string from, to;
    if (direction == '\0' || !AskDates(from, to)) return;
    std::vector<tDocHeader> headers = ReadDocHeaders(kDocHeaderFile), moved;
    for (int32_t recNo = lastRevaluation + 1; recNo <= static_cast<int32_t>(headers.size()); ++recNo) {
        std::string date = SwapDate6(headers[static_cast<std::size_t>(recNo - 1)].DocDate.Get());
        if (date < SwapDate6(from) || date > SwapDate6(to)) continue;
        bool changed = ChangeHeaderIndicator(kDocHeaderFile, recNo, [&](std::string& indicator) {
            char to = Moved(indicator[0], direction);
            if (to == indicator[0]) return false;
            form.ExcludedCount += to == 'V' || to == 'X' ? 1 : -1;
            indicator[0] = to;
            return true;
        });
        if (changed) moved.push_back(headers[static_cast<std::size_t>(recNo - 1)]);
    }
    // Out of the closing or back in: the last dates of their items follow what stands.
    SetLastDatesOfDocuments(OpenPeriodFiles(), moved);
}

// "U" when a document not yet handed to accounting has a debit account. Only that character of
// sk02.dta is written, under the posting lock, so the counts of a posting stay as it wrote them.
void MarkAccountingPending() {
    tUnskippableLock posting(DataPath(kPostingLock));
    bool pending = false;
    for (const tDocHeader& header : ReadDocHeaders(kDocHeaderFile)) {
        std::string flags = header.Indicator.Get();
        if (!flags.empty() && flags[0] == ' ' && header.DebitAccount.Get() != "      ") pending = true;
    }
    std::string path = DataPath(kWarehouseStateFile);
    tFileLock state(path, "W");
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, kWarehouseStateFile);
    if (file.Size() < static_cast<int64_t>(sizeof(tWarehouseState))) return;
    char mark = pending ? 'U' : ' ';
    if (int error = file.WriteAt(&mark, 1, kPendingFlagOffset)) throw tIoError(error, kWarehouseStateFile);
}

// The register in exclusion mode from its open to its close, whatever way the action ends.
class tExclusionRegister {
public:
    tExclusionRegister() : Form(fPVHS()) {
        Form.RegisterFile = kDocHeaderFile;
        Form.ExclusionMode = true;
        Form.EntryAllowed = false;
        Form.LastRevaluation = 0;
        Form.OpenDocumentRegister();
        Form.ListHelpLine = " F3 Najdi  Mezera(Enter) Vyřadit-Zařadit  Esc Konec  Alt F1  Seřadit dle skladu, datumu a DP"_cp;
    }
    ~tExclusionRegister() {
        Form.CloseList();
        Form.ExclusionMode = false;
        Form.LastRevaluation = 0;
    }
    tExclusionRegister(const tExclusionRegister&) = delete;
    tExclusionRegister& operator=(const tExclusionRegister&) = delete;

    TfPVHS& Form;
};

}  // namespace

void ExcludeDocumentsFromClosing() {
    tFileLock store(DataPath(kStoreLock), "");
    // Each flag is written at its header's place, which a torn record before it would shift.
    if (!WholeRecordFile(DataPath(kDocHeaderFile), sizeof(tDocHeader))) return;
    gSelectedClosingNo = gCurrentClosingNo;
    tExclusionRegister shown;
    TfPVHS& form = shown.Form;
    if (gAveragePrices) {
        ShowWarning("U metody průměrných cen nelze vyřazovat z uzávěrky"_cp);
        return;
    }
    int32_t lastRevaluation = LastRevaluation(form);
    if (form.RecordCount > 0 && lastRevaluation == form.RecordCount) {
        ShowWarning("Poslední doklad je přecenění -> z uzávěrky nelze nic vyřadit"_cp);
        return;
    }
    form.LastRevaluation = lastRevaluation;
    try {
        ExcludeByDates(form, lastRevaluation);
        if (lastRevaluation > 0) form.GoToRecord(lastRevaluation + 1, 1);
        else form.Redraw();
        form.ShowModal();
        MarkAccountingPending();
    } catch (const tIoError& error) {
        Messages().ShowWarning(IoErrorText(error));
    }
}
