#include "accounting/entry_creation.h"

#include "accounting/batch_attach.h"
#include "accounting/entry_file_lock.h"
#include "accounting/stock_entries.h"
#include "documents/document_records.h"
#include "documents/file_switch.h"
#include "framework/data_file.h"
#include "framework/prompt_window.h"
#include "framework/question_window.h"
#include "framework/warehouse_state.h"
#include "platform/codepage.h"
#include "platform/io_error.h"
#include "platform/messages.h"
#include "runtime/file_helpers.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/locks.h"
#include "runtime/master_job.h"
#include "runtime/number_parse.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"
#include "runtime/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kPostingLock = "ZAPIS P-V";
// The list of the headers to mark, staged with the batch and removed by the tail.
constexpr const char* kHeaderListFile = "skucpv.wrk";
constexpr const char* kPatchAction = "UC-HEADERS";
constexpr const char* kPendingAction = "UC-PENDING";
// The first character of the accounting-pending flag in sk02.dta.
constexpr int64_t kPendingFlagOffset = offsetof(tWarehouseState, AccountingPending) + 1;

void Reach(tCreationStep step) { ReachSwitchPoint(tSwitchPoint::RunStep, step); }

void ShowNothingPending() { ShowWarning("Žádné pohyby ve skladech pro účetnictví -> nelze provést"_cp); }

bool DocumentsInUse() {
    if (LockHolder(DataPath(kDocHeaderFile)).empty()) return false;
    ShowWarning("Pracuje se s Příjemkami-výdejkami -> nelze provést"_cp);
    return true;
}

// The headers of sk01h.dta as its bytes: a period's hundred thousand headers are looked at in
// place rather than built as records first.
std::string HeaderBytes() {
    std::string bytes;
    int error = ReadWholeFile(DataPath(kDocHeaderFile), bytes);
    if (error != 0 && error != kErrFileMissing) throw tIoError(error, kDocHeaderFile);
    bytes.resize(bytes.size() / sizeof(tDocHeader) * sizeof(tDocHeader));
    return bytes;
}

tDocHeader HeaderAt(const std::string& bytes, std::size_t k) {
    tDocHeader header;
    std::memcpy(&header, bytes.data() + k * sizeof header, sizeof header);
    return header;
}

void SyncFile(const tHostFile& file) {
    if (::fsync(file.Descriptor()) != 0) throw tIoError(ErrorNumberOfLastCall(file.HostPath()), file.HostPath());
}

// Marks the listed headers accounted, in sk01h.dta itself: the flag's first character and the
// text of each header whose record still holds the same document, nothing else. The records
// from the first changed to the last go back in one write; the others in between are written
// as they were read under the lock, which keeps every other writer of headers out.
void PatchHeaders(const std::string& listFile) {
    std::vector<tHeaderPatch> patches;
    std::size_t size = 0;
    int error = ReadWholeRecords(DataPath(listFile), patches, size);
    if (error == kErrFileMissing) return;  // removed after the patches were synced
    if (error != 0) throw tIoError(error, listFile);
    std::string path = DataPath(kDocHeaderFile);
    tRecordWriteLock lock(path);
    std::string headers = HeaderBytes();
    std::size_t count = headers.size() / sizeof(tDocHeader), first = count, last = 0;
    for (const tHeaderPatch& patch : patches) {
        if (patch.RecNo < 1 || static_cast<std::size_t>(patch.RecNo) > count) continue;
        std::size_t at = static_cast<std::size_t>(patch.RecNo - 1);
        tDocHeader header = HeaderAt(headers, at);
        if (header.Seq != patch.Seq || header.DocNo.Get() != patch.DocNo.Get()) continue;
        std::string flags = (header.Indicator.Get() + "   ").substr(0, 3);
        flags[0] = 'U';
        header.Indicator.Set(flags);
        header.Text = patch.Text;
        char* record = headers.data() + at * sizeof header;
        if (std::memcmp(&header, record, sizeof header) == 0) continue;
        std::memcpy(record, &header, sizeof header);
        first = std::min(first, at);
        last = std::max(last, at);
    }
    tHostFile file;
    if ((error = file.Open(path, O_RDWR)) != 0) throw tIoError(error, path);
    if (first <= last) {
        error = file.WriteAt(headers.data() + first * sizeof(tDocHeader), (last - first + 1) * sizeof(tDocHeader),
                             static_cast<int64_t>(first * sizeof(tDocHeader)));
        if (error != 0) throw tIoError(error, path);
    }
    Reach(kCreationHeadersPatched);
    SyncFile(file);
    Reach(kCreationHeadersSynced);
}

// A document after the first headersRead of sk01h.dta waits for accounting.
bool PostedAfterWaits(int32_t headersRead) {
    tHostFile documents;
    int error = documents.Open(DataPath(kDocHeaderFile), O_RDONLY);
    if (error == kErrFileMissing) return false;
    if (error != 0) throw tIoError(error, kDocHeaderFile);
    int64_t size = static_cast<int64_t>(sizeof(tDocHeader));
    for (int64_t at = std::max(headersRead, 0) * size; at + size <= documents.Size(); at += size) {
        tDocHeader header;
        std::size_t got = 0;
        if ((error = documents.ReadAt(&header, sizeof header, at, got)) != 0) throw tIoError(error, kDocHeaderFile);
        if (got == sizeof header && IsAccountable(header)) return true;
    }
    return false;
}

// The pending flag of sk02.dta cleared, unless a document posted after the first headersRead
// waits for accounting. Only that character is written, under the posting lock the caller
// holds, so the counts of a posting stay as it wrote them.
void ClearPendingFlag(int32_t headersRead) {
    if (PostedAfterWaits(headersRead)) return;
    std::string path = DataPath(kWarehouseStateFile);
    tFileLock state(path, "W");
    tHostFile file;
    if (int error = file.Open(path, O_RDWR)) throw tIoError(error, kWarehouseStateFile);
    if (file.Size() < static_cast<int64_t>(sizeof(tWarehouseState))) return;
    char blank = ' ';
    if (int error = file.WriteAt(&blank, 1, kPendingFlagOffset)) throw tIoError(error, kWarehouseStateFile);
    Reach(kCreationPendingCleared);
}

void RegisterCreationActions() {
    static const bool registered = [] {
        RegisterSwitchAction(kPatchAction, PatchHeaders);
        RegisterSwitchAction(kPendingAction, [](const std::string& read) { ClearPendingFlag(StrToInt0(read)); });
        return true;
    }();
    (void)registered;
}

// Steps before anything is locked: the rights, a pending flag, nobody in the documents.
bool PendingAndFree() {
    if (ReadOnlyUser()) {
        ShowWarning("Nemáte práva na opravy dat"_cp);
        return false;
    }
    if (FileLength(DataPath(kWarehouseStateFile)) <= 0) {
        ShowWarning("Žadne pohyby ve skladech pro účetnictví -> nelze provést"_cp);
        return false;
    }
    tWarehouseState state;
    if (!ReadWarehouseState(state)) return false;
    if (state.AccountingPending.Get().substr(0, 1) != "U") {
        ShowNothingPending();
        return false;
    }
    return !DocumentsInUse();
}

// No document at all: the flag of a posting that left nothing to account goes, nothing else.
bool NoDocuments() {
    if (RecordsIn(kDocHeaderFile, sizeof(tDocHeader)) > 0) return false;
    tUnskippableLock posting(DataPath(kPostingLock));
    ClearPendingFlag(0);
    ShowNothingPending();
    return true;
}

// The numbering window, taken as it was left, however that was.
tEntryNumbering AskNumbering() {
    tEntryNumbering proposed = tEntryNumbering::Proposed(GetJobParamIn(DataPath(""), "SKUP"));
    PromptFields(35, 12, NoDialogCallback, " Zadejte číslování účetních předpisů"_cp,
                 {"      Číslo účetního předpisu"_cp, proposed.Up, "Číslo řádku účetního předpisu    "_cp, proposed.Line});
    return tEntryNumbering::Answered(gAnswers[0], gAnswers[1]);
}

// The entries of the pending headers staged after the batch's copy, the list of the headers
// to mark beside them, and the tail; then the commit.
void WriteEntries(tEntryNumbering numbering) {
    RegisterCreationActions();
    std::string headers = HeaderBytes();
    std::size_t count = headers.size() / sizeof(tDocHeader);
    tFileSwitch run(kCreationSwitch);
    tStagedFile& batch = run.StageCopy(kStockBatchFile);
    tStagedFile& list = run.Stage(kHeaderListFile);
    bool pairByJob = InstallationSetting("PairReceiptsByJob", "") == "A";
    tStockEntryMaker maker(numbering, pairByJob, [&](const tJournalEntry& entry) { batch.Append(&entry, sizeof entry); });
    for (std::size_t k = 0; k < count; ++k) {
        tDocHeader header = HeaderAt(headers, k);
        if (!IsAccountable(header)) continue;
        tDocHeader kept = maker.Account(header);
        tHeaderPatch patch{static_cast<int32_t>(k + 1), kept.Seq, kept.DocNo, kept.Text};
        list.Append(&patch, sizeof patch);
    }
    Reach(kCreationStaged);
    run.RunAfter(kPatchAction, kHeaderListFile);
    run.RemoveAfter(kHeaderListFile);
    run.RunAfter(kPendingAction, std::to_string(count));
    run.SetDataKeyAfter("SKUP", numbering.Skup());
    run.Commit();
}

// Under the run's locks: the batch with no attach left unfinished, the posting lock, nobody in
// the documents and their file held.
void CreateUnderLocks(const tEntryNumbering& numbering) {
    tBatchHold batch(kStockBatchFile, {.StoreHeld = true});
    if (!batch.Held()) return;
    tUnskippableLock posting(DataPath(kPostingLock));
    if (DocumentsInUse()) return;
    tFileLock documents(DataPath(kDocHeaderFile), "W");
    Reach(kCreationLocked);
    WriteEntries(numbering);
}

// The check of the store lock: a creation's switch left behind is finished under the run's
// own locks.
void CompleteCreationUnderStoreLock(const std::string&, const std::string&) {
    if (!SwitchLeftovers(kCreationSwitch)) return;
    try {
        tEntryFileLock batch(kStockBatchFile);
        if (!batch.Held()) return;
        tUnskippableLock posting(DataPath(kPostingLock));
        tFileLock documents(DataPath(kDocHeaderFile), "W");
        RegisterCreationActions();
        RecoverFileSwitch(kCreationSwitch);
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
    }
}

}  // namespace

void CreateAccountingEntries() {
    try {
        if (!PendingAndFree() || NoDocuments()) return;
        if (!AskYesNo(35, 12, "Opravdu vytvořit účetní předpisy ze skladů "_cp)) return;
        tEntryNumbering numbering = AskNumbering();
        if (DocumentsInUse()) return;
        CreateUnderLocks(numbering);
    } catch (const tCreationStop& stop) {
        ShowWarning(stop.what());
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
    }
}

void InstallCreationRecovery() { AddStoreLockCheck("accounting entries", CompleteCreationUnderStoreLock); }

void RecoverInterruptedCreation() {
    if (!SwitchLeftovers(kCreationSwitch)) return;
    InstallCreationRecovery();
    tFileLock store(DataPath(kStoreLock), "W");
}
