#include "accounting/entry_creation.h"

#include "accounting/batch_attach.h"
#include "accounting/entry_append.h"
#include "accounting/entry_file_lock.h"
#include "accounting/record_blocks.h"
#include "accounting/stock_entries.h"
#include "documents/document_records.h"
#include "runtime/file_switch.h"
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
#include "runtime/number_picture.h"
#include "runtime/read_only_mode.h"
#include "runtime/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr const char* kStoreLock = "SKxxx.DTA";
constexpr const char* kPostingLock = "ZAPIS P-V";
// The new entries and the list of the headers to mark, staged and removed by the tail.
constexpr const char* kNewEntriesFile = "skucnv.wrk";
constexpr const char* kHeaderListFile = "skucpv.wrk";
constexpr const char* kEntriesAction = "UC-ENTRIES";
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

void SyncFile(const tHostFile& file) {
    if (int error = file.Sync()) throw tIoError(error, file.HostPath());
}

// Marks the listed headers accounted, in sk01h.dta itself: the flag's first character and the
// text of each header whose record still holds the same document, nothing else. A block that
// holds such a header goes back in one write, its other headers as they were read under the
// lock, which keeps every other writer of headers out.
void PatchHeaders(const std::string& listFile) {
    tHostFile listed;
    int error = listed.Open(DataPath(listFile), O_RDONLY);
    if (error == kErrFileMissing) return;  // removed after the patches were synced
    if (error != 0) throw tIoError(error, listFile);
    std::string path = DataPath(kDocHeaderFile);
    tRecordWriteLock lock(path);
    tHostFile file;
    if ((error = file.Open(path, O_RDWR)) != 0) throw tIoError(error, path);
    tRecordBlocks<tHeaderPatch> patches(listed, listFile);
    tRecordBlocks<tDocHeader> headers(file, kDocHeaderFile);
    bool changed = false;
    auto writeBack = [&] {
        if (changed) headers.WriteBack();
        changed = false;
    };
    // The list goes in record order: the headers are read on to the block of each one's record.
    while (patches.Next()) {
        for (std::size_t k = 0; k < patches.Count(); ++k) {
            tHeaderPatch patch = patches.At(k);
            if (patch.RecNo < 1) continue;
            std::size_t index = static_cast<std::size_t>(patch.RecNo - 1);
            if (!headers.MoveTo(index, writeBack) || index < headers.First()) continue;
            tDocHeader header = headers.At(index - headers.First());
            if (header.Seq != patch.Seq || Counted(header.DocNo) != Counted(patch.DocNo)) continue;
            MarkAccounted(header);
            header.Text = patch.Text;
            changed = headers.Put(index - headers.First(), header) || changed;
        }
    }
    writeBack();
    Reach(kCreationHeadersPatched);
    SyncFile(file);
    Reach(kCreationHeadersSynced);
}

// The closing number of the open period in sk02.dta; empty when it cannot be read.
std::string OpenClosingNo() {
    std::string bytes;
    if (ReadWholeFile(DataPath(kWarehouseStateFile), bytes) != 0 || bytes.size() < sizeof(tWarehouseState)) return "";
    tWarehouseState state;
    std::memcpy(&state, bytes.data(), sizeof state);
    return state.ClosingNo.Get();
}

// A recovery that finds the period closed since the run read it leaves the headers and the
// pending mark alone: the run's documents went into the closing's archive, and those of the
// open period, at the same record numbers, are not the run's.
bool PeriodStillOpen(const std::string& closingNo) {
    std::string open = OpenClosingNo();
    return open.empty() || closingNo.empty() || open == closingNo;
}

// A tail argument's first field and the rest after its "|".
std::pair<std::string, std::string> FirstField(const std::string& argument) {
    std::size_t cut = argument.find('|');
    if (cut == std::string::npos) return {argument, ""};
    return {argument.substr(0, cut), argument.substr(cut + 1)};
}

// The tail's main step: the new entries appended to the batch while the listed headers are
// marked. The two files are written and synced apart, so that the one waits for the disk
// while the other is worked on; both are done again by a recovery when either was cut off.
void AppendAndMark(const std::string& argument) {
    auto [closingNo, rest] = FirstField(argument);
    auto [listFile, orderText] = FirstField(rest);
    tAppendOrder order = ParseAppendOrder(orderText);
    std::future<void> appended = std::async(std::launch::async, [&order] {
        AppendChecked(order, kCreationEntriesAppended, kCreationEntriesSynced);
    });
    try {
        if (PeriodStillOpen(closingNo)) PatchHeaders(listFile);
    } catch (...) {
        appended.wait();
        throw;
    }
    appended.get();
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
    SyncFile(file);  // before the switch's record, which would clear it again, goes
    Reach(kCreationPendingCleared);
}

void RegisterCreationActions() {
    static const bool registered = [] {
        RegisterSwitchAction(kEntriesAction, AppendAndMark);
        RegisterSwitchAction(kPendingAction, [](const std::string& argument) {
            auto [closingNo, read] = FirstField(argument);
            if (PeriodStillOpen(closingNo)) ClearPendingFlag(StrToInt0(read));
        });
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

// The numbering window; nothing when the user left it.
std::optional<tEntryNumbering> AskNumbering() {
    tEntryNumbering proposed = tEntryNumbering::Proposed(GetJobParamIn(DataPath(""), "SKUP"));
    if (!PromptFields(35, 12, NoDialogCallback, " Zadejte číslování účetních předpisů"_cp,
                      {"      Číslo účetního předpisu"_cp, proposed.Up, "Číslo řádku účetního předpisu    "_cp, proposed.Line}))
        return std::nullopt;
    return tEntryNumbering::Answered(gAnswers[0], gAnswers[1]);
}

// The entries of the pending headers and the list of the headers to mark, staged; the tail
// appends the entries to the batch at its length now, then marks the headers. Then the commit.
void EntryCreationWriteEntries(tEntryNumbering numbering) {
    RegisterCreationActions();
    std::string documentsPath = DataPath(kDocHeaderFile);
    tHostFile documents;
    if (int error = documents.Open(documentsPath, O_RDONLY)) throw tIoError(error, documentsPath);
    tFileSwitch run(kCreationSwitch);
    tStagedFile& entries = run.Stage(kNewEntriesFile);
    tStagedFile& list = run.Stage(kHeaderListFile);
    bool pairByJob = InstallationSetting("PairReceiptsByJob", "") == "A";
    tStockEntryMaker maker(numbering, pairByJob, [&](const tJournalEntry& entry) { entries.Append(&entry, sizeof entry); });
    tRecordBlocks<tDocHeader> headers(documents, kDocHeaderFile);
    for (int blocks = 1; headers.Next(); ++blocks) {
        for (std::size_t k = 0; k < headers.Count(); ++k) {
            tDocHeader header = headers.At(k);
            if (!IsAccountable(header)) continue;
            tDocHeader kept = maker.Account(header);
            tHeaderPatch patch{static_cast<int32_t>(headers.First() + k + 1), kept.Seq, kept.DocNo, kept.Text};
            list.Append(&patch, sizeof patch);
        }
        // A megabyte or so of entries at a time on its way to the disk, while the next are made.
        if (blocks % 8 == 0) {
            entries.StartWriteBack();
            list.StartWriteBack();
        }
    }
    Reach(kCreationStaged);
    std::string batch = DataPath(kStockBatchFile);
    tAppendOrder order{batch, std::max<int64_t>(FileLength(batch), 0), entries.Size(), DataPath(kNewEntriesFile)};
    std::string period = OpenClosingNo() + "|";
    run.RunAfter(kEntriesAction, period + kHeaderListFile + "|" + AppendOrderText(order));
    run.RemoveAfter(kNewEntriesFile);
    run.RemoveAfter(kHeaderListFile);
    // Past the last block the headers' count is the number of all that were read.
    run.RunAfter(kPendingAction, period + std::to_string(headers.First()));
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
    EntryCreationWriteEntries(numbering);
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
        std::optional<tEntryNumbering> numbering = AskNumbering();
        if (!numbering || DocumentsInUse()) return;
        CreateUnderLocks(*numbering);
    } catch (const tCreationStop& stop) {
        ShowWarning(stop.what());
    } catch (const tIoError& error) {
        ShowEntryFileError(error);
    }
}

void InstallCreationRecovery() {
    // Its tail's actions at once: a lock of any file the switch names may finish it here.
    RegisterCreationActions();
    AddStoreLockCheck("accounting entries", CompleteCreationUnderStoreLock);
}

void RecoverInterruptedCreation() {
    if (!SwitchLeftovers(kCreationSwitch)) return;
    InstallCreationRecovery();
    tFileLock store(DataPath(kStoreLock), "W");
}
